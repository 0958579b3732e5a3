#pragma once

#include <QDialog>
#include <memory>

class ClienteRedmine;
class PesquisaTickets;
class ProgressoTrabalho;
class QFrame;
namespace platform {
class TrabalhoSegundoPlano;
}
class QComboBox;
class QDateEdit;
class QLineEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

// "Consultar Ticket": the tickets the company's user opened, with their notes and attachments.
class TfrmPesqRedmine : public QDialog
{
    Q_OBJECT
public:
    TfrmPesqRedmine(QWidget* owner, const QString& codigoEmpresa, const QString& usuario);
    ~TfrmPesqRedmine() override;

    // Makes every child window's "Ticket › Consultar" open this window.
    static void Registrar();

    PesquisaTickets& Pesquisa() { return *m_pesquisa; }
    // The grid again from the list, positioned on that ticket (or the first).
    void MostrarTickets(int idAtual = 0);
    int TicketAtual() const;
    // The station's sends whose answer never came, under the grid (hidden when none).
    void MostrarEnviosIncertos();
    // The search runs on this worker, with its progress display over the window.
    platform::TrabalhoSegundoPlano* Trabalho() const { return m_trabalho; }
    ProgressoTrabalho* Progresso() const { return m_progresso; }

    QLineEdit* edTicket = nullptr;
    QLineEdit* edTexto = nullptr;
    QRadioButton* rbAssunto = nullptr;
    QRadioButton* rbDescricao = nullptr;
    QDateEdit* edDataInicial = nullptr;
    QDateEdit* edDataFinal = nullptr;
    QComboBox* cbSituacao = nullptr;
    QPushButton* btPesquisar = nullptr;
    QTableWidget* dbgTickets = nullptr;
    QFrame* pnBotoes = nullptr;
    QLabel* lbEnviosIncertos = nullptr;
    QPushButton* btConferirEnvios = nullptr;
    QPushButton* btAbrirDadosTicket = nullptr;
    QPushButton* btFechar = nullptr;

public slots:
    void btPesquisarClick();
    void btAbrirDadosTicketClick();
    // Reads the tracker for each send in doubt and tells what it holds; those settled leave the list.
    void btConferirEnviosClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void montarTela();
    void colorir();

    std::unique_ptr<ClienteRedmine> m_cliente;
    std::unique_ptr<PesquisaTickets> m_pesquisa;
    platform::TrabalhoSegundoPlano* m_trabalho = nullptr;
    ProgressoTrabalho* m_progresso = nullptr;
};
