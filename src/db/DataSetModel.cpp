/*
 * Presents a ClientDataSet to Qt views as a flat table whose columns map to field positions
 * through m_columns, which is rebuilt on every reset. Dataset signals are forwarded as the
 * matching model notifications, and the m_inReset and m_resetting flags keep each beginResetModel
 * paired with one endResetModel. Edits come in as editor QVariants, which fromVariant turns into
 * typed Values. setData then posts any pending edit, finds the clicked row again by its identity,
 * and edits and posts it. sort reorders through the dataset's index fields while the dataset's
 * controls are disabled, and moves persistent indexes by row identity.
 */
#include "DataSetModel.h"

#include "ClientDataSet.h"
#include "DatabaseError.h"

#include <QLocale>
#include <QSize>
#include <unordered_map>

namespace db {

namespace {

// Only these types are aligned right in data(); Boolean and the date and time types count as text
// here.
bool isNumeric(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::LargeInt || t == FieldType::Float || t == FieldType::Decimal;
}

// A number typed the way the user's locale writes it ("1.250,50" in pt_BR), else the way
// the C locale does ("12.50"); taken exactly, without passing through a double. Text that
// neither reads is refused, never stripped of a point it was not meant to lose.
bool parseTypedDecimal(const QString& s, Decimal& d)
{
    const QLocale locale;
    bool ok = false;
    locale.toDouble(s, &ok);
    if (ok) {
        QString t = s;
        t.remove(locale.groupSeparator());
        t.replace(locale.decimalPoint(), QStringLiteral("."));
        if (locale.negativeSign() != QStringLiteral("-"))
            t.replace(locale.negativeSign(), QStringLiteral("-"));
        return Decimal::parse(t, d);
    }
    // Any text holding a comma is refused here even when the C locale reads it, so a comma is
    // never silently dropped as a group separator.
    QLocale::c().toDouble(s, &ok);
    return ok && !s.contains(QLatin1Char(',')) && Decimal::parse(s, d);
}

// What an editor hands back, as a value of the field's type; throws when it cannot be one.
Value fromVariant(const FieldDef& def, const QVariant& v)
{
    // An invalid or null variant clears the field to a null Value, whatever its type.
    if (!v.isValid() || v.isNull())
        return Value();
    const auto invalid = [&] {
        return DatabaseError(QStringLiteral("'%1' não é um valor válido para o campo %2").arg(v.toString(), def.label()));
    };
    const bool text = v.typeId() == QMetaType::QString;
    const QString s = v.toString().trimmed();
    // Blank text clears a non-text field to null, while String and Memo keep the empty text.
    if (text && s.isEmpty() && def.type != FieldType::String && def.type != FieldType::Memo)
        return Value();
    switch (def.type) {
    case FieldType::String:
    case FieldType::Memo:
        // Text fields take the editor's text untrimmed; only the other types use the trimmed s.
        return Value(v.toString());
    case FieldType::Integer:
    case FieldType::LargeInt: {
        bool ok = false;
        qint64 n = 0;
        // Text is read the locale's way first (in pt_BR "1.250" gives 1250), then in C form; a
        // number that overflows qint64 fails both and is refused.
        if (text) {
            n = QLocale().toLongLong(s, &ok);
            if (!ok)
                n = s.toLongLong(&ok);
        } else {
            n = v.toLongLong(&ok);
        }
        if (!ok)
            throw invalid();
        return Value(n);
    }
    case FieldType::Float: {
        bool ok = false;
        double d = text ? QLocale().toDouble(s, &ok) : v.toDouble(&ok);
        if (!ok && text)
            d = s.toDouble(&ok);
        if (!ok)
            throw invalid();
        return Value(d);
    }
    case FieldType::Decimal: {
        Decimal d;
        // A non-text value is written with def.scale decimal places before parsing (3.14159 at
        // scale 2 becomes "3.14"), so the Decimal never holds more digits than the field shows.
        if (!(text ? parseTypedDecimal(s, d) : Decimal::parse(QString::number(v.toDouble(), 'f', def.scale), d)))
            throw invalid();
        return Value(d);
    }
    case FieldType::Boolean:
        if (text) {
            // Only these words, in any case, are accepted; any other text throws rather than
            // reading as false.
            const QString u = s.toUpper();
            if (u == QLatin1String("S") || u == QLatin1String("SIM") || u == QLatin1String("TRUE") || u == QLatin1String("1"))
                return Value(true);
            if (u == QLatin1String("N") || u == QLatin1String("NÃO") || u == QLatin1String("NAO") ||
                u == QLatin1String("FALSE") || u == QLatin1String("0"))
                return Value(false);
            throw invalid();
        }
        return Value(v.toBool());
    case FieldType::Date: {
        // The locale's short date format comes first, then ISO form; a non-text variant gets no
        // second attempt.
        QDate d = text ? QLocale().toDate(s, QLocale::ShortFormat) : v.toDate();
        if (!d.isValid() && text)
            d = QDate::fromString(s, Qt::ISODate);
        if (!d.isValid())
            throw invalid();
        return Value(d);
    }
    // Text gets three readings in turn: the locale's short date-time, ISO date-time, and finally
    // the locale's short date alone at midnight, so a typed date with no time is accepted.
    case FieldType::DateTime: {
        QDateTime d = text ? QLocale().toDateTime(s, QLocale::ShortFormat) : v.toDateTime();
        if (!d.isValid() && text)
            d = QDateTime::fromString(s, Qt::ISODate);
        if (!d.isValid() && text)
            d = QDateTime(QLocale().toDate(s, QLocale::ShortFormat), QTime(0, 0));
        if (!d.isValid())
            throw invalid();
        return Value(d);
    }
    case FieldType::Time: {
        // Typed times are read only in ISO form (HH:mm or HH:mm:ss), not by the locale.
        const QTime t = text ? QTime::fromString(s, Qt::ISODate) : v.toTime();
        if (!t.isValid())
            throw invalid();
        return Value(t);
    }
    case FieldType::Blob:
        return Value(v.toByteArray());
    case FieldType::DataSet:
    case FieldType::Unknown:
        break;
    }
    // DataSet and Unknown fields break out of the switch and land here; flags() never marks them
    // editable, so this is reached only through a direct setData call.
    throw DatabaseError(QStringLiteral("O campo %1 não pode ser editado na grade").arg(def.label()));
}

} // namespace

DataSetModel::DataSetModel(ClientDataSet* dataSet, QObject* parent) : QAbstractTableModel(parent)
{
    setDataSet(dataSet);
}

DataSetModel::~DataSetModel() = default;

void DataSetModel::setDataSet(ClientDataSet* dataSet)
{
    // The reset brackets the whole swap, so views drop every index of the old dataset before any
    // signal of the new one can reach them.
    beginResetModel();
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    // A new dataset's order does not come from a header click, so no sort column is shown.
    m_sortColumn = -1;
    if (dataSet) {
        connect(dataSet, &ClientDataSet::aboutToReset, this, &DataSetModel::datasetAboutToReset);
        connect(dataSet, &ClientDataSet::dataReset, this, &DataSetModel::datasetReset);
        connect(dataSet, &ClientDataSet::rowChanged, this, &DataSetModel::datasetRowChanged);
        // Single rows come and go without a reset: the cost of an edit does not grow with the grid.
        connect(dataSet, &ClientDataSet::rowsAboutToBeInserted, this,
                [this](int first, int last) { beginInsertRows({}, first, last); });
        connect(dataSet, &ClientDataSet::rowsInserted, this, [this] { endInsertRows(); });
        connect(dataSet, &ClientDataSet::rowsAboutToBeRemoved, this,
                [this](int first, int last) { beginRemoveRows({}, first, last); });
        connect(dataSet, &ClientDataSet::rowsRemoved, this, [this] { endRemoveRows(); });
        // Qt counts the destination before the row leaves.
        connect(dataSet, &ClientDataSet::rowAboutToMove, this,
                [this](int from, int to) { beginMoveRows({}, from, from, {}, to > from ? to + 1 : to); });
        connect(dataSet, &ClientDataSet::rowMoved, this, [this] { endMoveRows(); });
        // Detaches through setDataSet so the views get a reset to zero rows rather than reading a
        // dead dataset.
        connect(dataSet, &QObject::destroyed, this, [this] { setDataSet(nullptr); });
    }
    rebuildColumns();
    endResetModel();
}

// Every cell is refreshed so views ask the new style for their roles; an empty table is skipped
// because index(-1, …) would be invalid.
void DataSetModel::setRowStyle(RowStyle style)
{
    m_rowStyle = std::move(style);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// Columns skip hidden fields and nested datasets: with fields [ID, HIDDEN (invisible), NAME],
// m_columns is [0, 2], so column 1 shows field 2.
void DataSetModel::rebuildColumns()
{
    m_columns.clear();
    if (!m_dataSet)
        return;
    const QList<FieldDef>& fields = m_dataSet->fieldDefs();
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].visible && fields[i].type != FieldType::DataSet)
            m_columns.append(i);
}

