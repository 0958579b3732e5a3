#include "ModeloLogVersoes.h"

#include <QColor>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

ModeloLogVersoes::ModeloLogVersoes(QObject* parent) : QAbstractTableModel(parent) {}

void ModeloLogVersoes::setEntradas(const QList<LogAtualizacao::Entrada>& entradas)
{
    m_entradas = entradas;
    reconstruir();
}

const LogAtualizacao::Entrada& ModeloLogVersoes::Entrada(int linha) const
{
    if (linha < 0 || linha >= m_visiveis.size())
        throw std::out_of_range("ModeloLogVersoes: linha fora da lista");
    return m_entradas.at(m_visiveis.at(linha));
}

void ModeloLogVersoes::setFiltro(const QString& texto)
{
    m_filtro = texto;
    reconstruir();
}

void ModeloLogVersoes::OrdenarPor(int coluna)
{
    m_coluna = coluna;
    reconstruir();
}

void ModeloLogVersoes::setVersaoExecutavel(std::optional<int> versao)
{
    m_versaoExecutavel = versao;
    if (!m_visiveis.isEmpty()) emit dataChanged(index(0, 0), index(rowCount() - 1, QtdeColunas - 1));
}

bool ModeloLogVersoes::VersaoNova(int linha) const
{
    return m_versaoExecutavel && Entrada(linha).versao > *m_versaoExecutavel;
}

bool ModeloLogVersoes::passaFiltro(const LogAtualizacao::Entrada& e) const
{
    if (m_filtro.trimmed().isEmpty()) return true;
    QString padrao;
    for (const QChar c : QStringLiteral("%") + m_filtro + QStringLiteral("%")) {
        if (c == QLatin1Char('%'))
            padrao += QStringLiteral(".*");
        else if (c == QLatin1Char('_'))
            padrao += QLatin1Char('.');
        else
            padrao += QRegularExpression::escape(QString(c));
    }
    const QRegularExpression re(QRegularExpression::anchoredPattern(padrao),
                                QRegularExpression::CaseInsensitiveOption |
                                    QRegularExpression::DotMatchesEverythingOption);
    return re.match(e.descricao).hasMatch();
}

void ModeloLogVersoes::reconstruir()
{
    beginResetModel();
    m_visiveis.clear();
    for (int i = 0; i < m_entradas.size(); ++i)
        if (passaFiltro(m_entradas.at(i))) m_visiveis.append(i);
    const auto menor = [this](int a, int b) {
        const LogAtualizacao::Entrada& x = m_entradas.at(a);
        const LogAtualizacao::Entrada& y = m_entradas.at(b);
        switch (m_coluna) {
        case ColVersao:
            return x.versao < y.versao;
        case ColData:
            return x.data < y.data;
        case ColEmpresa:
            return x.empresa < y.empresa;
        default:
            return false;
        }
    };
    std::stable_sort(m_visiveis.begin(), m_visiveis.end(), menor);
    endResetModel();
}

int ModeloLogVersoes::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_visiveis.size());
}

int ModeloLogVersoes::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : QtdeColunas;
}

QVariant ModeloLogVersoes::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const LogAtualizacao::Entrada& e = Entrada(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case ColVersao:
            return e.versao;
        case ColData:
            return QLocale().toString(e.data.date(), QLocale::ShortFormat);
        case ColEmpresa:
            return e.empresa;
        }
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == ColVersao || index.column() == ColData)
            return QVariant::fromValue(Qt::AlignCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case PapelVersaoNova:
        return VersaoNova(index.row());
    }
    return {};
}

QVariant ModeloLogVersoes::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColVersao:
        return QStringLiteral("Versão");
    case ColData:
        return QStringLiteral("Data");
    case ColEmpresa:
        return QStringLiteral("Empresa");
    }
    return {};
}
