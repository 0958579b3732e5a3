/*
 * Shows the filtered rows of a client dataset as a Qt table model. recarregar fills m_linhas with
 * the dataset positions whose DESC_TT passes the filter, and Valor, RecNo and data map each model
 * row through that list. A reset, insertion, removal or move in the dataset rebuilds the list
 * inside a model reset, and so does setFiltro. Rate edits are not stored here: setData hands them
 * to AoAlterarAliquota later, from the event loop.
 */
#include "ModeloTabelaTIPI.h"

#include "db/ClientDataSet.h"

#include <QColor>
#include <QLocale>

namespace {
const QString kAliquota = QStringLiteral("ALIQ_RET_TT");
}

ModeloTabelaTIPI::ModeloTabelaTIPI(db::ClientDataSet* dataSet, QList<Coluna> colunas, QObject* parent)
    : QAbstractTableModel(parent), m_dataSet(dataSet), m_colunas(std::move(colunas))
{
    // A full reset is used because any dataset change can shift which rows pass the filter and
    // every position in m_linhas.
    const auto refazer = [this] {
        beginResetModel();
        recarregar();
        endResetModel();
    };
    connect(dataSet, &db::ClientDataSet::dataReset, this, refazer);
    connect(dataSet, &db::ClientDataSet::rowsInserted, this, refazer);
    connect(dataSet, &db::ClientDataSet::rowsRemoved, this, refazer);
    connect(dataSet, &db::ClientDataSet::rowMoved, this, refazer);
    recarregar();
}

bool ModeloTabelaTIPI::AtendeFiltro(const QString& descricao, const QString& filtro)
{
    return filtro.isEmpty() || descricao.toUpper().contains(filtro.toUpper());
}

void ModeloTabelaTIPI::recarregar()
{
    m_linhas.clear();
    // An inactive dataset, or one already freed (the QPointer is then null), leaves the model
    // empty.
    if (!m_dataSet || !m_dataSet->active()) return;
    const int campo = m_dataSet->fieldIndex(QStringLiteral("DESC_TT"));
    for (int i = 0; i < m_dataSet->recordCount(); ++i)
        if (campo < 0 || AtendeFiltro(m_dataSet->value(i, campo).asString(), m_filtro)) m_linhas.push_back(i);
}

void ModeloTabelaTIPI::setFiltro(const QString& filtro)
{
    beginResetModel();
    m_filtro = filtro;
    recarregar();
    endResetModel();
}

void ModeloTabelaTIPI::setModoEdicao(bool edicao)
{
    m_edicao = edicao;
    // Colours and flags change on every cell, so the whole grid is reported as changed. With no
    // rows there is no valid range to emit.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int ModeloTabelaTIPI::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_linhas.size());
}

int ModeloTabelaTIPI::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_colunas.size());
}

int ModeloTabelaTIPI::IndiceColuna(const QString& campo) const
{
    for (int i = 0; i < m_colunas.size(); ++i)
        if (m_colunas.at(i).campo == campo) return i;
    return -1;
}

QString ModeloTabelaTIPI::Valor(int linha, const QString& campo) const
{
    if (!m_dataSet || linha < 0 || linha >= rowCount()) return {};
    const int f = m_dataSet->fieldIndex(campo);
    // For example, if the filter leaves dataset rows 2 and 5, model row 1 reads dataset position
    // 5.
    return f < 0 ? QString() : m_dataSet->value(m_linhas[static_cast<size_t>(linha)], f).asString();
}

int ModeloTabelaTIPI::RecNo(int linha) const
{
    // Adds 1 because recNo counts from 1. Out of range gives 0.
    return linha < 0 || linha >= rowCount() ? 0 : m_linhas[static_cast<size_t>(linha)] + 1;
}

int ModeloTabelaTIPI::LocalizarPrefixo(const QString& campo, const QString& prefixo) const
{
    for (int i = 0; i < rowCount(); ++i)
        if (Valor(i, campo).startsWith(prefixo, Qt::CaseInsensitive)) return i;
    return -1;
}

QVariant ModeloTabelaTIPI::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const QString campo = m_colunas.at(index.column()).campo;
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        const QString texto = Valor(index.row(), campo);
        // Only DisplayRole gets the locale's two-decimal form; EditRole keeps the stored text for
        // the editor. With the Brazilian default locale, "5" shows as "5,00".
        if (campo == kAliquota && !texto.isEmpty() && role == Qt::DisplayRole)
            return QLocale().toString(texto.toDouble(), 'f', 2);
        return texto;
    }
    if (role == Qt::BackgroundRole && m_edicao)
        return campo == kAliquota ? QColor(Qt::white) : QColor(254, 255, 221);
    if (role == Qt::TextAlignmentRole && campo == kAliquota)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ModeloTabelaTIPI::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
        return m_colunas.at(section).titulo;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ModeloTabelaTIPI::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // The rate cell is editable only in editing mode and only while a handler is set. Without
    // AoAlterarAliquota, setData refuses every edit.
    if (index.isValid() && m_edicao && m_colunas.at(index.column()).campo == kAliquota && AoAlterarAliquota)
        f |= Qt::ItemIsEditable;
    return f;
}

bool ModeloTabelaTIPI::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    // The code is read now, while the row still maps to its record, because the queued call may
    // run after a reset.
    const QString codigo = Valor(index.row(), QStringLiteral("CODIGO_TT"));
    // The handler reopens the dataset, which resets this model: not while the view is
    // still closing the editor that sent the value.
    QMetaObject::invokeMethod(
        this, [this, codigo, valor = value.toString()] {
            if (AoAlterarAliquota) AoAlterarAliquota(codigo, valor);
        },
        Qt::QueuedConnection);
    // True only means the value was passed on. A handler that throws does so later on the event
    // loop, not back into the view.
    return true;
}
