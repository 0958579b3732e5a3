#pragma once

#include "PesquisaPadrao.h"
#include "PreferenciasPesquisa.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class TGradePesquisa;
class TWQButton;
namespace db {
class ClientDataSet;
class DataSetProvider;
class Query;
} // namespace db

// Searches a statement assembled from six lists of lines with a chosen column, and
// returns the key of one row or, in multiple selection, a list of keys.
class TfrmPesquisaPadrao : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPesquisaPadrao(QWidget* owner = nullptr);
    ~TfrmPesquisaPadrao() override;

    // Columns and the six line lists.
    PesquisaPadrao& Pesquisa() { return m_pesquisa; }
    QString TituloJanela;
    bool MultiplaSelecao = false;
    QString CodigosSelecionados;
    QString CampoRetorno() const { return m_campoRetorno; }
    QStringList UltimoSQL() const { return m_ultimoSql; }

    QComboBox* cbPesquisaPor = nullptr;
    QLineEdit* edPesquisa = nullptr;
    TWQButton* btnPesquisar = nullptr;
    QLabel* lbCodSel = nullptr;
    TWQButton* BitBtn2 = nullptr;
    TWQButton* btGravar = nullptr;
    TGradePesquisa* DBGrid1 = nullptr;
    db::Query* sqlPesquisa = nullptr;
    db::DataSetProvider* dspPesquisa = nullptr;
    db::ClientDataSet* cdsPesquisa = nullptr;

public slots:
    void btnPesquisarClick();
    void btGravarClick();
    void done(int resultado) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* event) override;

private:
    PesquisaPadrao m_pesquisa;
    QString m_campoRetorno;
    QStringList m_ultimoSql;
    std::unique_ptr<PreferenciasPesquisa> m_preferencias;
};
