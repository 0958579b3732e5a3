#pragma once

#include <QDialog>

class TfrmPesqRedmine;
class ProgressoTrabalho;
namespace platform {
class TrabalhoSegundoPlano;
}
class QPlainTextEdit;
class QPushButton;

// "Adicionar Notas": a note sent to the ticket, which is then read again.
class TfrmAdicionarNotas : public QDialog
{
    Q_OBJECT
public:
    TfrmAdicionarNotas(QWidget* pai, TfrmPesqRedmine& pesquisa, int idTicket);
    ~TfrmAdicionarNotas() override;

    // The note is sent on this worker, with its progress display over the buttons' panel.
    platform::TrabalhoSegundoPlano* Trabalho() const { return m_trabalho; }
    ProgressoTrabalho* Progresso() const { return m_progresso; }

    QPlainTextEdit* mmNota = nullptr;
    QWidget* pnBotoes = nullptr;
    QPushButton* btGravarNota = nullptr;
    QPushButton* btFechar = nullptr;

public slots:
    void btGravarNotaClick();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TfrmPesqRedmine& m_pesquisa;
    int m_id;
    platform::TrabalhoSegundoPlano* m_trabalho = nullptr;
    ProgressoTrabalho* m_progresso = nullptr;
    // The text of a note whose request got no answer: the tracker may hold it.
    QString m_notaIncerta;
};
