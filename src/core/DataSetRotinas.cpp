#include "DataSetRotinas.h"

#include "db/ClientDataSet.h"

#include <QSignalBlocker>

int DataSetRotinas::QtdeRegistros(const db::ClientDataSet& dataSet)
{
    return dataSet.active() ? dataSet.recordCount() : 0;
}

void DataSetRotinas::MarcarRegistro(db::ClientDataSet& dataSet, bool valor, const QString& campo)
{
    try {
        dataSet.edit();
        dataSet.fieldByName(campo).setAsBoolean(valor);
        dataSet.post();
    } catch (...) {
        // Leave no half-made edit behind, or the next navigation would post it.
        dataSet.cancel();
    }
}

void DataSetRotinas::MarcarTodos(db::ClientDataSet& dataSet, bool valor, const QString& campo)
{
    if (!dataSet.active() || dataSet.isEmpty()) return;
    {
        // Views redraw once at the end instead of once per row.
        const QSignalBlocker quiet(dataSet);
        dataSet.first();
        while (!dataSet.eof()) {
            MarcarRegistro(dataSet, valor, campo);
            dataSet.next();
        }
    }
    emit dataSet.dataReset();
    dataSet.first();
}

void DataSetRotinas::LimparDataSet(db::ClientDataSet& dataSet, const QString& indice,
                                   bool registrarAlteracoes)
{
    if (!dataSet.active()) {
        const QList<db::FieldDef> fields = dataSet.fieldDefs();
        dataSet.createDataSet(fields);
    } else if (registrarAlteracoes) {
        {
            const QSignalBlocker quiet(dataSet);
            dataSet.cancel();
            while (!dataSet.isEmpty()) {
                dataSet.first();
                dataSet.deleteRecord();
            }
        }
        emit dataSet.dataReset();
        dataSet.first();
    } else {
        // Our datasets always log changes: emptying without a trace is a fresh empty dataset.
        const QList<db::FieldDef> fields = dataSet.fieldDefs();
        dataSet.createDataSet(fields);
    }
    if (!indice.isEmpty()) dataSet.setIndexFieldNames(indice);
}
