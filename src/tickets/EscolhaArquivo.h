#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The file dialog of the ticket windows, behind a seam: tests queue the answers, so no
// dialog ever waits for a click.
class EscolhaArquivo
{
public:
    // The chosen file, empty when cancelled.
    static QString Escolher(QWidget* pai, const QString& titulo);
    // Queues the answer of the next call instead of a dialog (an empty one cancels).
    static void setProximaResposta(const QString& caminho);
    static void limparRespostas();
};
