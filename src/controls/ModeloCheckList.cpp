/*
 * Exposes an in-memory dataset as a three-column table model, turning each of the dataset's reset,
 * insert, remove, move and change signals into the matching begin/end calls so views update row by
 * row. DesabilitarAtualizacoes and HabilitarAtualizacoes nest through a counter: the first call
 * opens one model reset and the last matching call closes it. In between, rowCount reports zero
 * and every dataset signal is dropped, so the closing reset alone carries all the changes.
 */
#include "ModeloCheckList.h"

#include "db/ClientDataSet.h"

ModeloCheckList::ModeloCheckList(db::ClientDataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent), m_dataSet(dataSet)
{
    // The list follows the dataset row by row, as the data grids do: a click toggling one
    // row repaints that row, not the whole list.
    using db::ClientDataSet;
    connect(dataSet, &ClientDataSet::aboutToReset, this, [this] {
        // m_emReset keeps a reset begun here from being begun twice; dataReset begins one itself
        // when no aboutToReset came first, so its end has a begin.
        if (m_desabilitado == 0 && !m_emReset) {
            m_emReset = true;
            beginResetModel();
        }
    });
    connect(dataSet, &ClientDataSet::dataReset, this, [this] {
        if (m_desabilitado > 0)
            return;
        if (!m_emReset)
            beginResetModel();
        m_emReset = false;
        endResetModel();
    });
    connect(dataSet, &ClientDataSet::rowsAboutToBeInserted, this, [this](int primeira, int ultima) {
        if (m_desabilitado == 0)
            beginInsertRows({}, primeira, ultima);
    });
    connect(dataSet, &ClientDataSet::rowsInserted, this, [this] {
        if (m_desabilitado == 0)
            endInsertRows();
    });
    connect(dataSet, &ClientDataSet::rowsAboutToBeRemoved, this, [this](int primeira, int ultima) {
        if (m_desabilitado == 0)
            beginRemoveRows({}, primeira, ultima);
    });
    connect(dataSet, &ClientDataSet::rowsRemoved, this, [this] {
        if (m_desabilitado == 0)
            endRemoveRows();
    });
    connect(dataSet, &ClientDataSet::rowAboutToMove, this, [this](int de, int para) {
        // Qt wants the destination as the row before which the moved row lands, counted before the
        // move: moving row 2 down to 5 passes 6, while moving 5 up to 2 passes 2.
        if (m_desabilitado == 0)
            beginMoveRows({}, de, de, {}, para > de ? para + 1 : para);
    });
    connect(dataSet, &ClientDataSet::rowMoved, this, [this] {
        if (m_desabilitado == 0)
            endMoveRows();
    });
    connect(dataSet, &ClientDataSet::rowChanged, this, [this](int linha) {
        // Rows outside the current count are ignored; a change repaints all three columns of the
        // row.
        if (m_desabilitado == 0 && linha >= 0 && linha < rowCount())
            emit dataChanged(index(linha, 0), index(linha, columnCount() - 1));
    });
}

void ModeloCheckList::DesabilitarAtualizacoes()
{
    // Only the outermost call of a nested pair begins the reset, and only the matching last
    // HabilitarAtualizacoes ends it.
    if (m_desabilitado++ == 0)
        beginResetModel();
}

void ModeloCheckList::HabilitarAtualizacoes()
{
    if (m_desabilitado > 0 && --m_desabilitado == 0)
        endResetModel();
}

int ModeloCheckList::rowCount(const QModelIndex& parent) const
{
    // Zero while updates are off, so views see an empty table inside the open reset; also zero
    // once the dataset is destroyed (the QPointer turns null) or inactive.
    if (parent.isValid() || !m_dataSet || !m_dataSet->active() || m_desabilitado > 0)
        return 0;
    return m_dataSet->recordCount();
}

int ModeloCheckList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant ModeloCheckList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const db::Value& v = m_dataSet->value(index.row(), index.column());
    // Column 0 holds the SELECT flag and shows only as a check state, with no text; the other
    // columns give text only.
    if (index.column() == 0) {
        if (role == Qt::CheckStateRole)
            return v.asBoolean() ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::DisplayRole)
        return v.asString();
    return {};
}

Qt::ItemFlags ModeloCheckList::flags(const QModelIndex& index) const
{
    // A click toggles the row through the list itself, not through the view's check handling.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
