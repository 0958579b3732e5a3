#pragma once

#include "framework/TdmIbAcesso.h"
#include "PesquisaFind.h"
#include "PreferenciasPesquisa.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class TGradePesquisa;
class TWQButton;
class TdmIbAcesso;
namespace db {
class ClientDataSet;
class Connection;
class DataSetProvider;
class Query;
} // namespace db

using TArrCDS = QList<db::ClientDataSet*>;

// The suite's configurable search window: a column layout and base statement
// (given by the caller or chosen by a search code in edtCodPesquisa) become its
// search-by list, grid columns and, at each search, the filter and ordering lines.
class TfrmFind : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFind(QWidget* owner = nullptr);
    TfrmFind(QWidget* owner, db::Connection* conexao);
    ~TfrmFind() override;

    void ConfigurarPesquisa(const TArrStr& configuracao);
    void DefinirReferencias(const TArrCDS& referencias);
    const PesquisaFind& Pesquisa() const { return m_pesquisa; }
    // The lines of the statement the last search ran.
    QStringList UltimoSQL() const { return m_ultimoSql; }

    bool PesquisarAoMostrar = false;
    bool ForcarAnd = false;
    int IndiceInicial = -1;
    QString CodigoSelecionado;
    int CodigoNumerico = 0;
    QString DescricaoSelecionada;

    QComboBox* cboProcura = nullptr;
    QCheckBox* cbProcura = nullptr;
    QLineEdit* edtProcura = nullptr;
    TWQButton* btnProcura = nullptr;
    TGradePesquisa* dbgProcura = nullptr;
    QLineEdit* edtTotReg = nullptr;
    QLineEdit* edtCodPesquisa = nullptr;
    TWQButton* btAtualizar = nullptr;
    TWQButton* btnOk = nullptr;
    TWQButton* btnClose = nullptr;
    db::Query* sqlProcura = nullptr;
    db::DataSetProvider* dspProcura = nullptr;
    db::ClientDataSet* cdsProcura = nullptr;
    TdmIbAcesso* dmAcesso() const { return m_dmAcesso; }

public slots:
    void btnProcuraClick();
    // Runs the search again from the server and comes back to the row that was current.
    void btAtualizarClick();
    void done(int resultado) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* event) override;

private:
    void montarTela();
    void configurarPorCodigo(int codigo);
    void aplicarReferencias();
    void ajustarLarguras();
    void posicionar(const QString& texto);
    void dbgProcuraDblClick();
    int indiceSelecionado() const;
    void lerPreferencias();
    void gravarPreferencias();

    PesquisaFind m_pesquisa;
    TArrCDS m_referencias;
    QStringList m_ultimoSql;
    QPointer<TdmIbAcesso> m_dmAcesso;
    std::unique_ptr<PreferenciasPesquisa> m_preferencias;
};
