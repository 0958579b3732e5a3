#pragma once

#include "framework/TfMdiChild.h"

#include <QPointer>

class ModeloTabelaTIPI;
class ProgressoTrabalho;
namespace platform {
class TrabalhoSegundoPlano;
}
class ProgressoTabela;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class TWQButton;
class TdmTabelaTIPI;
class PainelNovoNCM;
class TWQPanelForm;

// "Tabela TIPI - NCM": browses the NCM sections and their items. Hosted in the main window
// it maintains the table (add and delete items, rates, refresh from the download server or
// the Omie service); shown as a plain window, as the search registry opens it, it picks an
// item's code for a lookup field. The work is done by TdmTabelaTIPI.
class TfrmCadTabelaTIPI : public TfMdiChild
{
    Q_OBJECT
    // What the search combo edits read after the window closed with a choice.
    Q_PROPERTY(QString CodigoSelecionado READ CodigoSelecionado)
public:
    static const QString kCaminhoTela;
    // Its type in the search registry.
    static constexpr int kTipoTabela = 36;

    explicit TfrmCadTabelaTIPI(QWidget* owner);
    ~TfrmCadTabelaTIPI() override;

    // The window while it exists.
    static TfrmCadTabelaTIPI* frmCadTabelaTIPI();
    // Opens the window modally to pick an item; its code, or empty when none was picked.
    static QString SelecionarNCM(QWidget* owner);
    // Makes this window the one the search registry's entry of its type opens, in place of
    // the lookup layer's plain search of the table.
    static void Registrar();

    bool ModoSelecao() const { return m_modoSelecao; }
    QString CodigoSelecionado() const { return m_codigoSelecionado; }
    TdmTabelaTIPI* dm() const { return m_dm; }
    ModeloTabelaTIPI* modeloSecao() const { return m_modeloSecao; }
    ModeloTabelaTIPI* modeloItens() const { return m_modeloItens; }
    // The refresh's progress display while it runs.
    ProgressoTabela* Progresso() const;
    // The Omie list is asked on this worker, with its progress display over the window.
    platform::TrabalhoSegundoPlano* Trabalho() const { return m_trabalho; }
    ProgressoTrabalho* ProgressoOmie() const { return m_progressoTrabalho; }

    QTabWidget* pgPrinc = nullptr;
    QTableView* dbgSecao = nullptr;
    QPlainTextEdit* mmDescSecao = nullptr;
    QLineEdit* edFiltro = nullptr;
    QLineEdit* edCod = nullptr;
    TWQButton* btAbrir = nullptr;
    QLineEdit* edCodSecao = nullptr;
    QLineEdit* edDescSecao = nullptr;
    QLineEdit* edFiltroTabTipi = nullptr;
    QTableView* dbgTabTipi = nullptr;
    QPlainTextEdit* mmDescItem = nullptr;
    QFrame* pnButton = nullptr;
    TWQButton* btFechar = nullptr;
    TWQButton* btSelec = nullptr;
    TWQButton* btInserir = nullptr;
    TWQButton* btExcluir = nullptr;
    TWQButton* btAtualizar = nullptr;
    TWQButton* btGeraArqListaNCM = nullptr;
    // "Novo NCM", shown modally by "Inserir"; its fields are on its panel.
    TWQPanelForm* pfNovo = nullptr;
    PainelNovoNCM* pfNovo_Panel = nullptr;

public slots:
    void edFiltroChange();
    void edCodChange();
    void btAbrirClick();
    void pgPrincChange(int pagina);
    void btSelecClick();
    void btInserirClick();
    void pfNovoOKClick();
    void btExcluirClick();
    void btAtualizarClick();
    void btGeraArqListaNCMClick();
    void btFecharClick();
    void edFiltroTabTipiChange();

    // A close asked while the window's work ran, to be done when it ends.
    bool FechamentoAdiado() const { return m_fecharAoTerminar; }

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;
    void done(int resultado) override;

private:
    void montarTela();
    void abrirTabela();
    void atualizarBotoesItens(bool paginaItens);
    void secaoAtualMudou();
    void itemAtualMudou();
    QString secaoAtual() const;
    void atualizacaoConcluida();
    ProgressoTabela* novoProgresso();
    bool ocupada() const;
    bool adiarFechamento();
    void fecharSeAdiado();

    TdmTabelaTIPI* m_dm = nullptr;
    ModeloTabelaTIPI* m_modeloSecao = nullptr;
    ModeloTabelaTIPI* m_modeloItens = nullptr;
    QPointer<ProgressoTabela> m_progresso;
    platform::TrabalhoSegundoPlano* m_trabalho = nullptr;
    ProgressoTrabalho* m_progressoTrabalho = nullptr;
    bool m_modoSelecao = false;
    bool m_abrindo = false;
    bool m_fecharAoTerminar = false;
    QString m_codigoSelecionado;
};
