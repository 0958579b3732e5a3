/*
 * Runs one item's download on a worker thread and records its outcome and message for the list to
 * read once the thread has finished; errors are caught inside run and never leave the thread.
 */
#include "TThreadUpdate.h"

#include "DownloadHttp.h"
#include "ErroDownload.h"
#include "TUpdateService.h"

#include <QDir>
#include <QFileInfo>

TThreadUpdate::TThreadUpdate(const QString& url, const TWQDownloadItem& item, int indice, QObject* parent)
    : QThread(parent), m_url(url), m_item(item), m_indice(indice)
{
}

void TThreadUpdate::AtualizarProgresso(qint64 maximo, qint64 posicao)
{
    // The transfer calls back many times a second while idle; only changes are news.
    if (maximo == m_maximo && posicao == m_posicao) return;
    m_maximo = maximo;
    m_posicao = posicao;
    emit Progresso(m_indice, maximo, posicao);
}

void TThreadUpdate::run()
{
    using R = TWQDownloadItem::Resultado;
    if (m_item.Arquivo.isEmpty() || m_item.Destino.isEmpty()) {
        m_resultado = R::Ignorado;
        return;
    }
    // Reset on each run, before any report is compared against them.
    m_maximo = 0;
    m_posicao = 0;
    const QString destino = m_item.ArquivoDestino();
    if (m_item.Tipo == TWQDownloadType::tdBaixarInexistente && QFileInfo::exists(destino)) {
        m_resultado = R::Mantido;
        return;
    }
    try {
        const QString pasta = m_item.PastaDestino();
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(pasta))
            throw ErroDownload(
                QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(QDir::toNativeSeparators(pasta)));
        TUpdateService servico(this);
        // The base URL and Arquivo are joined as they stand, so the base must end in "/".
        DownloadHttp::Baixar(m_url + m_item.Arquivo, destino, servico);
        m_resultado = R::Baixado;
    } catch (const ErroDownload& e) {
        m_resultado = R::Falhou;
        m_erro = e.message();
    } catch (const std::exception& e) {
        m_resultado = R::Falhou;
        m_erro = QString::fromLocal8Bit(e.what());
    }
}
