#include "DataSetRotinas.h"

#include "db/ClientDataSet.h"

#include <QPointer>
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
    // Every row goes, also those another master row or the filter hides; the link and the
    // filter come back afterwards.
    const QPointer<db::ClientDataSet> mestre = dataSet.masterSource();
    const QString camposMestre = dataSet.masterFields();
    const QString camposDetalhe = dataSet.detailFields();
    const bool filtrado = dataSet.filtered();
    if (mestre) dataSet.setMasterSource(nullptr, {}, {});
    dataSet.setFiltered(false);
    // The switch comes first so that it governs these deletions: emptying "without
    // registering" must not leave deletions that the next apply would carry out. What was
    // logged before stays logged.
    dataSet.setLogChanges(registrarAlteracoes);
    if (dataSet.active()) {
        dataSet.cancel();
        dataSet.disableControls();
        try {
            // Deleting a row deletes its nested rows first.
            while (!dataSet.isEmpty()) {
                dataSet.first();
                dataSet.deleteRecord();
            }
        } catch (...) {
            dataSet.enableControls();
            throw;
        }
        dataSet.enableControls();
    } else {
        const QList<db::FieldDef> fields = dataSet.fieldDefs();
        dataSet.createDataSet(fields);
    }
    if (!indice.isEmpty()) dataSet.setIndexFieldNames(indice);
    dataSet.setFiltered(filtrado);
    if (mestre) dataSet.setMasterSource(mestre, camposMestre, camposDetalhe);
}
