#pragma once

#include "PesquisaTabela.h"

#include <QDialog>
#include <QStringList>

class QLineEdit;
class TGradePesquisa;
class TWQButton;
namespace db {
class ClientDataSet;
class DataSetProvider;
class Query;
} // namespace db

// Searches a general code list of TABELA by description (list code in edtCodTabela), or
// any table, columns and search field a caller sets.
class TfrmPesquisa : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPesquisa(QWidget* owner = nullptr);
    ~TfrmPesquisa() override;

    // The statement builder holds TabelaPesquisa, CamposPesquisa, CampoBusca, CampoCodigo
    // and CondicoesExtras.
    PesquisaTabela& Pesquisa() { return m_pesquisa; }
    QStringList TitulosCampos;
    QStringList LargurasCampos;
    QStringList UltimoSQL() const { return m_ultimoSql; }

    QLineEdit* edPesq = nullptr;
    TWQButton* btnPesquisa = nullptr;
    TWQButton* btOk = nullptr;
    TWQButton* BitBtn3 = nullptr;
    QLineEdit* edtCodTabela = nullptr;
    TGradePesquisa* dbgPesq = nullptr;
    db::Query* zPesq = nullptr;
    db::DataSetProvider* dspPesq = nullptr;
    db::ClientDataSet* cdsPesq = nullptr;

public slots:
    void btnPesquisaClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ajustarColunas();

    PesquisaTabela m_pesquisa;
    QStringList m_ultimoSql;
    bool m_ajustar = false;
};
