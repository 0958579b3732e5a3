#pragma once

#include <QDialog>

class TfrmPesqRedmine;
class QPlainTextEdit;
class QPushButton;

// "Adicionar Notas": a note sent to the ticket, which is then read again.
class TfrmAdicionarNotas : public QDialog
{
    Q_OBJECT
public:
    TfrmAdicionarNotas(QWidget* pai, TfrmPesqRedmine& pesquisa, int idTicket);

    QPlainTextEdit* mmNota = nullptr;
    QPushButton* btGravarNota = nullptr;
    QPushButton* btFechar = nullptr;

public slots:
    void btGravarNotaClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TfrmPesqRedmine& m_pesquisa;
    int m_id;
};
