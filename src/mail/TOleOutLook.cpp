#include "TOleOutLook.h"

#include "EnvioEmail.h"
#include "core/ESistemaError.h"
#include "db/ClientDataSet.h"
#include "db/Win1252.h"
#include "platform/DesktopMailClient.h"
#include "platform/PlatformError.h"
#include "platform/PlatformInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString TOleOutLook::ArquivoErros()
{
    return QDir(platform::PlatformInfo::executableDir()).filePath(QStringLiteral("ErrosEmail.txt"));
}

QStringList TOleOutLook::Enviar()
{
    if (!DataSet) throw ESistemaError(QStringLiteral("Lista de emails não informada."));
    const auto nomeVazio = [](const QString& campo, const char* palavra) {
        if (campo.trimmed().isEmpty())
            throw ESistemaError(
                QStringLiteral("Nome do campo \"%1\" não informado.").arg(QLatin1String(palavra)));
    };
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
    if (!CampoAnexo.trimmed().isEmpty()) campoExiste(CampoAnexo, QStringLiteral("Campo anexo"));

    QStringList falhas;
    platform::DesktopMailClient& cliente = platform::DesktopMailClient::current();
    for (DataSet->first(); !DataSet->eof(); DataSet->next()) {
        platform::DesktopMailClient::Message m;
        m.to = DataSet->fieldByName(CampoDestinatario).asString().trimmed();
        m.subject = DataSet->fieldByName(CampoAssunto).asString();
        m.body = EnvioEmail::TextoSimples(DataSet->fieldByName(CampoCorpo).asString());
        if (!CampoAnexo.trimmed().isEmpty())
            for (const QString& a : DataSet->fieldByName(CampoAnexo).asString().split(QLatin1Char(';')))
                if (!EnvioEmail::CaminhoAnexo(a).isEmpty()) m.attachments.append(EnvioEmail::CaminhoAnexo(a));
        try {
            if (!EnvioEmail::EnderecoValido(m.to))
                throw platform::PlatformError(QStringLiteral("Endereço de email inválido: ") + m.to);
            for (const QString& a : m.attachments)
                if (!QFileInfo(a).isFile())
                    throw platform::PlatformError(QStringLiteral("O arquivo anexo não existe: ") + a);
            cliente.compose(m);
            if (Log) Log(QStringLiteral("   Email entregue ao programa de email para ") + m.to);
        } catch (const platform::PlatformError& e) {
            falhas.append(m.to);
            if (Log) {
                Log(QStringLiteral("   Falha no envio para ") + m.to);
                Log(QStringLiteral("   ERRO: ") + e.message());
            }
        }
    }

    if (!falhas.isEmpty()) {
        QFile f(ArquivoErros());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw ESistemaError(
                QStringLiteral("Não foi possível gravar %1: %2").arg(ArquivoErros(), f.errorString()));
        f.write(db::Win1252::encode(falhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }
    return falhas;
}
