#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <functional>
#include <vector>

namespace db {
class ClientDataSet;
}

// A grid's view of the sections or items of the NCM table: chosen columns of a client
// dataset, narrowed by a description filter (upper-case "contains", as the suite's
// "upper(DESC_TT) like '%...%'" filter does, with the typed text taken literally).
// Rows follow the dataset's order; the dataset is re-read whenever it is reopened.
class ModeloTabelaTIPI : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Coluna
    {
        QString campo;
        QString titulo;
    };

    ModeloTabelaTIPI(db::ClientDataSet* dataSet, QList<Coluna> colunas, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    QString Filtro() const { return m_filtro; }
    void setFiltro(const QString& filtro);
    static bool AtendeFiltro(const QString& descricao, const QString& filtro);

    // The value of a field on a row of the model; empty out of range.
    QString Valor(int linha, const QString& campo) const;
    // The dataset's position (recNo) of a row of the model.
    int RecNo(int linha) const;
    // The first row whose field begins with the text; -1 when none.
    int LocalizarPrefixo(const QString& campo, const QString& prefixo) const;
    int IndiceColuna(const QString& campo) const;

    // Editing mode: every cell in the editing colour, the rate column editable and white.
    void setModoEdicao(bool edicao);
    bool ModoEdicao() const { return m_edicao; }
    // Stores an edited rate: (code, new value as typed); throws to refuse it.
    std::function<void(const QString& codigo, const QString& valor)> AoAlterarAliquota;

private:
    void recarregar();

    QPointer<db::ClientDataSet> m_dataSet;
    QList<Coluna> m_colunas;
    QString m_filtro;
    std::vector<int> m_linhas; // dataset positions, 0-based
    bool m_edicao = false;
};
