/*
 * Gives the ticket windows a chosen file, taken from a queue of prepared answers when any were
 * set, and otherwise from the real open-file dialog.
 */
#include "EscolhaArquivo.h"

#include <QFileDialog>
#include <QQueue>

namespace {
QQueue<QString>& respostas()
{
    static QQueue<QString> fila;
    return fila;
}
bool& temResposta()
{
    static bool tem = false;
    return tem;
}
} // namespace

QString EscolhaArquivo::Escolher(QWidget* pai, const QString& titulo)
{
    if (!respostas().isEmpty()) return respostas().dequeue();
    // Once answers have been queued, running out of them returns empty (a cancel) instead of
    // opening a dialog. Only limparRespostas brings the dialog back.
    if (temResposta()) return {};
    return QFileDialog::getOpenFileName(pai, titulo);
}

void EscolhaArquivo::setProximaResposta(const QString& caminho)
{
    temResposta() = true;
    respostas().enqueue(caminho);
}

void EscolhaArquivo::limparRespostas()
{
    respostas().clear();
    temResposta() = false;
}
