/*
 * Provides the shared data module: the GRAVALOG stored procedure that writes audit entries, a
 * query reading a table's primary-key fields from the RDB$ system tables, two report datasets and
 * the lookup-window registry. The constructor records the module as the instance DmGlobal returns
 * and asks the system object to attach its connection, keeping any error text instead of throwing.
 * Each accessor and logging call first runs garantirConexao, which reattaches the components
 * whenever any of them is off the main connection. GravarLogAlteracoes walks a dataset's pending
 * changes, works out each row's key through CamposChave, and writes entries for deleted rows, for
 * inserted rows, and for the fields m_camposLog reports as changed in modified rows.
 */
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

// A QPointer, so DmGlobal returns null once the module has been destroyed rather than a dangling
// pointer; a module built later replaces it.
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

// Written as the field name of row-level entries, and as both values when the table has no summary
// of its own.
const QString kInserido = QStringLiteral("INSERIDO");
const QString kExcluido = QStringLiteral("EXCLUIDO");

// Finds the field's index in the dataset's definitions and reads that position from a change row;
// a name the dataset lacks, or a row too short for the index, throws DatabaseError naming the
// dataset and field.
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
    // The amount is read as a number and formatted in the current locale with two decimals, so
    // 1234.5 gives "1,234.50" in an English locale.
    const double valor = valorCampo(dataSet, linha, QStringLiteral("VALOR_LA")).asFloat();
    return QStringLiteral("Data: ") + textoCampo(dataSet, linha, QStringLiteral("DATA_LA")) +
           QStringLiteral(" - Valor: ") + QLocale().toString(valor, 'f', 2);
}

