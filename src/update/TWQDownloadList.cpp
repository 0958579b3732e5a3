/*
 * Drives a batch: Iniciar clears the last outcomes and calls ProximoArquivo, which starts a
 * TThreadUpdate on the next enabled item. That thread's queued finished signal reaches
 * ThreadConcluida, which stores the outcome on the item, deletes the thread and calls
 * ProximoArquivo again, until the end, where the owner is told. At most one worker exists at a
 * time, tracked by m_thread.
 */
#include "TWQDownloadList.h"

#include "TThreadUpdate.h"
#include "core/TSistema.h"

#include <stdexcept>

const QString TWQDownloadList::kUrlServidorPadrao = QStringLiteral("http://downloads.gavinet.example/dw/");

QString TWQDownloadList::UrlServidorConfigurada()
{
    QString url = TSistema::LerIni(QStringLiteral("Atualizacao"), QStringLiteral("UrlServidor")).trimmed();
    // A value of "ERRO" counts as unset, like an empty one.
    if (url.isEmpty() || url == QLatin1String("ERRO")) return kUrlServidorPadrao;
    if (!url.contains(QStringLiteral("://"))) url.prepend(QStringLiteral("http://"));
    if (!url.endsWith(QLatin1Char('/'))) url += QLatin1Char('/');
    return url;
}

// The configured URL is read once, here.
TWQDownloadList::TWQDownloadList(QObject* owner) : QObject(owner), m_urlServidor(UrlServidorConfigurada())
{
}

TWQDownloadList::~TWQDownloadList()
{
    if (m_thread) {
        // Queued signals of the thread die with this object; nothing reaches the owner now.
        m_thread->Cancelar();
        m_thread->wait();
        delete m_thread;
    }
}

void TWQDownloadList::Iniciar()
{
    if (m_thread) throw std::logic_error("TWQDownloadList::Iniciar during a running batch");
    for (int i = 0; i < m_arquivos.Count(); ++i) {
        m_arquivos[i].UltimoResultado = TWQDownloadItem::Resultado::NaoProcessado;
        m_arquivos[i].UltimoErro.clear();
    }
    // -1 so that the first search starts at item 0.
    m_indiceAtual = -1;
    m_cancelada = false;
    ProximoArquivo();
}

void TWQDownloadList::Cancelar()
{
    if (!m_thread) return;
    m_cancelada = true;
    m_thread->Cancelar();
}

QList<const TWQDownloadItem*> TWQDownloadList::Falhas() const
{
    QList<const TWQDownloadItem*> falhas;
    for (int i = 0; i < m_arquivos.Count(); ++i)
        if (m_arquivos.Items(i).UltimoResultado == TWQDownloadItem::Resultado::Falhou)
            falhas.append(&m_arquivos.Items(i));
    return falhas;
}

void TWQDownloadList::ProximoArquivo()
{
    int i = m_indiceAtual + 1;
    while (i < m_arquivos.Count() && !m_arquivos[i].Enabled)
        ++i;
    // After a cancel, the remaining items are skipped and the batch ends as usual.
    if (m_cancelada) i = m_arquivos.Count();
    m_indiceAtual = i;
    if (m_indiceAtual < m_arquivos.Count()) {
        BaixarArquivo(m_indiceAtual);
        return;
    }
    // The owner may free the list from its handler; nothing here runs after it.
    QPointer<TWQDownloadList> vivo(this);
    if (OnDownloadComplete) OnDownloadComplete(this);
    if (vivo) emit DownloadConcluido();
}

void TWQDownloadList::BaixarArquivo(int indice)
{
    // The thread gets its own copy of the item and no parent; the list deletes it itself.
    m_thread = new TThreadUpdate(m_urlServidor, m_arquivos[indice], indice);
    // Queued so that the slots run in the list's thread, not in the worker that emits.
    connect(m_thread, &TThreadUpdate::Progresso, this, &TWQDownloadList::ThreadProgresso, Qt::QueuedConnection);
    connect(m_thread, &QThread::finished, this, &TWQDownloadList::ThreadConcluida, Qt::QueuedConnection);
    m_thread->start();
}

void TWQDownloadList::ThreadProgresso(int indice, qint64 maximo, qint64 posicao)
{
    if (indice < 0 || indice >= m_arquivos.Count()) return;
    QPointer<TWQDownloadList> vivo(this);
    if (OnProgress) OnProgress(m_arquivos[indice], maximo, posicao);
    if (vivo) emit Progresso(indice, maximo, posicao);
}

void TWQDownloadList::ThreadConcluida()
{
    if (!m_thread) return;
    // finished is emitted just before the thread ends; waiting makes sure run has returned before
    // its results are read and the object is deleted.
    m_thread->wait();
    TWQDownloadItem& item = m_arquivos[m_thread->Indice()];
    item.UltimoResultado = m_thread->Resultado();
    item.UltimoErro = m_thread->Erro();
    delete m_thread;
    m_thread = nullptr;
    ProximoArquivo();
}
