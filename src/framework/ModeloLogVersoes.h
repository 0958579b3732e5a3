#pragma once

#include "LogAtualizacao.h"
#include "db/ClientDataSet.h"
#include "db/DataSetModel.h"

#include <optional>

// The version log's rows for the grid: version, date and company over a client dataset,
// with the description filter, ordering by a column and the marking of versions newer than
// the running program (a row style of the dataset model).
class ModeloLogVersoes : public db::DataSetModel
{
    Q_OBJECT

public:
    enum Coluna
    {
        ColVersao,
        ColData,
        ColEmpresa,
        QtdeColunas
    };
    // True for a row whose version is newer than the running program's.
    static constexpr int PapelVersaoNova = Qt::UserRole + 1;

    explicit ModeloLogVersoes(QObject* parent = nullptr);
    ~ModeloLogVersoes() override;

    void setEntradas(const QList<LogAtualizacao::Entrada>& entradas);
    // Rows shown, in their current order.
    const LogAtualizacao::Entrada& Entrada(int linha) const;

    // "%" + text + "%" as a LIKE pattern over the description ("%" and "_" typed by the user
    // stay wildcards, quotes are just text); letter case is ignored. Empty shows every row.
    void setFiltro(const QString& texto);
    QString Filtro() const { return m_filtro; }
    // Ascending by the column, keeping the loaded order among equal values; -1 for that order.
    void OrdenarPor(int coluna);
    int ColunaOrdem() const { return m_coluna; }

    // Release number of the running program; none marks nothing.
    void setVersaoExecutavel(std::optional<int> versao);
    std::optional<int> VersaoExecutavel() const { return m_versaoExecutavel; }
    bool VersaoNova(int linha) const;

    db::ClientDataSet& cdsLog() { return m_cds; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    db::ClientDataSet m_cds;
    QList<LogAtualizacao::Entrada> m_entradas;
    QString m_filtro;
    int m_coluna = -1;
    std::optional<int> m_versaoExecutavel;
};
