#pragma once

#include <QDialog>

class TfrmPesqRedmine;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// "Dados Ticket": one ticket of the search, read-only, with its notes; notes and attachments
// are added from here.
class TfrmDadosTicket : public QDialog
{
    Q_OBJECT
public:
    TfrmDadosTicket(QWidget* pai, TfrmPesqRedmine& pesquisa, int idTicket);

    void Mostrar();

    QLineEdit* edTicket = nullptr;
    QLineEdit* edAssunto = nullptr;
    QPlainTextEdit* mmDescricao = nullptr;
    QLineEdit* edStatus = nullptr;
    QLineEdit* edDataCriacao = nullptr;
    QLineEdit* edDataAtualizacao = nullptr;
    QLineEdit* edSistema = nullptr;
    QTableWidget* dbgNotas = nullptr;
    QPlainTextEdit* mmNota = nullptr;
    QPushButton* btAdicionarNota = nullptr;
    QPushButton* btAnexos = nullptr;

public slots:
    void btAdicionarNotaClick();
    void btAnexosClick();

private:
    void mostrarNota();

    TfrmPesqRedmine& m_pesquisa;
    int m_id;
};
