#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <functional>

namespace db {

class ClientDataSet;

// The rows of a client dataset for any grid: one column per visible field, titled by its
// display label, the view's current row following the dataset and a header click sorting
// through the dataset's index. Edits go into the dataset's change log.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Extra roles of a row (background, text colour, font...) decided by its owner, e.g.
    // marking rows by a value. Asked with the row in the dataset's current order; an
    // invalid QVariant leaves the role to the view.
    using RowStyle = std::function<QVariant(int row, int role)>;

    explicit DataSetModel(ClientDataSet* dataSet = nullptr, QObject* parent = nullptr);
    ~DataSetModel() override;

    ClientDataSet* dataSet() const { return m_dataSet; }
    void setDataSet(ClientDataSet* dataSet);

    void setRowStyle(RowStyle style);
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool readOnly() const { return m_readOnly; }

    // Field position behind a column, and the column of a field (-1 when not shown).
    int fieldOfColumn(int column) const;
    int columnOfField(const QString& name) const;
    // Width of the column in characters: the field's display width, else from its type and size.
    int displayWidth(int column) const;
    // The column the rows are sorted by through a header click, or -1.
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // The text of a cell as the grid shows it.
    QString displayText(int row, int column) const;
    // The message of the last edit the dataset refused.
    QString lastError() const { return m_lastError; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    // The error of an edit the dataset refused (the view cannot show exceptions).
    void editFailed(const QString& message);

private:
    void rebuildColumns();
    void datasetAboutToReset();
    void datasetReset();
    void datasetRowChanged(int row);

    QPointer<ClientDataSet> m_dataSet;
    QList<int> m_columns; // field positions of the visible fields
    RowStyle m_rowStyle;
    bool m_readOnly = false;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_lastError;
    bool m_resetting = false;     // the dataset's own reset after a sort is not one for the view
    bool m_inReset = false;       // between the dataset's aboutToReset and dataReset
};

} // namespace db
