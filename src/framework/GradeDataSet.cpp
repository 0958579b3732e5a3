/*
 * Ties a QTableView to a dataset model and keeps the view's current row and the dataset's record
 * number in step both ways. A change of the view's current row moves the dataset, but only while
 * it is browsing; the dataset's currentChanged signal and the model's reset move the view back.
 * Record numbers count from 1 and view rows from 0, hence the ±1 at each crossing.
 */
#include "GradeDataSet.h"

#include "db/ClientDataSet.h"
#include "db/DataSetModel.h"

#include <QHeaderView>
#include <QPointer>
#include <QTableView>

void GradeDataSet::AjustarLarguras(QTableView* grade, const db::DataSetModel* modelo)
{
    // Widths come from the model's display width in characters times the font's average character
    // width, plus 8 pixels of margin: 10 characters at 7 pixels give 78.
    const int media = grade->fontMetrics().averageCharWidth();
    for (int c = 0; c < modelo->columnCount(); ++c)
        grade->setColumnWidth(c, modelo->displayWidth(c) * media + 8);
}

void GradeDataSet::Configurar(QTableView* grade, db::DataSetModel* modelo)
{
    grade->setModel(modelo);
    grade->setAlternatingRowColors(true);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->verticalHeader()->setDefaultSectionSize(grade->fontMetrics().height() + 4);
    // No column is sorted until the user clicks a title: the dataset's own order stays.
    grade->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    grade->horizontalHeader()->setSortIndicatorShown(true);
    grade->setSortingEnabled(true);
    AjustarLarguras(grade, modelo);

    // Becomes null once the view is destroyed, which seguirDataSet checks before touching it.
    QPointer<QTableView> vista(grade);
    // The grid's row is the dataset's current row, as with the suite's data grids.
    QObject::connect(grade->selectionModel(), &QItemSelectionModel::currentRowChanged, modelo,
                     [modelo](const QModelIndex& atual) {
                         db::ClientDataSet* ds = modelo->dataSet();
                         // Row 4 maps to record 5; nothing happens when the dataset is closed, the
                         // index is invalid or the dataset already stands on that record.
                         if (!ds || !ds->active() || !atual.isValid() || ds->recNo() == atual.row() + 1)
                             return;
                         // While a record is being edited or inserted the dataset keeps its place
                         // even if the view's row changes.
                         if (ds->state() == db::ClientDataSet::State::Browse)
                             ds->setRecNo(atual.row() + 1);
                     });
    const auto seguirDataSet = [vista, modelo] {
        db::ClientDataSet* ds = modelo->dataSet();
        if (!vista || !ds || !ds->active() || ds->isEmpty())
            return;
        const int linha = ds->recNo() - 1;
        if (vista->currentIndex().row() != linha)
            vista->setCurrentIndex(modelo->index(linha, std::max(0, vista->currentIndex().column())));
    };
    auto conectar = [=](db::ClientDataSet* ds) {
        if (!ds)
            return;
        QObject::connect(ds, &db::ClientDataSet::currentChanged, grade, seguirDataSet);
        // After a reset the view has no current row: put it back on the dataset's.
        QObject::connect(modelo, &QAbstractItemModel::modelReset, grade, seguirDataSet);
    };
    conectar(modelo->dataSet());
}
