#pragma once

#include <QString>

namespace db {
class ClientDataSet;
}

// Helpers on the suite's client datasets.
class DataSetRotinas
{
public:
    // Record count of an open dataset; 0 for a closed one.
    static int QtdeRegistros(const db::ClientDataSet& dataSet);
    // Sets the boolean field `campo` of the current row to `valor` and posts. Errors are
    // ignored: a check mark that cannot be set simply stays as it was.
    static void MarcarRegistro(db::ClientDataSet& dataSet, bool valor, const QString& campo);
    // MarcarRegistro on every row of an open dataset, then back to the first row.
    static void MarcarTodos(db::ClientDataSet& dataSet, bool valor, const QString& campo);
    // Empties the dataset (creating it from its field definitions when closed), with
    // `indice` as its index when not empty: every row, past its master link and its filter
    // (both restored), each row's nested rows first. Change logging is switched to
    // `registrarAlteracoes` first: with it the deletions stay in the change log, to be
    // applied to the database; without, they leave no trace, and changes logged earlier stay.
    static void LimparDataSet(db::ClientDataSet& dataSet, const QString& indice, bool registrarAlteracoes);
};
