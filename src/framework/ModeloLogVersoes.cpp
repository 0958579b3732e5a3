/*
 * Shows the loaded log entries through a read-only client dataset. setEntradas copies the entries
 * into m_entradas and writes one dataset row per entry, whose hidden POSICAO field keeps that
 * entry's index in the list. Filtering and ordering act only on the dataset, so every lookup from
 * a shown row goes back to its entry through POSICAO. The row style and PapelVersaoNova both rely
 * on VersaoNova, which compares an entry's version with the release number given to
 * setVersaoExecutavel.
 */
#include "ModeloLogVersoes.h"

#include "DelegadoLogVersoes.h"
#include "db/FilterExpression.h"

#include <QColor>
#include <QLocale>
#include <stdexcept>

namespace {

// Field indexes in the order camposLog defines the fields; Entrada reads POSICAO by this index, so
// the two lists must stay in step.
enum Campo
{
    CampoVersao,
    CampoData,
    CampoEmpresa,
    CampoDescricao,
    CampoPosicao // the entry's place in the loaded list
};

QList<db::FieldDef> camposLog()
{
    // Fields are visible unless told otherwise; the description and the position are created
    // hidden.
    const auto campo = [](const char* nome, db::FieldType tipo, const char* titulo, bool visivel = true) {
        db::FieldDef f;
        f.name = QString::fromLatin1(nome);
        f.type = tipo;
        f.displayLabel = QString::fromUtf8(titulo);
        f.visible = visivel;
        return f;
    };
    return {campo("VERSAO", db::FieldType::Integer, "Versão"), campo("DATA", db::FieldType::DateTime, "Data"),
            campo("EMPRESA", db::FieldType::String, "Empresa"),
            campo("DESCRICAO", db::FieldType::Memo, "Descrição", false),
            campo("POSICAO", db::FieldType::Integer, "", false)};
}

} // namespace

ModeloLogVersoes::ModeloLogVersoes(QObject* parent) : db::DataSetModel(nullptr, parent)
{
    m_cds.setObjectName(QStringLiteral("cdsLog"));
    m_cds.createDataSet(camposLog());
    setDataSet(&m_cds);
    setReadOnly(true);
    // Rows newer than the running program get the new-version background and black text; other
    // rows and roles get no style value.
    setRowStyle([this](int linha, int papel) -> QVariant {
        if (!VersaoNova(linha))
            return {};
        if (papel == Qt::BackgroundRole)
            return DelegadoLogVersoes::CorFundoNova();
        if (papel == Qt::ForegroundRole)
            return QColor(Qt::black);
        return {};
    });
}

// The dataset is a member: the model lets go of it before it goes.
ModeloLogVersoes::~ModeloLogVersoes()
{
    setDataSet(nullptr);
}

void ModeloLogVersoes::setEntradas(const QList<LogAtualizacao::Entrada>& entradas)
{
    m_entradas = entradas;
    std::vector<std::vector<db::Value>> linhas;
    linhas.reserve(static_cast<size_t>(entradas.size()));
    for (qsizetype i = 0; i < entradas.size(); ++i) {
        const LogAtualizacao::Entrada& e = entradas[i];
        // An invalid date is stored as a null value rather than an invalid date-time.
        linhas.push_back({db::Value(e.versao), e.data.isValid() ? db::Value(e.data) : db::Value(), db::Value(e.empresa),
                          db::Value(e.descricao), db::Value(static_cast<int>(i))});
    }
    // The field definitions and the rows are replaced together on each load.
    m_cds.setData(camposLog(), std::move(linhas));
}

const LogAtualizacao::Entrada& ModeloLogVersoes::Entrada(int linha) const
{
    if (linha < 0 || linha >= rowCount())
        throw std::out_of_range("ModeloLogVersoes: linha fora da lista");
    // The row's POSICAO value indexes m_entradas, so the right entry is returned under any filter
    // or order; a row outside the shown range throws out_of_range.
    return m_entradas.at(m_cds.value(linha, CampoPosicao).asInteger());
}

void ModeloLogVersoes::setFiltro(const QString& texto)
{
    m_filtro = texto;
    // A blank or whitespace-only text turns filtering off, but a non-blank text is matched as
    // typed, with its spaces.
    if (texto.trimmed().isEmpty()) {
        m_cds.setFiltered(false);
        return;
    }
    m_cds.setFilter(db::FilterExpression::containsFilter(QStringLiteral("DESCRICAO"), texto));
    m_cds.setFiltered(true);
}

void ModeloLogVersoes::OrdenarPor(int coluna)
{
    m_coluna = coluna;
    // A column without a field gives -1, and the index name is then empty.
    const int campo = fieldOfColumn(coluna);
    // The rows are kept in loaded order and the sort is stable: equal values keep that order.
    m_cds.setIndexFieldNames(campo < 0 ? QString() : m_cds.fieldDefs()[campo].name);
}

void ModeloLogVersoes::setVersaoExecutavel(std::optional<int> versao)
{
    m_versaoExecutavel = versao;
    // The marking can change on every row, so the whole range of cells is reported as changed; an
    // empty model reports nothing.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, QtdeColunas - 1));
}

bool ModeloLogVersoes::VersaoNova(int linha) const
{
    return m_versaoExecutavel && Entrada(linha).versao > *m_versaoExecutavel;
}

QVariant ModeloLogVersoes::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    switch (role) {
    case Qt::DisplayRole:
        // The date column shows only the date part, in the locale's short format, instead of the
        // dataset's date-time text.
        if (index.column() == ColData)
            return QLocale().toString(Entrada(index.row()).data.date(), QLocale::ShortFormat);
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == ColVersao || index.column() == ColData)
            return QVariant::fromValue(Qt::AlignCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case PapelVersaoNova:
        return VersaoNova(index.row());
    }
    return db::DataSetModel::data(index, role);
}
