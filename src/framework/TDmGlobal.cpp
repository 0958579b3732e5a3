#include "TDmGlobal.h"

#include "RegistroChaves.h"

#include "core/TSistema.h"
#include "db/ClientDataSet.h"
#include "db/DatabaseError.h"
#include "db/Query.h"
#include "db/StoredProc.h"
#include "db/TWQClientDataSet.h"

#include <QLocale>
#include <QPointer>

namespace {

QPointer<TDmGlobal>& instancia()
{
    static QPointer<TDmGlobal> dm;
    return dm;
}

// Lengths of GRAVALOG's parameters; longer texts keep their first characters.
constexpr int kTamChave = 30;
constexpr int kTamArq = 25;
constexpr int kTamCampo = 30;
constexpr int kTamUsuario = 20;
constexpr int kTamValor = 100;

const QString kInserido = QStringLiteral("INSERIDO");
const QString kExcluido = QStringLiteral("EXCLUIDO");

const db::Value& valorCampo(const db::ClientDataSet& dataSet, const std::vector<db::Value>& linha,
                            const QString& campo)
{
    const int i = dataSet.fieldIndex(campo);
    if (i < 0 || static_cast<size_t>(i) >= linha.size())
        throw db::DatabaseError(
            QStringLiteral("%1: campo '%2' não encontrado").arg(dataSet.objectName(), campo));
    return linha[static_cast<size_t>(i)];
}

QString textoCampo(const db::ClientDataSet& dataSet, const std::vector<db::Value>& linha,
                   const QString& campo)
{
    return valorCampo(dataSet, linha, campo).asString();
}

// "Data: <date> - Valor: <amount>" of an accounting entry, the amount as #,###,##0.00.
QString resumoLancamento(const db::ClientDataSet& dataSet, const std::vector<db::Value>& linha)
{
    const double valor = valorCampo(dataSet, linha, QStringLiteral("VALOR_LA")).asFloat();
    return QStringLiteral("Data: ") + textoCampo(dataSet, linha, QStringLiteral("DATA_LA")) +
           QStringLiteral(" - Valor: ") + QLocale().toString(valor, 'f', 2);
}

QString resumoFichaCorte(const db::ClientDataSet& dataSet, const std::vector<db::Value>& linha)
{
    const db::Value& saida = valorCampo(dataSet, linha, QStringLiteral("DATA_SAIDA_FS"));
    const QString data =
        saida.isNull() ? QString() : saida.asDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    return QStringList{textoCampo(dataSet, linha, QStringLiteral("ID_FICHA_CORTE_FS")),
                       textoCampo(dataSet, linha, QStringLiteral("SETOR_FS")),
                       textoCampo(dataSet, linha, QStringLiteral("FUNCIONARIO_FS")), data}
        .join(QLatin1Char('|'));
}

} // namespace

TDmGlobal* DmGlobal()
{
    return instancia();
}

TDmGlobal::TDmGlobal(QObject* owner)
    : QObject(owner), m_stpGravarLog(new db::StoredProc(this)), m_sqlChavePrimaria(new db::Query(this)),
      m_cdsRelatorio(new db::TWQClientDataSet(this)), m_cdsRelatorioOrdenacoes(new db::TWQClientDataSet(this))
{
    setObjectName(QStringLiteral("DmGlobal"));
    m_stpGravarLog->setObjectName(QStringLiteral("stpGravarLog"));
    m_stpGravarLog->setProcedureName(QStringLiteral("GRAVALOG"));
    m_sqlChavePrimaria->setObjectName(QStringLiteral("sqlChavePrimaria"));
    m_sqlChavePrimaria->setSql(
        QStringList{QStringLiteral("select idx.RDB$FIELD_NAME NOME_CAMPO"),
                    QStringLiteral("from RDB$RELATION_CONSTRAINTS tc"),
                    QStringLiteral("join RDB$INDEX_SEGMENTS idx on (idx.RDB$INDEX_NAME = tc.RDB$INDEX_NAME)"),
                    QStringLiteral("where tc.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"),
                    QStringLiteral("and tc.RDB$RELATION_NAME = :NOME_TABELA"),
                    QStringLiteral("order by idx.RDB$FIELD_POSITION")});
    m_cdsRelatorio->setObjectName(QStringLiteral("cdsRelatorio"));
    m_cdsRelatorio->setSQL(QStringLiteral("select * from reports where UPPER(nomearquivo_rp) = UPPER(:arquivo) and "
                                          "UPPER(formulario_rp) = UPPER(:formulario)"));
    m_cdsRelatorioOrdenacoes->setObjectName(QStringLiteral("cdsRelatorioOrdenacoes"));
    m_cdsRelatorioOrdenacoes->setSQL(
        QStringLiteral("SELECT * FROM REPORTS_ORDENACAO RO WHERE RO.COD_REPORTS_RO = :REPORT"));
    instancia() = this;
    try {
        Sistema()->AtribuirConexaoModulo(this);
    } catch (const std::exception& e) {
        m_erroCriacao = QString::fromUtf8(e.what());
    }
}

