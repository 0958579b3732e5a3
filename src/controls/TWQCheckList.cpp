/*
 * A check list backed by an in-memory dataset of three columns (mark, code and description),
 * filled from a SQL query once a connection is set and Ativar is on. ModeloCheckList shows the
 * dataset in the table. Clicks and the space bar move the dataset's cursor to the row and flip its
 * mark, and the context menu marks or clears every row. The dataset's record number counts from 1
 * and view rows from 0, so each crossing between them adds or subtracts one.
 */
#include "TWQCheckList.h"

#include "ModeloCheckList.h"
#include "core/TSistema.h"
#include "db/ClientDataSet.h"
#include "db/Connection.h"
#include "db/DatabaseError.h"
#include "db/Query.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

namespace {

// The same layout is used for the emptied list and for the filled one, so the model always sees
// the same three columns.
QList<db::FieldDef> camposCheckList()
{
    db::FieldDef selecao;
    selecao.name = QStringLiteral("SELECT");
    selecao.type = db::FieldType::Boolean;
    db::FieldDef codigo;
    codigo.name = QStringLiteral("CODIGO");
    codigo.type = db::FieldType::String;
    codigo.size = 20;
    db::FieldDef descricao;
    descricao.name = QStringLiteral("DESCRICAO");
    descricao.type = db::FieldType::String;
    descricao.size = 50;
    return {selecao, codigo, descricao};
}

} // namespace

TWQCheckList::TWQCheckList(QWidget* owner) : QTableView(owner)
{
    m_dataSet = new db::ClientDataSet(this);
    m_dataSet->setObjectName(QStringLiteral("cdsCheckList"));
    m_dataSet->createDataSet(camposCheckList());
    m_modelo = new ModeloCheckList(m_dataSet, this);
    setModel(m_modelo);

    horizontalHeader()->hide();
    verticalHeader()->hide();
    setShowGrid(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    QPalette p = palette();
    p.setColor(QPalette::AlternateBase, QColor(221, 238, 255));
    setPalette(p);
    setToolTip(QStringLiteral("Clique com o botão direito do mouse para acessar o menu de opções"));

    m_menu = new QMenu(this);
    QAction* todos = m_menu->addAction(QStringLiteral("Marcar Todos os Itens"));
    todos->setObjectName(QStringLiteral("mmMarcarTodos"));
    connect(todos, &QAction::triggered, this, &TWQCheckList::MarcarTodos);
    QAction* nenhum = m_menu->addAction(QStringLiteral("Desmarcar Todos os Itens"));
    nenhum->setObjectName(QStringLiteral("mmDesmarcarTodos"));
    connect(nenhum, &QAction::triggered, this, &TWQCheckList::DesmarcarTodos);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_menu->popup(viewport()->mapToGlobal(pos)); });

    // The dataset's cursor follows the clicked row, and the click toggles it.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // Clicks below the last row, or on an empty list, do nothing.
        if (!index.isValid() || m_dataSet->isEmpty())
            return;
        m_dataSet->setRecNo(index.row() + 1);
        Alternar();
    });
    connect(m_modelo, &QAbstractItemModel::modelReset, this, &TWQCheckList::irParaLinhaAtual);
}

TWQCheckList::~TWQCheckList()
{
    // The model goes first: it must not hear the dataset's last signals.
    delete m_modelo;
    m_modelo = nullptr;
}

void TWQCheckList::setSqlConnection(db::Connection* conexao)
{
    m_conexao = conexao;
    if (!conexao)
        return;
    // Filling needs both a connection and Ativar, so they may be set in either order; whichever
    // comes later fills or empties the list.
    if (m_ativar)
        Preencher();
    else
        esvaziar();
}

void TWQCheckList::setAtivar(bool ativar)
{
    m_ativar = ativar;
    if (!m_conexao)
        return;
    if (ativar)
        Preencher();
    else
        esvaziar();
}

void TWQCheckList::esvaziar()
{
    m_dataSet->createDataSet(camposCheckList());
}

