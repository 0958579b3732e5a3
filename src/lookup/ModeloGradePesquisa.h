#pragma once

#include "db/ClientDataSet.h"
#include "db/DataSetModel.h"

#include <QAbstractProxyModel>
#include <QList>
#include <functional>

// The columns of a lookup grid over the dataset model: either every visible field, as
// the dataset model shows it, or the columns a window lists (field, title) in the
// window's order, whatever the order of the select list. A header click sorts through
// the dataset's index.
class ModeloGradePesquisa : public QAbstractProxyModel
{
    Q_OBJECT
public:
    struct Coluna
    {
        QString campo;
        QString titulo;
    };
    using EstiloLinha = std::function<QVariant(int linha, int papel)>;

    explicit ModeloGradePesquisa(db::ClientDataSet* dataSet = nullptr, QObject* parent = nullptr);

    db::DataSetModel* fonte() const { return m_fonte; }
    db::ClientDataSet* dataSet() const { return m_fonte->dataSet(); }
    void setDataSet(db::ClientDataSet* dataSet) { m_fonte->setDataSet(dataSet); }
    // Appends grid columns; without any, every visible field shows.
    void adicionarColuna(const Coluna& coluna);
    QList<Coluna> colunas() const { return m_colunas; }
    void definirTitulo(int coluna, const QString& titulo);
    void setEstiloLinha(EstiloLinha estilo) { m_estilo = std::move(estilo); }
    // The field position behind a column (-1 when the result lacks the field).
    int campoDaColuna(int coluna) const;
    QString nomeCampoDaColuna(int coluna) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    int colunaFonte(int coluna) const;

    db::DataSetModel* m_fonte;
    QList<Coluna> m_colunas;
    QList<QString> m_titulos; // titles set for the automatic columns
    EstiloLinha m_estilo;
};
