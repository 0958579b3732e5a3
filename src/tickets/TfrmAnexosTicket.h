#pragma once

#include <QDialog>
#include <QSet>

class TfrmPesqRedmine;
class ProgressoTrabalho;
namespace platform {
class TrabalhoSegundoPlano;
}
class QPushButton;
class QTableWidget;

// "Anexos": a ticket's attachments, opened with the desktop's program or added.
class TfrmAnexosTicket : public QDialog
{
    Q_OBJECT
public:
    TfrmAnexosTicket(QWidget* pai, TfrmPesqRedmine& pesquisa, int idTicket);
    ~TfrmAnexosTicket() override;

    // A file is sent on this worker, with its progress display over the buttons' panel.
    platform::TrabalhoSegundoPlano* Trabalho() const { return m_trabalho; }
    ProgressoTrabalho* Progresso() const { return m_progresso; }

    void Mostrar();

    QTableWidget* dbgAnexos = nullptr;
    QWidget* pnBotoes = nullptr;
    QPushButton* btDownload = nullptr;
    QPushButton* btAdicionarArquivo = nullptr;
    QPushButton* btFechar = nullptr;

public slots:
    void btDownloadClick();
    void btAdicionarArquivoClick();
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TfrmPesqRedmine& m_pesquisa;
    int m_id;
    platform::TrabalhoSegundoPlano* m_trabalho = nullptr;
    ProgressoTrabalho* m_progresso = nullptr;
    // Files whose attaching got no answer: the tracker may hold them.
    QSet<QString> m_anexosIncertos;
};
