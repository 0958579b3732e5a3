#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QDialog;
class QWidget;
class TProgresso;
class TWQButton;
namespace db {
class Connection;
}
namespace platform {
class TrabalhoSegundoPlano;
}

// The suite's progress display over a window while its background work runs: TProgresso on
// the host panel with what is being done and how far, and a "Cancelar" button on its sheet
// that asks the work to stop. Shown when the work starts, closed when it ends.
class ProgressoTrabalho : public QObject
{
    Q_OBJECT
public:
    ProgressoTrabalho(platform::TrabalhoSegundoPlano* trabalho, QWidget* painel);
    ~ProgressoTrabalho() override;

    // For a caller that needs the work's result before it goes on: runs `tarefa` on a worker
    // with the display over `dono` (from a strip named `nomeFaixa`) and waits for it in a
    // loop of its own, so the owner and the other windows keep painting and working and
    // "Cancelar" is heard. True when the work ended by itself; false when it was cancelled,
    // the owner was closed, or the application is quitting. What the work threw is thrown.
    static bool ExecutarSobre(QWidget* dono, const QString& nomeFaixa, const QString& texto,
                              std::function<void()> tarefa);
    // A read from a database server the caller needs before it goes on: `leitura` runs as
    // above ("Lendo <oQue>...") on an attachment of its own, made from `parametrosConexao`.
    // The client has no read timeout: "Cancelar" cuts that attachment, so a read waiting on
    // a link that hangs returns at once. A failure says what was being read ("Não foi possível
    // ler <oQue> no servidor.") before the client's words.
    static bool LerNoServidor(QWidget* dono, const QStringList& parametrosConexao, const QString& oQue,
                              std::function<void(db::Connection&)> leitura);

    // The display while the work runs, else nullptr.
    TProgresso* Exibicao() const { return m_progresso.get(); }
    TWQButton* btCancelar() const;
    // The text shown last.
    QString Texto() const { return m_texto; }
    // Buttons that start work: disabled from the start of each piece of work until its
    // handler has returned, so a click queued meanwhile starts nothing.
    void DesabilitarDurante(const QList<QWidget*>& botoes);
    // A close asked while the work runs: the work is asked to stop, and the window closes
    // (reject) once its handler of the end has told the outcome. True when the close waits;
    // the window's reject() and closeEvent() return at once then.
    bool AdiarFechamento(QDialog* janela);
    bool FechamentoAdiado() const { return !m_fecharAoTerminar.isNull(); }

private:
    void iniciar(const QString& texto);
    void progresso(const QString& texto, qint64 maximo, qint64 posicao);
    void cancelar();
    void fechar();
    void liberarBotoes();

    platform::TrabalhoSegundoPlano* m_trabalho;
    QPointer<QWidget> m_painel;
    std::unique_ptr<TProgresso> m_progresso;
    QPointer<TWQButton> m_btCancelar;
    QString m_texto;
    QList<QPointer<QWidget>> m_botoes;
    QList<QPointer<QWidget>> m_desabilitados;
    QPointer<QDialog> m_fecharAoTerminar;
};
