/*
 * Keeps the recipient rows of a table model sorted by their normalised address. A binary search
 * both detects duplicates and gives the insertion row. Each insert or removal is wrapped in the
 * model's begin/end calls, so an attached view updates just the affected row.
 */
#include "ListaDestinatarios.h"

#include <algorithm>

bool ListaDestinatarios::Adicionar(const QString& endereco, const QString& tipo)
{
    const QString e = endereco.trimmed().toLower();
    if (e.isEmpty()) return false;
    // lower_bound needs m_linhas sorted by endereco. That holds because every insert goes where it
    // points: with rows "a@x" and "c@x", a new "b@x" lands at row 1.
    const auto pos = std::lower_bound(m_linhas.begin(), m_linhas.end(), e,
                                      [](const Linha& l, const QString& v) { return l.endereco < v; });
    // An equal address already at that position means the address is listed, so nothing is added.
    if (pos != m_linhas.end() && pos->endereco == e) return false;
    const int linha = static_cast<int>(pos - m_linhas.begin());
    beginInsertRows({}, linha, linha);
    m_linhas.insert(linha, Linha{e, tipo});
    endInsertRows();
    return true;
}

void ListaDestinatarios::Remover(int linha)
{
    // An index outside the list, such as -1 for no selection, is ignored.
    if (linha < 0 || linha >= m_linhas.size()) return;
    beginRemoveRows({}, linha, linha);
    m_linhas.removeAt(linha);
    endRemoveRows();
}

QStringList ListaDestinatarios::Enderecos() const
{
    QStringList r;
    for (const Linha& l : m_linhas)
        r.append(l.endereco);
    return r;
}

int ListaDestinatarios::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_linhas.size());
}

int ListaDestinatarios::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Colunas;
}

QVariant ListaDestinatarios::data(const QModelIndex& index, int role) const
{
    // Only the display role has content; other roles and rows past the end give an empty QVariant.
    if (!index.isValid() || index.row() >= m_linhas.size() || role != Qt::DisplayRole) return {};
    const Linha& l = m_linhas.at(index.row());
    // Any column other than ColEndereco shows the type.
    return index.column() == ColEndereco ? l.endereco : l.tipo;
}

QVariant ListaDestinatarios::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section == ColEndereco ? QStringLiteral("Endereço") : QStringLiteral("Tipo");
}