TDmGlobal::~TDmGlobal() = default;

void TDmGlobal::garantirConexao()
{
    TSistema* sistema = Sistema();
    if (m_stpGravarLog->connection() != sistema->connPrincipal() ||
        m_sqlChavePrimaria->connection() != sistema->connPrincipal() ||
        m_cdsRelatorio->SQLConnection() != sistema->connPrincipal() ||
        m_cdsRelatorioOrdenacoes->SQLConnection() != sistema->connPrincipal())
        sistema->AtribuirConexaoModulo(this);
}

db::TWQClientDataSet* TDmGlobal::cdsRelatorio()
{
    garantirConexao();
    return m_cdsRelatorio;
}

db::TWQClientDataSet* TDmGlobal::cdsRelatorioOrdenacoes()
{
    garantirConexao();
    return m_cdsRelatorioOrdenacoes;
}

void TDmGlobal::GravarLog(const QString& chave, const QString& tabela, const QString& campo,
                          const QString& valorAnterior, const QString& valorAtual)
{
    garantirConexao();
    TSistema* sistema = Sistema();
    m_stpGravarLog->paramByName(QStringLiteral("CHAVE")).setAsString(chave.left(kTamChave));
    m_stpGravarLog->paramByName(QStringLiteral("ARQ")).setAsString(tabela.left(kTamArq));
    m_stpGravarLog->paramByName(QStringLiteral("CAMPO")).setAsString(campo.left(kTamCampo));
    m_stpGravarLog->paramByName(QStringLiteral("USUARIO"))
        .setAsString(sistema->UsuarioLogado().left(kTamUsuario));
    m_stpGravarLog->paramByName(QStringLiteral("DATA")).setAsDateTime(sistema->DataServidor());
    m_stpGravarLog->paramByName(QStringLiteral("VRANT")).setAsString(valorAnterior.left(kTamValor));
    m_stpGravarLog->paramByName(QStringLiteral("VRATU")).setAsString(valorAtual.left(kTamValor));
    m_stpGravarLog->execProc();
}

void TDmGlobal::ChavePrimaria(const QString& tabela, QStringList& lista)
{
    garantirConexao();
    db::Query& q = *m_sqlChavePrimaria;
    q.close();
    q.paramByName(QStringLiteral("NOME_TABELA")).setAsString(tabela);
    q.open();
    for (; !q.eof(); q.next())
        lista.append(q.fieldByName(QStringLiteral("NOME_CAMPO")).asString().trimmed());
    q.close();
}

void TDmGlobal::CamposChave(const db::ClientDataSet& dataSet, const QString& tabela, QStringList& lista)
{
    lista = RegistroChaves::Campos(tabela);
    if (!lista.isEmpty()) return;
    ChavePrimaria(tabela, lista);
    if (!lista.isEmpty()) return;
    QStringList indice = dataSet.indexFieldNames().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& nome : indice)
        nome = nome.trimmed();
    for (const db::FieldDef& campo : dataSet.fieldDefs())
        if (indice.contains(campo.name, Qt::CaseInsensitive)) lista.append(campo.name);
}

