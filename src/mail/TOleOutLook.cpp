/*
 * Walks a dataset from its first row and builds one desktop mail message per row from the
 * configured fields, handing each to the platform's mail client. Progress and cancellation go
 * through TrabalhoSegundoPlano. A missing dataset or field throws before any row is touched.
 * Problems within a row are caught and collected instead, and after the loop the failed addresses
 * go to the error file. The counters and the error-file message are reset on each call and read by
 * the caller afterwards.
 */
#include "TOleOutLook.h"

#include "EnvioEmail.h"
#include "core/ESistemaError.h"
#include "db/ClientDataSet.h"
#include "db/Win1252.h"
#include "platform/DesktopMailClient.h"
#include "platform/PlatformError.h"
#include "platform/PlatformInfo.h"
#include "platform/TrabalhoSegundoPlano.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString TOleOutLook::ArquivoErros()
{
    // The error file lives in the platform data directory, under a fixed name.
    return QDir(platform::PlatformInfo::dataDir()).filePath(QStringLiteral("ErrosEmail.txt"));
}

QStringList TOleOutLook::Enviar()
{
    if (!DataSet) throw ESistemaError(QStringLiteral("Lista de emails não informada."));
    const auto nomeVazio = [](const QString& campo, const char* palavra) {
        if (campo.trimmed().isEmpty())
            throw ESistemaError(
                QStringLiteral("Nome do campo \"%1\" não informado.").arg(QLatin1String(palavra)));
    };
    // Empty field names are reported before any name is looked up in the dataset.
    nomeVazio(CampoDestinatario, "Destinatario");
    nomeVazio(CampoAssunto, "Assunto");
    nomeVazio(CampoCorpo, "Corpo");
    const auto campoExiste = [this](const QString& campo, const QString& rotulo) {
        if (DataSet->fieldIndex(campo) < 0)
            throw ESistemaError(QStringLiteral("%1 \"%2\" não encontrado.").arg(rotulo, campo));
    };
    campoExiste(CampoDestinatario, QStringLiteral("Campo destinatário"));
    campoExiste(CampoAssunto, QStringLiteral("Campo assunto"));
    campoExiste(CampoCorpo, QStringLiteral("Campo corpo"));
    // The attachment field is checked only when one was named.
    if (!CampoAnexo.trimmed().isEmpty()) campoExiste(CampoAnexo, QStringLiteral("Campo anexo"));

    QStringList falhas;
    // Reset so that figures from an earlier call never carry over.
    Entregues = 0;
    NaoProcessados = 0;
    ErroArquivoErros.clear();
    platform::DesktopMailClient& cliente = platform::DesktopMailClient::current();
    const int total = DataSet->recordCount();
    int linha = 0;
    for (DataSet->first(); !DataSet->eof(); DataSet->next(), ++linha) {
        // Cancellation is checked at the top of each row, so the current row counts as not
        // processed. With 10 rows and a cancel seen at linha 3, NaoProcessados is 7.
        if (platform::TrabalhoSegundoPlano::CanceladoAqui()) {
            NaoProcessados = total - linha;
            if (Log) Log(QStringLiteral("Envio cancelado pelo usuário: %1 email(s) não entregue(s).").arg(NaoProcessados));
            break;
        }
        platform::DesktopMailClient::Message m;
        m.to = DataSet->fieldByName(CampoDestinatario).asString().trimmed();
        m.subject = DataSet->fieldByName(CampoAssunto).asString();
        // The body field's content is turned into plain text by EnvioEmail::TextoSimples before it
        // goes out.
        m.body = EnvioEmail::TextoSimples(DataSet->fieldByName(CampoCorpo).asString());
        // The field may list several paths split by ';'. Entries for which CaminhoAnexo gives an
        // empty path are dropped.
        if (!CampoAnexo.trimmed().isEmpty())
            for (const QString& a : DataSet->fieldByName(CampoAnexo).asString().split(QLatin1Char(';')))
                if (!EnvioEmail::CaminhoAnexo(a).isEmpty()) m.attachments.append(EnvioEmail::CaminhoAnexo(a));
        // The text counts from 1 for the user, while Informar gets the zero-based row and the
        // total.
        platform::TrabalhoSegundoPlano::Informar(
            QStringLiteral("Entregando email para %1 (%2 de %3)...").arg(m.to).arg(linha + 1).arg(total), total, linha);
        try {
            // These checks throw PlatformError, so a bad address or a missing attachment lands in
            // the same catch as a failing compose. The row fails and the loop goes on to the next.
            if (!EnvioEmail::EnderecoValido(m.to))
                throw platform::PlatformError(QStringLiteral("Endereço de email inválido: ") + m.to);
            for (const QString& a : m.attachments)
                if (!QFileInfo(a).isFile())
                    throw platform::PlatformError(QStringLiteral("O arquivo anexo não existe: ") + a);
            cliente.compose(m);
            ++Entregues;
            if (Log) Log(QStringLiteral("   Email entregue ao programa de email para ") + m.to);
        } catch (const platform::PlatformError& e) {
            // Only PlatformError is caught here; any other exception leaves Enviar.
            falhas.append(m.to);
            if (Log) {
                Log(QStringLiteral("   Falha no envio para ") + m.to);
                Log(QStringLiteral("   ERRO: ") + e.message());
            }
        }
    }

    // The file is written, truncated, only when something failed. It holds Windows-1252 text with
    // CRLF lines. A failed open, a short write or a failed flush is kept as a message rather than
    // thrown.
    if (!falhas.isEmpty()) {
        QFile f(ArquivoErros());
        // The messages handed over stay handed over: a file that cannot be written is told
        // as that, beside them.
        const QByteArray dados = db::Win1252::encode(falhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(dados) != dados.size() || !f.flush())
            ErroArquivoErros =
                QStringLiteral("Não foi possível gravar %1: %2").arg(ArquivoErros(), f.errorString());
    }
    return falhas;
}
