#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

// The recipients of the e-mail window, kept in address order: ENDERECO (lower case, unique)
// and TIPO ("Cliente", "Fornecedor", "Representante" or "Manual"), shown by its grid.
class ListaDestinatarios : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Coluna
    {
        ColEndereco,
        ColTipo,
        Colunas
    };

    using QAbstractTableModel::QAbstractTableModel;

    // False when the address is empty or already listed (in any case).
    bool Adicionar(const QString& endereco, const QString& tipo);
    void Remover(int linha);
    QStringList Enderecos() const;
    QString Tipo(int linha) const { return m_linhas.at(linha).tipo; }
    int Quantidade() const { return static_cast<int>(m_linhas.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Linha
    {
        QString endereco;
        QString tipo;
    };
    QList<Linha> m_linhas;
};
