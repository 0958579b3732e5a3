#pragma once

#include "db/ClientDataSet.h"
#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <functional>

namespace db {
class ClientDataSet;
}

// The rows of a client dataset for a lookup grid: either every field, titled by its name,
// or the columns a window lists (field, title), in the window's order. A header click
// sorts through the dataset's index.
class ModeloGradePesquisa : public QAbstractTableModel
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

    db::ClientDataSet* dataSet() const { return m_dataSet; }
    void setDataSet(db::ClientDataSet* dataSet);
    // Appends grid columns; without any, every field shows.
    void adicionarColuna(const Coluna& coluna);
    QList<Coluna> colunas() const { return m_colunas; }
    void definirTitulo(int coluna, const QString& titulo);
    void setEstiloLinha(EstiloLinha estilo) { m_estilo = std::move(estilo); }
    // The field position behind a column (-1 when the result lacks the field).
    int campoDaColuna(int coluna) const;
    QString nomeCampoDaColuna(int coluna) const;
    // Reads the dataset again (after it was opened, closed or sorted).
    void recarregar();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QPointer<db::ClientDataSet> m_dataSet;
    QList<Coluna> m_colunas;
    QList<QString> m_titulos; // titles set for the automatic columns
    EstiloLinha m_estilo;
};