void DataSetModel::datasetAboutToReset()
{
    // Ignored during sort's enableControls (m_resetting), and also when a reset is already open,
    // so beginResetModel is never nested.
    if (m_resetting || m_inReset)
        return;
    m_inReset = true;
    beginResetModel();
}

void DataSetModel::datasetReset()
{
    if (m_resetting)
        return;
    // A reset announced beforehand ends here; one that comes alone (controls enabled again,
    // rows changed with signals blocked) is told whole.
    if (!m_inReset)
        beginResetModel();
    m_inReset = false;
    rebuildColumns();
    endResetModel();
}

// Rows outside the current count, such as a notice for -1, are dropped rather than turned into
// invalid indexes.
void DataSetModel::datasetRowChanged(int row)
{
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int DataSetModel::fieldOfColumn(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column] : -1;
}

int DataSetModel::columnOfField(const QString& name) const
{
    if (!m_dataSet)
        return -1;
    // indexOf yields -1 both for an unknown name and for a field that exists but has no column.
    return static_cast<int>(m_columns.indexOf(m_dataSet->fieldIndex(name)));
}

int DataSetModel::displayWidth(int column) const
{
    const int f = fieldOfColumn(column);
    if (f < 0)
        return 0;
    const FieldDef& def = m_dataSet->fieldDefs()[f];
    if (def.displayWidth > 0)
        return def.displayWidth;
    // The width comes from the field's type, then is widened to fit the label. A String of size 60
    // labelled "Nome" gives max(40, 4) = 40, and a Boolean labelled "Ativo" gives max(4, 5) = 5;
    // Date and Time keep the default 10.
    int chars = 10;
    switch (def.type) {
    case FieldType::String:
        chars = std::clamp(def.size, 1, 40);
        break;
    case FieldType::Integer:
        chars = 8;
        break;
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Decimal:
        chars = 12;
        break;
    case FieldType::Boolean:
        chars = 4;
        break;
    case FieldType::DateTime:
        chars = 18;
        break;
    case FieldType::Memo:
        chars = 40;
        break;
    default:
        break;
    }
    return std::max(chars, static_cast<int>(def.label().size()));
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    // An inactive dataset shows no rows, even though its fields still give columns.
    if (parent.isValid() || !m_dataSet || !m_dataSet->active())
        return 0;
    return m_dataSet->recordCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QString DataSetModel::displayText(int row, int column) const
{
    const int f = fieldOfColumn(column);
    if (f < 0 || row < 0 || row >= rowCount())
        return {};
    const Value& v = m_dataSet->value(row, f);
    if (v.isNull())
        return {};
    const FieldDef& def = m_dataSet->fieldDefs()[f];
    const QLocale locale;
    switch (def.type) {
    case FieldType::Float:
        return locale.toString(v.asFloat(), 'g', 15);
    case FieldType::Decimal:
        // Decimals are shown through a double at the field's scale, so the text carries the
        // locale's decimal comma and group separators.
        return locale.toString(v.asFloat(), 'f', def.scale);
    case FieldType::Boolean:
        return v.asBoolean() ? QStringLiteral("Sim") : QStringLiteral("Não");
    case FieldType::Date:
        return locale.toString(v.asDate(), QLocale::ShortFormat);
    case FieldType::DateTime:
        return locale.toString(v.asDateTime().date(), QLocale::ShortFormat) + QLatin1Char(' ') +
               v.asDateTime().time().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::Time:
        return v.asTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::Blob:
        return QStringLiteral("(BLOB)");
    case FieldType::Memo:
        // Only a memo's first line is shown in the cell.
        return v.asString().section(QLatin1Char('\n'), 0, 0);
    default:
        return v.asString();
    }
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    // The owner's style is asked first for any role except display and edit; an invalid answer
    // falls through to the model's own values.
    if (m_rowStyle && role != Qt::DisplayRole && role != Qt::EditRole) {
        const QVariant styled = m_rowStyle(index.row(), role);
        if (styled.isValid())
            return styled;
    }
    const int f = fieldOfColumn(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    case Qt::EditRole: {
        const Value& v = m_dataSet->value(index.row(), f);
        const FieldType t = m_dataSet->fieldDefs()[f].type;
        // Texts for numbers, so the editor takes the locale's decimal comma and empties.
        if (t == FieldType::Float || t == FieldType::Decimal)
            return displayText(index.row(), index.column());
        return v.toVariant();
    }
    case Qt::TextAlignmentRole:
        if (isNumeric(m_dataSet->fieldDefs()[f].type))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const FieldDef& def = m_dataSet->fieldDefs()[fieldOfColumn(section)];
    switch (role) {
    case Qt::DisplayRole:
        return def.label();
    case Qt::ToolTipRole:
        return def.name;
    case Qt::SizeHintRole:
        // A rough width for views that size sections from the model; grids of the suite
        // use the font's average character width instead (displayWidth).
        return QSize(displayWidth(section) * 7 + 8, 17);
    default:
        return {};
    }
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // A read-only model keeps Qt's base flags, so no cell can be edited.
    if (!index.isValid() || m_readOnly)
        return f;
    const int field = fieldOfColumn(index.column());
    if (field >= 0) {
        const FieldType t = m_dataSet->fieldDefs()[field].type;
        if (t != FieldType::Blob && t != FieldType::DataSet && t != FieldType::Unknown)
            f |= Qt::ItemIsEditable;
    }
    return f;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Edits past the last row are refused, since the row may have gone between the view's request
    // and this call.
    if (role != Qt::EditRole || !index.isValid() || m_readOnly || index.row() >= rowCount())
        return false;
    const int f = fieldOfColumn(index.column());
    if (f < 0)
        return false;
    ClientDataSet& ds = *m_dataSet;
    const auto fail = [&](const std::exception& e) {
        const auto* dbe = dynamic_cast<const DatabaseError*>(&e);
        m_lastError = dbe ? dbe->message() : QString::fromLocal8Bit(e.what());
        emit editFailed(m_lastError);
        return false;
    };
    // The row clicked, by identity: posting the form's pending edit may move rows.
    const void* clicked = ds.rowId(index.row());
    Value v;
    try {
        // The conversion happens first, so a value that cannot be read leaves the dataset
        // untouched.
        v = fromVariant(ds.fieldDefs()[f], value);
        // A pending edit of the form's that cannot be posted stays pending, as typed.
        if (ds.state() != ClientDataSet::State::Browse)
            ds.post();
    } catch (const std::exception& e) {
        return fail(e);
    }
    try {
        // The row is found again after the post; -1 means it is no longer among the rows.
        const int row = ds.rowOf(clicked);
        if (row < 0)
            throw DatabaseError(QStringLiteral("O registro editado na grade não está mais visível"));
        // setRecNo counts from 1.
        ds.setRecNo(row + 1);
        ds.edit();
        ds.field(f).setValue(v);
        ds.post();
        m_lastError.clear();
        return true;
    } catch (const std::exception& e) {
        // Only this cell's own edit is undone.
        ds.cancel();
        return fail(e);
    }
}

void DataSetModel::sort(int column, Qt::SortOrder order)
{
    const int f = fieldOfColumn(column);
    // -1 (what a view asks when sorting is switched on with no column) keeps the dataset's order.
    if (f < 0 || !m_dataSet || !m_dataSet->active())
        return;
    const QString name = m_dataSet->fieldDefs()[f].name;
    // The layout change is announced before anything moves, so the view can hand over its
    // persistent indexes.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList persistent = persistentIndexList();
    std::vector<const void*> ids;
    ids.reserve(static_cast<size_t>(persistent.size()));
    // Row identities are saved so each persistent index can follow its own record to its new
    // position.
    for (const QModelIndex& i : persistent)
        ids.push_back(i.row() < rowCount() ? m_dataSet->rowId(i.row()) : nullptr);
    // The dataset stays quiet while the layout changes; its listeners hear once afterwards.
    ClientDataSet* ds = m_dataSet;
    ds->disableControls();
    // While m_resetting is set, the model ignores the reset that enableControls may send, so the
    // view sees only the layout change.
    const auto avisar = [this, ds] {
        m_resetting = true;
        ds->enableControls();
        m_resetting = false;
    };
    try {
        // The second argument names the fields to sort descending: the same field for a descending
        // click, none for an ascending one.
        ds->setIndexFieldNames(name, order == Qt::DescendingOrder ? name : QString());
    } catch (const DatabaseError& e) {
        // Called from a view's click: nothing may escape into the event loop.
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
        avisar();
        m_lastError = e.message();
        emit editFailed(m_lastError);
        return;
    }
    m_sortColumn = column;
    m_sortOrder = order;
    if (!persistent.isEmpty()) {
        // The map is built once over every row, so each persistent index is placed with one lookup
        // instead of a scan.
        std::unordered_map<const void*, int> rows;
        rows.reserve(static_cast<size_t>(rowCount()));
        for (int r = 0; r < rowCount(); ++r)
            rows.emplace(ds->rowId(r), r);
        QModelIndexList to;
        for (qsizetype i = 0; i < persistent.size(); ++i) {
            const auto it = rows.find(ids[static_cast<size_t>(i)]);
            // A persistent index whose record is no longer present becomes invalid.
            to.append(it == rows.end() ? QModelIndex() : index(it->second, persistent[i].column()));
        }
        changePersistentIndexList(persistent, to);
    }
    // The view is told the layout is complete before the dataset's own listeners hear about the
    // new order in avisar.
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    avisar();
}

} // namespace db