void TWQCheckList::Preencher()
{
    // The first gap in the set-up is named, and the list is switched off.
    QString falta;
    if (!m_conexao)
        falta = QStringLiteral("Configure a propriedade SqlConnection!");
    else if (m_sql.join(QString()).trimmed().isEmpty())
        falta = QStringLiteral("Configure a propriedade SQL!");
    else if (m_campoCodigo.trimmed().isEmpty())
        falta = QStringLiteral("Configure a propriedade CampoCodigo!");
    else if (m_campoDescricao.trimmed().isEmpty())
        falta = QStringLiteral("Configure a propriedade CampoDescricao!");
    if (!falta.isEmpty()) {
        Erro(falta);
        // Ativar is switched off, so a later connection change does not try again until Ativar is
        // set once more.
        m_ativar = false;
        return;
    }
    // The list is emptied before the query opens, so a query that fails leaves it empty.
    esvaziar();
    db::Query q;
    q.setConnection(m_conexao);
    q.setSql(m_sql);
    q.open();
    const int codigo = q.fieldIndex(m_campoCodigo);
    const int descricao = q.fieldIndex(m_campoDescricao);
    // A field name the query does not return throws, naming the code field when both are missing.
    if (codigo < 0 || descricao < 0)
        throw db::DatabaseError(QStringLiteral("%1: campo '%2' não encontrado")
                                    .arg(objectName(), codigo < 0 ? m_campoCodigo : m_campoDescricao));
    std::vector<std::vector<db::Value>> linhas;
    for (; !q.eof(); q.next())
        linhas.push_back({db::Value(false), db::Value(q.field(codigo).asString()), db::Value(q.field(descricao).asString())});
    q.close();
    m_dataSet->setData(camposCheckList(), std::move(linhas));

    setColumnWidth(0, 30);
    setColumnHidden(1, true);
    // The code column is hidden, and a description width below 1 falls back to 150 pixels.
    setColumnWidth(2, m_larguraDescricao < 1 ? 150 : m_larguraDescricao);
    m_dataSet->first();
    irParaLinhaAtual();
}

void TWQCheckList::irParaLinhaAtual()
{
    if (!m_modelo || m_dataSet->isEmpty())
        return;
    // Column 2 is used because the code column is hidden; the row is recNo - 1, so record 3
    // selects view row 2.
    const QModelIndex atual = m_modelo->index(m_dataSet->recNo() - 1, 2);
    selectionModel()->setCurrentIndex(atual, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TWQCheckList::Alternar()
{
    if (!m_dataSet->active() || m_dataSet->isEmpty())
        return;
    m_dataSet->edit();
    db::Field selecao = m_dataSet->fieldByName(QStringLiteral("SELECT"));
    selecao.setAsBoolean(!selecao.asBoolean());
    m_dataSet->post();
}

void TWQCheckList::keyPressEvent(QKeyEvent* event)
{
    // The space bar toggles the current row, as a click does.
    if (event->key() == Qt::Key_Space && currentIndex().isValid() && !m_dataSet->isEmpty()) {
        m_dataSet->setRecNo(currentIndex().row() + 1);
        Alternar();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TWQCheckList::marcar(bool marcado)
{
    if (!m_dataSet->active() || m_dataSet->isEmpty())
        return;
    const int posicao = m_dataSet->recNo();
    // Model updates are switched off around the loop that edits every row, and the cursor goes
    // back to the row it was on.
    m_modelo->DesabilitarAtualizacoes();
    for (m_dataSet->first(); !m_dataSet->eof(); m_dataSet->next()) {
        m_dataSet->edit();
        m_dataSet->fieldByName(QStringLiteral("SELECT")).setAsBoolean(marcado);
        m_dataSet->post();
    }
    // The saved position is restored only while it still lies within 1..recordCount.
    if (posicao >= 1 && posicao <= m_dataSet->recordCount())
        m_dataSet->setRecNo(posicao);
    m_modelo->HabilitarAtualizacoes();
}
