#pragma once

#include <QAbstractTableModel>
#include <QPointer>

#include "db/ClientDataSet.h"

// The check list's three columns over its in-memory dataset: the check box (SELECT), the
// code and the description, following the dataset row by row. Display updates can be
// switched off while many rows change.
class ModeloCheckList : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ModeloCheckList(db::ClientDataSet* dataSet, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void DesabilitarAtualizacoes();
    void HabilitarAtualizacoes();

private:
    QPointer<db::ClientDataSet> m_dataSet;
    int m_desabilitado = 0;
    bool m_emReset = false;
};
