#pragma once

#include <QPointer>
#include <QStringList>
#include <QTableView>

#include "db/Connection.h"

namespace db {
class ClientDataSet;
} // namespace db

class ModeloCheckList;
class QAction;
class QMenu;

// A grid of check boxes filled from an SQL statement: each result row gives one line with
// its code (hidden) and description, unchecked. A click toggles a line; the pop-up menu
// checks or unchecks them all. Callers read the choice by walking DataSet() for the rows
// whose SELECT is true. The system services bind its connection ("conexao") when a window
// is set up.
class TWQCheckList : public QTableView
{
    Q_OBJECT
    Q_PROPERTY(db::Connection* conexao READ SqlConnection WRITE setSqlConnection)
    Q_PROPERTY(QString CampoCodigo READ CampoCodigo WRITE setCampoCodigo)
    Q_PROPERTY(QString CampoDescricao READ CampoDescricao WRITE setCampoDescricao)
    Q_PROPERTY(QStringList Sql READ Sql WRITE setSql)
    Q_PROPERTY(bool Ativar READ Ativar WRITE setAtivar)
    Q_PROPERTY(int WidthCampoDescricao READ WidthCampoDescricao WRITE setWidthCampoDescricao)

public:
    explicit TWQCheckList(QWidget* owner = nullptr);
    ~TWQCheckList() override;

    db::Connection* SqlConnection() const { return m_conexao; }
    void setSqlConnection(db::Connection* conexao);
    QString CampoCodigo() const { return m_campoCodigo; }
    void setCampoCodigo(const QString& campo) { m_campoCodigo = campo; }
    QString CampoDescricao() const { return m_campoDescricao; }
    void setCampoDescricao(const QString& campo) { m_campoDescricao = campo; }
    QStringList Sql() const { return m_sql; }
    void setSql(const QStringList& sql) { m_sql = sql; }
    bool Ativar() const { return m_ativar; }
    void setAtivar(bool ativar);
    int WidthCampoDescricao() const { return m_larguraDescricao; }
    void setWidthCampoDescricao(int largura) { m_larguraDescricao = largura; }

    // The in-memory rows: SELECT (boolean), CODIGO and DESCRICAO.
    db::ClientDataSet* DataSet() const { return m_dataSet; }
    QMenu* Menu() const { return m_menu; }

    // Runs the statement again and lists its rows, all unchecked.
    void Preencher();
    void MarcarTodos() { marcar(true); }
    void DesmarcarTodos() { marcar(false); }
    // Toggles the current row's check.
    void Alternar();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void esvaziar();
    void marcar(bool marcado);
    void irParaLinhaAtual();

    db::ClientDataSet* m_dataSet = nullptr;
    ModeloCheckList* m_modelo = nullptr;
    QMenu* m_menu = nullptr;
    QPointer<db::Connection> m_conexao;
    QString m_campoCodigo;
    QString m_campoDescricao;
    QStringList m_sql;
    bool m_ativar = false;
    int m_larguraDescricao = 0;
};