QString resumoFichaCorte(const db::ClientDataSet& dataSet, const std::vector<db::Value>& linha)
{
    // A null exit date leaves the last part empty, so the summary keeps four parts, for example
    // "7|3|15|".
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
      m_cdsRelatorio(new db::TWQClientDataSet(this)), m_cdsRelatorioOrdenacoes(new db::TWQClientDataSet(this)),
      m_wqConfigPesquisa(new TWQConfigPesq(this))
{
    m_wqConfigPesquisa->setObjectName(QStringLiteral("wqConfigPesquisa"));
    // The registry object is named before RegistrarPesquisas fills it.
    RegistrarPesquisas();
    setObjectName(QStringLiteral("DmGlobal"));
    m_stpGravarLog->setObjectName(QStringLiteral("stpGravarLog"));
    m_stpGravarLog->setProcedureName(QStringLiteral("GRAVALOG"));
    m_sqlChavePrimaria->setObjectName(QStringLiteral("sqlChavePrimaria"));
    // Reads the fields of the table's PRIMARY KEY constraint through its index segments, in key
    // position order; ChavePrimaria trims each name it reads.
    m_sqlChavePrimaria->setSql(
        QStringList{QStringLiteral("select idx.RDB$FIELD_NAME NOME_CAMPO"),
                    QStringLiteral("from RDB$RELATION_CONSTRAINTS tc"),
                    QStringLiteral("join RDB$INDEX_SEGMENTS idx on (idx.RDB$INDEX_NAME = tc.RDB$INDEX_NAME)"),
                    QStringLiteral("where tc.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"),
                    QStringLiteral("and tc.RDB$RELATION_NAME = :NOME_TABELA"),
                    QStringLiteral("order by idx.RDB$FIELD_POSITION")});
    m_cdsRelatorio->setObjectName(QStringLiteral("cdsRelatorio"));
    // File and form names are matched regardless of letter case.
    m_cdsRelatorio->setSQL(QStringLiteral("select * from reports where UPPER(nomearquivo_rp) = UPPER(:arquivo) and "
                                          "UPPER(formulario_rp) = UPPER(:formulario)"));
    m_cdsRelatorioOrdenacoes->setObjectName(QStringLiteral("cdsRelatorioOrdenacoes"));
    m_cdsRelatorioOrdenacoes->setSQL(
        QStringLiteral("SELECT * FROM REPORTS_ORDENACAO RO WHERE RO.COD_REPORTS_RO = :REPORT"));
    // Set before the connection is attached, so DmGlobal already returns this module while
    // AtribuirConexaoModulo runs.
    instancia() = this;
    // A failure to attach is kept in m_erroCriacao instead of being thrown, so the module is still
    // built; only std::exception and types derived from it are caught.
    try {
        Sistema()->AtribuirConexaoModulo(this);
    } catch (const std::exception& e) {
        m_erroCriacao = QString::fromUtf8(e.what());
    }
}

// Every component has this module as its Qt parent and is deleted with it.
TDmGlobal::~TDmGlobal() = default;

// Each row names the lookup kind, the window class to create, its grid and the key field. Several
// kinds share TfrmFind with dbgProcura, and the representative kinds share COD_RE.
void TDmGlobal::RegistrarPesquisas()
{
    struct Linha
    {
        TWQTabelaPesquisa tabela;
        const char* classe;
        const char* grid;
        const char* chave;
    };
    // Window classes are named here and created by name by the lookup layer, which sits
    // above this module.
    static const Linha linhas[] = {
        {tpAcaoManut, "TfrmFind", "dbgProcura", "ID_MP"},
        {tpAcerto, "TfrmAcertoComissaoPesq", "dbgAcerto", "ID_AC"},
        {tpAgenciaBancaria, "TfrmPesquisaAgenciaBancaria", "dbgPesquisa", "ID_AB"},
        {tpCfop, "TfrmFind", "dbgProcura", "CFOP_CF"},
        {tpContas, "TfrmFind", "dbgProcura", "COD_CO"},
        {tpCidades, "TfrmFind", "dbgProcura", "NOME_CI"},
        {tpContaContabil, "TfrmFind", "dbgProcura", "COD_CC"},
        {tpCondicaoPagamento, "TfrmPrazoPagtoPesq", "dbgPrazoPagto", "COD_PP"},
        {tpCliente, "TfrmFindCliente", "dbgProcura", "COD_CL"},
        {tpFacas, "TfrmFind", "dbgProcura", "COD_FC"},
        {tpFormas, "TfrmFind", "dbgProcura", "DESC_TA"},
        {tpFornecedor, "TfrmPesqFornec", "dbgConsulta", "CODIGO"},
        {tpGerente, "TfrmPesquisaRepresentante", "dbgConsulta", "COD_RE"},
        {tpIdentificador, "TfrmFind", "dbgProcura", "IDENTIFICADOR_CL"},
        {tpMateriaPrima, "TfrmFindMP", "dbgProcura", "COD_MP"},
        {tpLote, "TfrmFind", "dbgProcura", "LOTE_PO"},
        {tpOcorrBanco, "TfrmFind", "dbgProcura", "COD_OC"},
        {tpPadronizacao, "TfrmPadronizPesq", "dbgPad", "CODIGO_PA"},
        {tpPedVenda, "TfrmConsPedVenda", "dbgPed", "NUM_PV"},
        {tpPreposto, "TfrmPesquisaRepresentante", "dbgConsulta", "COD_RE"},
        {tpProduto, "TfrmFindProd", "dbgProcura", "COD_PR"},
        {tpRepresentante, "TfrmPesquisaRepresentante", "dbgConsulta", "COD_RE"},
        {tpSetor, "TfrmFind", "dbgProcura", "COD_SE"},
        {tpTabelas, "TfrmPesquisa", "dbgPesq", "COD_TA"},
        {tpTerceirizado, "TfrmFindBanca", "dbgProcura", "COD_BA"},
        {tpTabelaPreco, "TfrmTabPrecosPesq", "dbgTabPrecos", "COD_TP"},
        {tpTransportadora, "TfrmPesqFornec", "dbgConsulta", "CODIGO"},
        {tpUF, "TfrmFind", "dbgProcura", "UF_UF"},
        {tpUsuario, "TfrmFind", "dbgProcura", "NOME_US"},
        {tpProdCli, "TfrmFindProd", "dbgProcura", "PRODCLI_PR"},
        {tpFornecedorSinc, "TfrmAltFornec", "dbgSincFornec", "FORNECEDOR_SF"},
        {tpTipoDoctoFiscal, "TfrmFind", "dbgProcura", "COD_TD"},
        {tpTipoTituloCred, "TfrmFind", "dbgProcura", "COD_TP"},
        {tpFilial, "TfrmFind", "dbgProcura", "COD_FI"},
        {tpPedVendaBloqueio, "TfrmFind", "dbgProcura", "COD_PB"},
        {tpPedCompra, "TfrmFindPedCompra", "dbgProcura", "NUM_PC"},
        {tpNCM, "TfrmCadTabelaTIPI", "dbgTabTipi", "CODIGO_TT"},
        {tpRepresPrepGerente, "TfrmPesquisaRepresentante", "dbgConsulta", "COD_RE"},
        {tpIdentifAtivo, "TfrmFind", "dbgProcura", "COD_IDENTIF_MA"},
        {tpIPCRegiao, "TfrmFind", "dbgProcura", "ID_RE"},
        {tpIPCMicroregiao, "TfrmFind", "dbgProcura", "ID_MI"},
        {tpIPCMesoregiao, "TfrmFind", "dbgProcura", "ID_ME"},
        {tpCodAjusteC197, "TfrmFind", "dbgProcura", "COD_AJ"},
        {tpPictograma, "TfrmFind", "dbgProcura", "ID_PI"},
        {tpMotoristas, "TfrmFind", "dbgProcura", "ID_MT"},
        {tpMunicipioIBGE, "TfrmConMunicipiosIBGE", "dbgMunicipios", "CODIGO_MU"},
        {tpPais, "TfrmFind", "dbgProcura", "COD_PA"},
        {tpOrigemPed, "TfrmFind", "dbgProcura", "COD_OR"},
        {tpAtivEconContPrev, "TfrmFind", "dbgProcura", "CODIGO_AE"},
        {tpIntegracao, "TfrmFind", "dbgProcura", "ID_IN"},
        {tpEquipamentoProducao, "TfrmFind", "dbgProcura", "ID_EP"},
        {tpParametroFaturLote, "TfrmFind", "dbgProcura", "ID_LP"},
        {tpFilialSerieFat, "TfrmFind", "dbgProcura", "ID_FF"},
        {tpDefeitos, "TfrmFind", "dbgProcura", "COD_DE"},
        {tpFornecTransp, "TfrmPesqFornec", "dbgConsulta", "CODIGO"},
        {tpContaContabAnalitica, "TfrmFind", "dbgProcura", "COD_CC"},
        {tpPerfilIntegrador, "TfrmFind", "dbgProcura", "ID_PI"},
        {tpCarteira, "TfrmFind", "dbgProcura", "CODIGO_CA"},
        {tpFuncionarios, "TfrmFind", "dbgProcura", "CODIGO_FU"},
    };
    // Entries are added in the order the table lists them.
    for (const Linha& l : linhas)
        m_wqConfigPesquisa->Adicionar(l.tabela, QString::fromLatin1(l.classe), QString::fromLatin1(l.grid),
                                      QString::fromLatin1(l.chave));
}

void TDmGlobal::garantirConexao()
{
    TSistema* sistema = Sistema();
    // If even one component is on a different connection than the main one, all of them are
    // reattached together.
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
    // Cutting each text with left() keeps the call from failing on long keys or values. The user
    // and the date are taken from the system object on every call, not from the caller.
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
    // The query is closed first so the new parameter is used even if an earlier call left it open;
    // names are appended, so entries already in the caller's list stay.
    q.close();
    q.paramByName(QStringLiteral("NOME_TABELA")).setAsString(tabela);
    q.open();
    for (; !q.eof(); q.next())
        lista.append(q.fieldByName(QStringLiteral("NOME_CAMPO")).asString().trimmed());
    q.close();
}

void TDmGlobal::CamposChave(const db::ClientDataSet& dataSet, const QString& tabela, QStringList& lista)
{
    // Three sources are tried in order: the registry, the database's primary key, then the
    // dataset's own index fields. The first that yields any field is used.
    lista = RegistroChaves::Campos(tabela);
    if (!lista.isEmpty()) return;
    ChavePrimaria(tabela, lista);
    if (!lista.isEmpty()) return;
    // Index names are split at ';' and trimmed, then fields are added in dataset order with the
    // dataset's spelling. An index "cod_pr; seq" over fields SEQ, COD_PR gives SEQ, COD_PR.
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
    // Key values are joined by '|', so a two-field key with 10 and 3 gives "10|3"; an empty field
    // list gives an empty key.
    return valores.join(QLatin1Char('|'));
}

void TDmGlobal::compararCampos(const QString& tabela, const QString& chave, const db::ClientDataSet& dataSet,
                               const std::vector<db::Value>& anteriores, const std::vector<db::Value>& atuais)
{
    const QList<db::FieldDef>& campos = dataSet.fieldDefs();
    // Values are paired with field definitions by position, stopping at whichever is shorter, so
    // extra values or fields are ignored.
    for (int i = 0; i < campos.size() && static_cast<size_t>(i) < anteriores.size(); ++i)
        m_camposLog.RegistrarAnterior(campos[i].name, anteriores[static_cast<size_t>(i)].asString());
    for (int i = 0; i < campos.size() && static_cast<size_t>(i) < atuais.size(); ++i)
        m_camposLog.RegistrarAtual(campos[i].name, atuais[static_cast<size_t>(i)].asString());
    // The changed fields are copied out before Liberar, so the writes below do not depend on what
    // it frees.
    const std::vector<TRegCamposLog> alterados = m_camposLog.Alterados();
    // Freed before writing, so a failing call leaves no stale entries for the next dataset.
    m_camposLog.Liberar();
    for (const TRegCamposLog& r : alterados)
        GravarLog(chave, tabela, r.Campo, r.ValorAnterior, r.ValorAtual);
}

void TDmGlobal::GravarLogAlteracoes(const QString& tabela, db::ClientDataSet& dataSet)
{
    // Posting the edit and reading the changes are guarded: a DatabaseError here ends the call
    // without logging, and an inactive dataset logs nothing.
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
    // Three tables get their own entries; the name is compared in upper case, so "lancto" counts
    // as LANCTO.
    const bool embalagem = nome == QLatin1String("ITENSPV_EMBALAGEM");
    const bool lancamento = nome == QLatin1String("LANCTO");
    const bool fichaCorte = nome == QLatin1String("FICHA_CORTE_ATU_SETOR");

    for (const db::ChangeRecord& mudanca : delta) {
        // An inserted row is keyed by its new values, and deleted and modified rows by their old
        // ones, so a modified row is logged under its key as it was before the edit.
        const std::vector<db::Value>& linha =
            mudanca.kind == db::ChangeKind::Inserted ? mudanca.newValues : mudanca.oldValues;
        const QString chave = valorChave(dataSet, campos, linha);
        switch (mudanca.kind) {
        case db::ChangeKind::Deleted:
            // ITENSPV_EMBALAGEM logs its numbering and pair count as the two values; LANCTO and
            // FICHA_CORTE_ATU_SETOR log a summary as the previous value and an empty current
            // value.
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
            // Inserted FICHA_CORTE_ATU_SETOR rows write no entry at all.
            if (embalagem)
                GravarLog(chave, tabela, kInserido,
                          textoCampo(dataSet, linha, QStringLiteral("NUMERACAO_IT")),
                          textoCampo(dataSet, linha, QStringLiteral("QTPARES_IT")));
            else if (lancamento)
                GravarLog(chave, tabela, kInserido, resumoLancamento(dataSet, linha), QString());
            else if (!fichaCorte)
                GravarLog(chave, tabela, kInserido, kInserido, kInserido);
            break;
        // Any other table is keyed by the fields CamposChave found, and each changed field gets
        // its own entry.
        case db::ChangeKind::Modified:
            // An accounting entry is found in the log by its entry code alone.
            compararCampos(tabela,
                           lancamento ? valorChave(dataSet, {QStringLiteral("CODLANCTO_LA")}, linha) : chave,
                           dataSet, mudanca.oldValues, mudanca.newValues);
            break;
        }
    }
}
