#pragma once

class QTableView;

namespace db {
class DataSetModel;
}

// Sets a table view up as the suite's data grid over a dataset model: column widths from
// the fields' display widths, alternate row colours, whole-row selection, sorting by a
// title click, and the view's current row kept on the dataset's current row both ways.
class GradeDataSet
{
public:
    static void Configurar(QTableView* grade, db::DataSetModel* modelo);
    // The widths again, e.g. after the dataset was opened with other fields.
    static void AjustarLarguras(QTableView* grade, const db::DataSetModel* modelo);
};
