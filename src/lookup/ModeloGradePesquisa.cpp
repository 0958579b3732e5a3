/*
 * Presents a read-only DataSetModel as a flat grid. With no columns added it passes every source
 * column through, with optional title overrides. Once columns are added it shows only those
 * fields, in the order added, mapped by field name. Data goes through a style callback for
 * non-text roles and through lent masks and alignments, and any source change becomes a full
 * reset.
 */
#include "ModeloGradePesquisa.h"

#include "core/FormatoRelatorio.h"

ModeloGradePesquisa::ModeloGradePesquisa(db::ClientDataSet* dataSet, QObject* parent)
    : QAbstractProxyModel(parent), m_fonte(new db::DataSetModel(dataSet, this))
{
    m_fonte->setReadOnly(true);
    setSourceModel(m_fonte);
    // A lookup grid only ever shows whole results: any change of the source is a reset.
    const auto inicio = [this] { beginResetModel(); };
    const auto fim = [this] { endResetModel(); };
    connect(m_fonte, &QAbstractItemModel::modelAboutToBeReset, this, inicio);
    connect(m_fonte, &QAbstractItemModel::modelReset, this, fim);
    connect(m_fonte, &QAbstractItemModel::layoutAboutToBeChanged, this, inicio);
    connect(m_fonte, &QAbstractItemModel::layoutChanged, this, fim);
    connect(m_fonte, &QAbstractItemModel::rowsAboutToBeInserted, this, inicio);
    connect(m_fonte, &QAbstractItemModel::rowsInserted, this, fim);
    connect(m_fonte, &QAbstractItemModel::rowsAboutToBeRemoved, this, inicio);
    connect(m_fonte, &QAbstractItemModel::rowsRemoved, this, fim);
    // Changed cells are widened to whole rows, because a proxy column may map to any source
    // column.
    connect(m_fonte, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& a, const QModelIndex& b) {
        if (columnCount() > 0) emit dataChanged(index(a.row(), 0), index(b.row(), columnCount() - 1));
    });
}

void ModeloGradePesquisa::adicionarColuna(const Coluna& coluna)
{
    // A reset, since the column count and every mapping change.
    beginResetModel();
    m_colunas.append(coluna);
    endResetModel();
}

void ModeloGradePesquisa::definirTitulo(int coluna, const QString& titulo)
{
    if (coluna < 0) return;
    // With added columns an out-of-range title is ignored. Without them the override list grows,
    // so coluna 3 on an empty list pads it to four entries.
    if (!m_colunas.isEmpty()) {
        if (coluna < m_colunas.size()) m_colunas[coluna].titulo = titulo;
    } else {
        while (m_titulos.size() <= coluna)
            m_titulos.append(QString());
        m_titulos[coluna] = titulo;
    }
    emit headerDataChanged(Qt::Horizontal, coluna, coluna);
}

int ModeloGradePesquisa::colunaFonte(int coluna) const
{
    // Pass-through mode: 2 maps to 2 while in range, and anything else gives -1.
    if (m_colunas.isEmpty()) return coluna >= 0 && coluna < m_fonte->columnCount() ? coluna : -1;
    if (coluna < 0 || coluna >= m_colunas.size()) return -1;
    // Resolved by field name on each call rather than stored as an index.
    return m_fonte->columnOfField(m_colunas[coluna].campo);
}

int ModeloGradePesquisa::campoDaColuna(int coluna) const
{
    const int c = colunaFonte(coluna);
    return c < 0 ? -1 : m_fonte->fieldOfColumn(c);
}

QString ModeloGradePesquisa::nomeCampoDaColuna(int coluna) const
{
    // With added columns the configured name is returned even when the source has no such field.
    if (!m_colunas.isEmpty()) return coluna >= 0 && coluna < m_colunas.size() ? m_colunas[coluna].campo : QString();
    const int campo = campoDaColuna(coluna);
    return campo < 0 || !dataSet() ? QString() : dataSet()->fieldDefs()[campo].name;
}

QModelIndex ModeloGradePesquisa::index(int row, int column, const QModelIndex& parent) const
{
    // Flat table: child indexes and out-of-range positions give an invalid index.
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return {};
    return createIndex(row, column);
}

QModelIndex ModeloGradePesquisa::parent(const QModelIndex&) const
{
    return {};
}

int ModeloGradePesquisa::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_fonte->rowCount();
}

int ModeloGradePesquisa::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    return m_colunas.isEmpty() ? m_fonte->columnCount() : static_cast<int>(m_colunas.size());
}

QModelIndex ModeloGradePesquisa::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!proxyIndex.isValid()) return {};
    const int c = colunaFonte(proxyIndex.column());
    return c < 0 ? QModelIndex() : m_fonte->index(proxyIndex.row(), c);
}

QModelIndex ModeloGradePesquisa::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid()) return {};
    // Linear search; if a field is added twice, the first proxy column wins.
    for (int c = 0; c < columnCount(); ++c)
        if (colunaFonte(c) == sourceIndex.column()) return index(sourceIndex.row(), c);
    return {};
}

QVariant ModeloGradePesquisa::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    // The style callback answers first for roles other than display and edit, and an invalid
    // answer falls through to the normal lookup.
    if (m_estilo && role != Qt::DisplayRole && role != Qt::EditRole) {
        const QVariant estilo = m_estilo(index.row(), role);
        if (estilo.isValid()) return estilo;
    }
    const QModelIndex fonte = mapToSource(index);
    if (!fonte.isValid()) return {};
    // A registration dataset may have lent the field a mask and an alignment.
    const int campo = m_fonte->fieldOfColumn(fonte.column());
    if (campo >= 0 && dataSet() && (role == Qt::DisplayRole || role == Qt::TextAlignmentRole)) {
        const db::FieldDef& def = dataSet()->fieldDefs()[campo];
        // A lent alignment is combined with vertical centring.
        if (role == Qt::TextAlignmentRole && def.alignment != 0)
            return QVariant::fromValue(Qt::Alignment(def.alignment) | Qt::AlignVCenter);
        if (role == Qt::DisplayRole && !def.displayFormat.isEmpty()) {
            const db::Value& valor = dataSet()->value(index.row(), campo);
            // Null values skip the mask and fall through to the source's own display.
            if (!valor.isNull()) return relatorio::FormatoRelatorio::comMascara(valor.toVariant(), def.displayFormat);
        }
    }
    return m_fonte->data(fonte, role);
}

QVariant ModeloGradePesquisa::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (!m_colunas.isEmpty()) return section < m_colunas.size() ? m_colunas[section].titulo : QString();
        if (section < m_titulos.size() && !m_titulos[section].isEmpty()) return m_titulos[section];
        return m_fonte->headerData(section, orientation, role);
    }
    // Row headers count from 1.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole) return section + 1;
    return {};
}

void ModeloGradePesquisa::sort(int column, Qt::SortOrder order)
{
    const int c = colunaFonte(column);
    // Columns with no source column are left unsorted.
    if (c >= 0) m_fonte->sort(c, order);
}
