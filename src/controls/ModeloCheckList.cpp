#include "ModeloCheckList.h"

#include "db/ClientDataSet.h"

ModeloCheckList::ModeloCheckList(db::ClientDataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent), m_dataSet(dataSet)
{
    connect(dataSet, &db::ClientDataSet::dataReset, this, &ModeloCheckList::recarregar);
    connect(dataSet, &db::ClientDataSet::recordPosted, this, &ModeloCheckList::recarregar);
}

void ModeloCheckList::recarregar()
{
    if (m_desabilitado > 0)
        return;
    beginResetModel();
    endResetModel();
}

void ModeloCheckList::DesabilitarAtualizacoes()
{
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
