#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class TGradePesquisa;
class TWQButton;
namespace db {
class ClientDataSet;
class DataSetProvider;
class Query;
} // namespace db

// The suite's business lookup windows that the search registry names (clients, products,
// suppliers, representatives...), in their simplest useful form: the grid on a plain query
// of the window's table, a text filter on its description column, the hidden edits the
// search combo edit presets, and OK on the chosen row. One class serves every name; each
// name is registered as a window class of its own.
class TfrmPesquisaNegocio : public QDialog
{
    Q_OBJECT
public:
    struct Definicao
    {
        QString classe;       // registered name, e.g. "TfrmFindCliente"
        QString caption;
        QString grade;        // grid component name
        QStringList select;   // base statement lines
        QString campoBusca;   // column the typed text filters on
        QStringList edicoes;  // hidden preset edits
    };
    static const QList<Definicao>& Definicoes();

    explicit TfrmPesquisaNegocio(const Definicao& definicao, QWidget* owner = nullptr);
    ~TfrmPesquisaNegocio() override;

    const Definicao& definicao() const { return m_def; }
    QStringList UltimoSQL() const { return m_ultimoSql; }
    // The filter lines the preset edits ask for.
    QStringList FiltrosDasEdicoes() const;

    QLineEdit* edPesquisa = nullptr;
    TWQButton* btnPesquisar = nullptr;
    TGradePesquisa* grade = nullptr;
    TWQButton* btnOk = nullptr;
    TWQButton* btnFechar = nullptr;
    db::Query* sqlConsulta = nullptr;
    db::DataSetProvider* dspConsulta = nullptr;
    db::ClientDataSet* cdsConsulta = nullptr;

public slots:
    void Pesquisar();
    void Confirmar();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* event) override;

private:
    QString textoEdicao(const QString& nome) const;

    Definicao m_def;
    QStringList m_ultimoSql;
};
