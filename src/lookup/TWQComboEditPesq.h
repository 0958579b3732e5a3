#pragma once

#include "db/ClientDataSet.h"
#include "framework/TWQConfigPesq.h"
#include "CodigosTabelas.h"
#include "ComboPesquisaSql.h"

#include "db/Connection.h"
#include "framework/TWQTabelaPesquisa.h"

#include <QDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QPointer>

class QAction;
class QDialog;
class TGradePesquisa;
class TWQConfigPesq;
namespace db {
class ClientDataSet;
class Connection;
} // namespace db

// A code edit with a search button: the user types a code (or several, comma-separated)
// or presses the button (or F4 / the click key), picks rows in the search window the
// registry names for Tabelas, and gets their keys back. Optionally it shows the code's
// description in another edit and refuses, on leaving, a code that does not exist.
class TWQComboEditPesq : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString CodigoTabela READ CodigoTabela WRITE setCodigoTabela)
    Q_PROPERTY(QString CodigoProdutos READ CodigoProdutos WRITE setCodigoProdutos)
    Q_PROPERTY(bool PermitirApenasUmCodigo READ PermitirApenasUmCodigo WRITE setPermitirApenasUmCodigo)
    Q_PROPERTY(db::Connection* conexao READ SqlConnection WRITE setSqlConnection)
    Q_PROPERTY(bool PermitirApenasNumeros READ PermitirApenasNumeros WRITE setPermitirApenasNumeros)
    Q_PROPERTY(bool Descricao_Ativar READ Descricao_Ativar WRITE setDescricao_Ativar)
    Q_PROPERTY(QString Descricao_Tabela READ Descricao_Tabela WRITE setDescricao_Tabela)
    Q_PROPERTY(QString Descricao_CampoPesquisa READ Descricao_CampoPesquisa WRITE setDescricao_CampoPesquisa)
    Q_PROPERTY(QString Descricao_CampoRetorno READ Descricao_CampoRetorno WRITE setDescricao_CampoRetorno)
    Q_PROPERTY(bool Descricao_ValidarCodigo READ Descricao_ValidarCodigo WRITE setDescricao_ValidarCodigo)
    Q_PROPERTY(QKeySequence ClickKey READ ClickKey WRITE setClickKey)

public:
    explicit TWQComboEditPesq(QWidget* parent = nullptr);
    ~TWQComboEditPesq() override;

    TWQTabelaPesquisa Tabelas() const { return m_tabelas; }
    void setTabelas(TWQTabelaPesquisa tabela) { m_tabelas = tabela; }
    // The general-table list, in this control's own enumeration: the data-aware variant
    // has another, and neither control takes the other's values.
    TWQListaTabelas TabelasGerais() const;
    void setTabelasGerais(TWQListaTabelas lista);
    QString NomeTabelasGerais() const;
    QString CodigoTabela() const { return m_codigoTabela; }
    void setCodigoTabela(const QString& codigo);
    QString CodigoProdutos() const { return m_codigoProdutos; }
    void setCodigoProdutos(const QString& codigo) { m_codigoProdutos = codigo; }
    bool PermitirApenasUmCodigo() const { return m_apenasUmCodigo; }
    void setPermitirApenasUmCodigo(bool v) { m_apenasUmCodigo = v; }
    db::Connection* SqlConnection() const { return m_conexao; }
    void setSqlConnection(db::Connection* conexao) { m_conexao = conexao; }
    db::Connection* Descricao_SqlConnection() const { return m_conexao; }
    void setDescricao_SqlConnection(db::Connection* conexao) { m_conexao = conexao; }
    TWQConfigPesq* ConfigPesquisa() const { return m_config; }
    void setConfigPesquisa(TWQConfigPesq* config) { m_config = config; }
    bool PermitirApenasNumeros() const { return m_apenasNumeros; }
    void setPermitirApenasNumeros(bool v) { m_apenasNumeros = v; }
    bool Descricao_Ativar() const { return m_descricaoAtivar; }
    void setDescricao_Ativar(bool v) { m_descricaoAtivar = v; }
    QString Descricao_Tabela() const { return m_descricao.tabela; }
    void setDescricao_Tabela(const QString& v) { m_descricao.tabela = v; }
    QString Descricao_CampoPesquisa() const { return m_descricao.campoPesquisa; }
    void setDescricao_CampoPesquisa(const QString& v) { m_descricao.campoPesquisa = v; }
    QString Descricao_CampoRetorno() const { return m_descricao.campoRetorno; }
    void setDescricao_CampoRetorno(const QString& v) { m_descricao.campoRetorno = v; }
    QLineEdit* Descricao_Edit() const { return m_descricaoEdit; }
    void setDescricao_Edit(QLineEdit* edit) { m_descricaoEdit = edit; }
    bool Descricao_ValidarCodigo() const { return m_validar; }
    void setDescricao_ValidarCodigo(bool v) { m_validar = v; }
    // The key that presses the button, besides F4 (Alt+Down by default).
    QKeySequence ClickKey() const { return m_clickKey; }
    void setClickKey(const QKeySequence& tecla) { m_clickKey = tecla; }

    // The codes typed, as quoted SQL literals separated by ", ".
    QString CodigosSQL() const { return ComboPesquisaSql::CodigosSQL(text()); }
    QDialog* FormPesquisa() const { return m_formPesquisa; }
    db::ClientDataSet* DataSetPesquisa() const { return m_dataSetPesquisa; }
    QString CampoChave() const { return m_campoChave; }
    QAction* botao() const { return m_botao; }

public slots:
    void AbrirPesquisa();
    void SelecionarRegistro();
    virtual void AtualizarDescricao();
    void ValidarCodigo();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Whether the focus went to another field of the same window, as opposed to a
    // popup, a menu, the search window or another program.
    bool SaidaParaOutroCampo(Qt::FocusReason motivo) const;
    // The list table the control's TabelasGerais counts in.
    virtual const QList<ListaTabelaGeral>& Listas() const;
    // The list at this position of Listas(); out of range changes nothing.
    void DefinirListaGeral(int indice);
    int IndiceListaGeral() const { return m_tabelasGerais; }
    // Where the list named like the one at `indice` of `origem` sits in Listas(), or -1.
    int IndiceNaLista(const QList<ListaTabelaGeral>& origem, int indice) const;
    ComboPesquisaSql::Descricao descricao() const;
    // The first row of the description query: (description, code), or nothing.
    bool ConsultarDescricao(QString& descricao, QString& codigo);
    bool CodigoJaInformado(const QString& codigo) const;
    // The chosen code becomes the text, or joins the codes already typed.
    void AplicarCodigo(const QString& codigo);

    QPointer<db::Connection> m_conexao;

private:
    void CarregarGlifo();

    TWQTabelaPesquisa m_tabelas = tpCliente;
    int m_tabelasGerais = 0;
    QString m_codigoTabela;
    QString m_codigoProdutos;
    bool m_apenasUmCodigo = false;
    QPointer<TWQConfigPesq> m_config;
    bool m_apenasNumeros = false;
    bool m_descricaoAtivar = false;
    ComboPesquisaSql::Descricao m_descricao;
    QPointer<QLineEdit> m_descricaoEdit;
    bool m_validar = false;
    QKeySequence m_clickKey{Qt::ALT | Qt::Key_Down};
    QAction* m_botao = nullptr;
    QPointer<QDialog> m_formPesquisa;
    QPointer<db::ClientDataSet> m_dataSetPesquisa;
    QPointer<TGradePesquisa> m_gradePesquisa;
    QString m_campoChave;
    bool m_validando = false;
};
