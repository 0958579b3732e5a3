#include "ListaBipagens.h"

#include <QBrush>
#include <QColor>

namespace {

const QColor kVerde(0, 128, 0);
const QColor kVermelho(Qt::red);
const QColor kFundoRecusa(255, 228, 228);

QString codigoEDescricao(const QString& codigo, const QString& descricao)
{
    return codigo + QStringLiteral(" - ") + descricao;
}

} // namespace

ListaBipagens::ListaBipagens(QObject* parent) : QAbstractTableModel(parent) {}

void ListaBipagens::Adicionar(const QString& codigo, const ResultadoBipagem& resultado)
{
    adicionar({relogio(), codigo, resultado.caixa, resultado.mensagem, resultado.sucesso()});
}

void ListaBipagens::AdicionarErro(const QString& codigo, const std::optional<CaixaUnitaria>& caixa,
                                  const QString& erro)
{
    adicionar({relogio(), codigo, caixa, erro, false});
}

void ListaBipagens::adicionar(Bipagem b)
{
    // One row out at the bottom and one in at the top: the view moves its rows instead of
    // rebuilding the table, so a scan costs the same with the list full or empty.
    if (m_linhas.size() >= static_cast<size_t>(kMaximo)) {
        beginRemoveRows(QModelIndex(), kMaximo - 1, kMaximo - 1);
        m_linhas.pop_back();
        endRemoveRows();
    }
    beginInsertRows(QModelIndex(), 0, 0);
    m_linhas.push_front(std::move(b));
    endInsertRows();
}

int ListaBipagens::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_linhas.size());
}

int ListaBipagens::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : NumColunas;
}

QString ListaBipagens::texto(const Bipagem& b, int coluna) const
{
    switch (coluna) {
    case Hora:
        return b.hora.toString(QStringLiteral("HH:mm:ss"));
    case Codigo:
        return b.codigo;
    case Resposta:
        return b.resposta;
    default:
        break;
    }
    if (!b.caixa)
        return {};
    switch (coluna) {
    case Produto:
        return codigoEDescricao(b.caixa->produto, b.caixa->descricaoProduto);
    case Padronizacao:
        return codigoEDescricao(b.caixa->padronizacao, b.caixa->descricaoPadronizacao);
    case Marca:
        return b.caixa->marca;
    case Tamanho:
        return b.caixa->tamanho;
    default:
        return {};
    }
}

QVariant ListaBipagens::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Bipagem& b = m_linhas[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return texto(b, index.column());
    case Qt::ToolTipRole:
        return index.column() == Resposta ? QVariant(b.resposta) : QVariant();
    case Qt::ForegroundRole:
        return QBrush(b.lancada ? kVerde : kVermelho);
    case Qt::BackgroundRole:
        return b.lancada ? QVariant() : QVariant(QBrush(kFundoRecusa));
    default:
        return {};
    }
}

QVariant ListaBipagens::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Hora:
        return QStringLiteral("Hora");
    case Codigo:
        return QStringLiteral("Código");
    case Produto:
        return QStringLiteral("Produto");
    case Padronizacao:
        return QStringLiteral("Padronização");
    case Marca:
        return QStringLiteral("Marca");
    case Tamanho:
        return QStringLiteral("Tamanho");
    case Resposta:
        return QStringLiteral("Resposta");
    default:
        return {};
    }
}
