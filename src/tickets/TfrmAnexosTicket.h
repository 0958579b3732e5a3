#pragma once

#include <QDialog>

class TfrmPesqRedmine;
class QPushButton;
class QTableWidget;

// "Anexos": a ticket's attachments, opened with the desktop's program or added.
class TfrmAnexosTicket : public QDialog
{
    Q_OBJECT
public:
    TfrmAnexosTicket(QWidget* pai, TfrmPesqRedmine& pesquisa, int idTicket);

    void Mostrar();

    QTableWidget* dbgAnexos = nullptr;
    QPushButton* btDownload = nullptr;
    QPushButton* btAdicionarArquivo = nullptr;
    QPushButton* btFechar = nullptr;

public slots:
    void btDownloadClick();
    void btAdicionarArquivoClick();

private:
    TfrmPesqRedmine& m_pesquisa;
    int m_id;
};