QString TDmGlobal::valorChave(const db::ClientDataSet& dataSet, const QStringList& campos,
                              const std::vector<db::Value>& linha) const
{
    QStringList valores;
    for (const QString& campo : campos)
        valores.append(textoCampo(dataSet, linha, campo));
    return valores.join(QLatin1Char('|'));
}

void TDmGlobal::compararCampos(const QString& tabela, const QString& chave, const db::ClientDataSet& dataSet,
                               const std::vector<db::Value>& anteriores, const std::vector<db::Value>& atuais)
{
    const QList<db::FieldDef>& campos = dataSet.fieldDefs();
    for (int i = 0; i < campos.size() && static_cast<size_t>(i) < anteriores.size(); ++i)
        m_camposLog.RegistrarAnterior(campos[i].name, anteriores[static_cast<size_t>(i)].asString());
    for (int i = 0; i < campos.size() && static_cast<size_t>(i) < atuais.size(); ++i)
        m_camposLog.RegistrarAtual(campos[i].name, atuais[static_cast<size_t>(i)].asString());
    const std::vector<TRegCamposLog> alterados = m_camposLog.Alterados();
    // Freed before writing, so a failing call leaves no stale entries for the next dataset.
    m_camposLog.Liberar();
    for (const TRegCamposLog& r : alterados)
        GravarLog(chave, tabela, r.Campo, r.ValorAnterior, r.ValorAtual);
}

void TDmGlobal::GravarLogAlteracoes(const QString& tabela, db::ClientDataSet& dataSet)
{
    std::vector<db::ChangeRecord> delta;
    try {
        if (!dataSet.active()) return;
        // A row still being edited is applied with the others, so it is logged with them.
        if (dataSet.state() != db::ClientDataSet::State::Browse) dataSet.post();
        delta = dataSet.changes();
    } catch (const db::DatabaseError&) {
        return;
    }
    if (delta.empty()) return;

    QStringList campos;
    CamposChave(dataSet, tabela, campos);
    const QString nome = tabela.toUpper();
    const bool embalagem = nome == QLatin1String("ITENSPV_EMBALAGEM");
    const bool lancamento = nome == QLatin1String("LANCTO");
    const bool fichaCorte = nome == QLatin1String("FICHA_CORTE_ATU_SETOR");

    for (const db::ChangeRecord& mudanca : delta) {
        const std::vector<db::Value>& linha =
            mudanca.kind == db::ChangeKind::Inserted ? mudanca.newValues : mudanca.oldValues;
        const QString chave = valorChave(dataSet, campos, linha);
        switch (mudanca.kind) {
        case db::ChangeKind::Deleted:
            if (embalagem)
                GravarLog(chave, tabela, kExcluido,
                          textoCampo(dataSet, linha, QStringLiteral("NUMERACAO_IT")),
                          textoCampo(dataSet, linha, QStringLiteral("QTPARES_IT")));
            else if (lancamento)
                GravarLog(chave, tabela, kExcluido, resumoLancamento(dataSet, linha), QString());
            else if (fichaCorte)
                GravarLog(chave, tabela, kExcluido, resumoFichaCorte(dataSet, linha), QString());
            else
                GravarLog(chave, tabela, kExcluido, kExcluido, kExcluido);
            break;
        case db::ChangeKind::Inserted:
            if (embalagem)
                GravarLog(chave, tabela, kInserido,
                          textoCampo(dataSet, linha, QStringLiteral("NUMERACAO_IT")),
                          textoCampo(dataSet, linha, QStringLiteral("QTPARES_IT")));
            else if (lancamento)
                GravarLog(chave, tabela, kInserido, resumoLancamento(dataSet, linha), QString());
            else if (!fichaCorte)
                GravarLog(chave, tabela, kInserido, kInserido, kInserido);
            break;
        case db::ChangeKind::Modified:
            // An accounting entry is found in the log by its entry code alone.
            compararCampos(tabela,
                           lancamento ? valorChave(dataSet, {QStringLiteral("CODLANCTO_LA")}, linha) : chave,
                           dataSet, mudanca.oldValues, mudanca.newValues);
            break;
        }
    }
}
