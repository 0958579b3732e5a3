#include "ModeloGradePesquisa.h"

#include "db/ClientDataSet.h"

ModeloGradePesquisa::ModeloGradePesquisa(db::ClientDataSet* dataSet, QObject* parent) : QAbstractTableModel(parent)
{
    setDataSet(dataSet);
}

void ModeloGradePesquisa::setDataSet(db::ClientDataSet* dataSet)
{
    beginResetModel();
    if (m_dataSet) disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    if (m_dataSet) connect(m_dataSet, &db::ClientDataSet::dataReset, this, &ModeloGradePesquisa::recarregar);
    endResetModel();
}

void ModeloGradePesquisa::adicionarColuna(const Coluna& coluna)
{
    beginResetModel();
    m_colunas.append(coluna);
    endResetModel();
}

void ModeloGradePesquisa::definirTitulo(int coluna, const QString& titulo)
{
    if (coluna < 0) return;
    if (!m_colunas.isEmpty()) {
        if (coluna < m_colunas.size()) m_colunas[coluna].titulo = titulo;
    } else {
        while (m_titulos.size() <= coluna)
            m_titulos.append(QString());
        m_titulos[coluna] = titulo;
    }
    emit headerDataChanged(Qt::Horizontal, coluna, coluna);
}

void ModeloGradePesquisa::recarregar()
{
    beginResetModel();
    endResetModel();
}

int ModeloGradePesquisa::campoDaColuna(int coluna) const
{
    if (!m_dataSet || !m_dataSet->active()) return -1;
    if (m_colunas.isEmpty()) return coluna < m_dataSet->fieldCount() ? coluna : -1;
    if (coluna < 0 || coluna >= m_colunas.size()) return -1;
    return m_dataSet->fieldIndex(m_colunas[coluna].campo);
}

QString ModeloGradePesquisa::nomeCampoDaColuna(int coluna) const
{
    if (!m_colunas.isEmpty()) return coluna >= 0 && coluna < m_colunas.size() ? m_colunas[coluna].campo : QString();
    const int campo = campoDaColuna(coluna);
    return campo < 0 ? QString() : m_dataSet->fieldDefs()[campo].name;
}

int ModeloGradePesquisa::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_dataSet || !m_dataSet->active()) return 0;
    return m_dataSet->recordCount();
}

int ModeloGradePesquisa::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    if (!m_colunas.isEmpty()) return static_cast<int>(m_colunas.size());
    return m_dataSet && m_dataSet->active() ? m_dataSet->fieldCount() : 0;
}

QVariant ModeloGradePesquisa::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::DisplayRole) {
        const int campo = campoDaColuna(index.column());
        return campo < 0 ? QVariant() : QVariant(m_dataSet->value(index.row(), campo).asString());
    }
    if (m_estilo) return m_estilo(index.row(), role);
    return {};
}

QVariant ModeloGradePesquisa::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    if (!m_colunas.isEmpty()) return section < m_colunas.size() ? m_colunas[section].titulo : QString();
    if (section < m_titulos.size() && !m_titulos[section].isEmpty()) return m_titulos[section];
    return nomeCampoDaColuna(section);
}

void ModeloGradePesquisa::sort(int column, Qt::SortOrder order)
{
    const QString campo = nomeCampoDaColuna(column);
    if (campo.isEmpty() || !m_dataSet || !m_dataSet->active() || m_dataSet->fieldIndex(campo) < 0) return;
    beginResetModel();
    m_dataSet->setIndexFieldNames(campo, order == Qt::DescendingOrder ? campo : QString());
    endResetModel();
}
