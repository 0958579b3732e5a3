#include "LancamentoCaixaUnitaria.h"

#include "core/FechamentoMovimento.h"
#include "core/IniFile.h"
#include "core/TRotProc.h"
#include "core/TSistema.h"
#include "db/Connection.h"
#include "db/DatabaseError.h"
#include "platform/PlatformInfo.h"

#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

namespace {

const QString kGrade = QStringLiteral("**");
const QString kMarcaPadrao = QStringLiteral("01");
const QString kSemEstoque = QStringLiteral("Produto sem estoque suficiente");
// The stock of finished products, the only sector this program posts to.
const QString kSetorEstoque = QStringLiteral("EP");

// Rolls the posting's transaction back unless it was committed.
class TransacaoLancamento
{
public:
    TransacaoLancamento(db::Connection* conexao, const db::TransactionDesc& desc) : m_conexao(conexao), m_desc(desc)
    {
        m_conexao->startTransaction(m_desc);
    }
    ~TransacaoLancamento()
    {
        if (m_ativa) {
            try {
                m_conexao->rollback(m_desc);
            } catch (const db::DatabaseError&) {
                // The original error is the one worth showing.
            }
        }
    }
    void commit()
    {
        m_conexao->commit(m_desc);
        m_ativa = false;
    }

private:
    db::Connection* m_conexao;
    db::TransactionDesc m_desc;
    bool m_ativa = true;
};

// The boxes this process is posting right now. On a database file the process holds
// alone, this is the box lock: two postings of one box meet here instead of on the box
// row, which the database would have to write.
class CaixasEmLancamento
{
public:
    static CaixasEmLancamento& instancia()
    {
        static CaixasEmLancamento caixas;
        return caixas;
    }
    // False when another posting of the box still holds it after the wait (0: no limit).
    bool reservar(qint64 caixa, int segundos)
    {
        std::unique_lock<std::mutex> trava(m_mutex);
        const auto livre = [&] { return m_caixas.count(caixa) == 0; };
        if (segundos <= 0)
            m_livre.wait(trava, livre);
        else if (!m_livre.wait_for(trava, std::chrono::seconds(segundos), livre))
            return false;
        m_caixas.insert(caixa);
        return true;
    }
    void liberar(qint64 caixa)
    {
        {
            std::lock_guard<std::mutex> trava(m_mutex);
            m_caixas.erase(caixa);
        }
        m_livre.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_livre;
    std::set<qint64> m_caixas;
};

// Holds a box of CaixasEmLancamento until the posting's transaction has ended.
class ReservaCaixa
{
public:
    ReservaCaixa() = default;
    ReservaCaixa(const ReservaCaixa&) = delete;
    ReservaCaixa& operator=(const ReservaCaixa&) = delete;
    ~ReservaCaixa()
    {
        if (m_caixa)
            CaixasEmLancamento::instancia().liberar(*m_caixa);
    }
    bool reservar(qint64 caixa, int segundos)
    {
        if (!CaixasEmLancamento::instancia().reservar(caixa, segundos))
            return false;
        m_caixa = caixa;
        return true;
    }

private:
    std::optional<qint64> m_caixa;
};

// Another station holds the box, its stock row or its entry row past the wait: the scan is
// refused as busy. The server reports a row wait that timed out as an update conflict or a
// deadlock; a balance row another transaction is still creating, as a duplicate of its key.
bool linhaOcupada(const db::DatabaseError& e)
{
    return e.isLockTimeout() || e.isLockConflict() || e.message().contains(QLatin1String("IDX_PROD_ESTOQUE_CHAVE"));
}

// The box as the scan's statement and the box lookup both return it.
CaixaUnitaria lerCaixa(const db::Query& q)
{
    const auto texto = [&q](const char* nome) { return q.fieldByName(QString::fromLatin1(nome)).asString(); };
    CaixaUnitaria caixa;
    caixa.produto = texto("PROD_CX");
    caixa.descricaoProduto = texto("DESC_PR");
    caixa.padronizacao = texto("PADRON_CX");
    caixa.descricaoPadronizacao = texto("DESC_PP");
    caixa.tamanho = texto("TAM_CX");
    caixa.marca = texto("MARCA_CX");
    return caixa;
}

db::Query* novaConsulta(QObject* dono, const char* nome, const QStringList& sql)
{
    auto* q = new db::Query(dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->setSql(sql);
    return q;
}

} // namespace

LancamentoCaixaUnitaria::LancamentoCaixaUnitaria(SentidoLancamento sentido, QObject* parent)
    : QObject(parent), m_sentido(sentido)
{
    setObjectName(QStringLiteral("LancamentoCaixaUnitaria"));
    sqlCod = novaConsulta(this, "sqlCod", {});
    // The box alone, read after a scan failed with an error, so the screen still shows
    // which box it was; prepared on that first use.
    sqlCodBloco = novaConsulta(this, "sqlCodBloco", {});
    sqlCodBloco->setParamCheck(false);
    // Built by Preparar, once the connection tells whether the box row is to be locked.
    // The block's own variables carry colons; its inputs are positional. It returns one
    // row, which comes back with the call itself (execSql) rather than through a cursor.
    sqlBipagem = novaConsulta(this, "sqlBipagem", {});
    sqlBipagem->setParamCheck(false);

    sqlMovEst = novaConsulta(this, "sqlMovEst",
                             {QStringLiteral("select * from PROD_ESTOQUE_MOV"), QStringLiteral("where CODIGO_MV=0")});
    dspMovEst = new db::DataSetProvider(this);
    dspMovEst->setObjectName(QStringLiteral("dspMovEst"));
    dspMovEst->setDataSet(sqlMovEst);
    cdsMovEst = new db::ClientDataSet(this);
    cdsMovEst->setObjectName(QStringLiteral("cdsMovEst"));
    cdsMovEst->setProvider(dspMovEst);

    // The oldest entry that still has pairs pending, locked for this transaction: taking
    // whatever row the server returns first could drive a consumed entry below zero.
    sqlMovEstDoc = novaConsulta(this, "sqlMovEstDoc",
                                {QStringLiteral("select first 1 skip 0 *"), QStringLiteral("from PROD_ESTOQUE_MOV P"),
                                 QStringLiteral("where P.PROD_MV = :PROD and"),
                                 QStringLiteral("      P.PADRON_MV = :PADRON and"),
                                 QStringLiteral("      P.FILIAL_MV = :FILIAL and"),
                                 QStringLiteral("      P.NUMERACAO_MV = :NUMERACAO and"),
                                 QStringLiteral("      P.GRADE_MV = '**' and"),
                                 QStringLiteral("      P.MARCA_MV = :MARCA and"),
                                 QStringLiteral("      P.ENTSAI_MV = 'E' and"),
                                 QStringLiteral("      P.QTPEND_MV > 0"),
                                 QStringLiteral("order by P.CODIGO_MV"),
                                 QStringLiteral("with lock")});
    dspMovEstDoc = new db::DataSetProvider(this);
    dspMovEstDoc->setObjectName(QStringLiteral("dspMovEstDoc"));
    dspMovEstDoc->setDataSet(sqlMovEstDoc);
    cdsMovEstDoc = new db::ClientDataSet(this);
    cdsMovEstDoc->setObjectName(QStringLiteral("cdsMovEstDoc"));
    cdsMovEstDoc->setProvider(dspMovEstDoc);

    cdsMarcas = new db::ClientDataSet(this);
    cdsMarcas->setObjectName(QStringLiteral("cdsMarcas"));
}

LancamentoCaixaUnitaria::~LancamentoCaixaUnitaria() = default;

const QString LancamentoCaixaUnitaria::kMensagemBloqueio =
    QStringLiteral("Caixa ou estoque em uso por outra estação. Bipe novamente.");

QString LancamentoCaixaUnitaria::mensagemJaLancada() const
{
    return m_sentido == SentidoLancamento::Saida ? QStringLiteral("Código já baixado no estoque")
                                                 : QStringLiteral("Código já inserido no estoque");
}

QString LancamentoCaixaUnitaria::mensagemSucesso() const
{
    return m_sentido == SentidoLancamento::Saida ? QStringLiteral("Saída estoque realizada com sucesso")
                                                 : QStringLiteral("Entrada estoque realizada com sucesso");
}

void LancamentoCaixaUnitaria::CarregarParametros()
{
    TSistema* s = Sistema();
    Filial = s->LerParametroInteiro(QStringLiteral("GAVINET"), QStringLiteral("FILIAL_ESTOQUE"));
    AlertaSonoro = s->LerParametro(QStringLiteral("GAVINET"), QStringLiteral("ALERTA_SONORO")) == QLatin1String("S");
    ProdEstoqueMov =
        s->LerParametro(QStringLiteral("PROD_ESTOQUE"), QStringLiteral("PROD_ESTOQUE_MOV")) == QLatin1String("S");
    TipoMovimento = s->LerParametro(QStringLiteral("GAVINET"), QStringLiteral("TIPO_MOVIMENTO"));
    PermitirNegativo = s->LerParametro(QStringLiteral("PROD_ESTOQUE"), QStringLiteral("PERMITIR_BAIXAR_EST_NEGATIVO")) ==
                       QLatin1String("S");
}

void LancamentoCaixaUnitaria::CarregarParametros(db::Connection& conexao)
{
    db::Query q;
    q.setConnection(&conexao);
    q.setSql(QStringLiteral("select GRUPO_PA, PARAM_PA, VALOR_PA from PARAM where (GRUPO_PA = :G1 and PARAM_PA in "
                            "(:P1, :P2, :P3)) or (GRUPO_PA = :G2 and PARAM_PA in (:P4, :P5))"));
    q.paramByName(QStringLiteral("G1")).setAsString(QStringLiteral("GAVINET"));
    q.paramByName(QStringLiteral("P1")).setAsString(QStringLiteral("FILIAL_ESTOQUE"));
    q.paramByName(QStringLiteral("P2")).setAsString(QStringLiteral("ALERTA_SONORO"));
    q.paramByName(QStringLiteral("P3")).setAsString(QStringLiteral("TIPO_MOVIMENTO"));
    q.paramByName(QStringLiteral("G2")).setAsString(QStringLiteral("PROD_ESTOQUE"));
    q.paramByName(QStringLiteral("P4")).setAsString(QStringLiteral("PROD_ESTOQUE_MOV"));
    q.paramByName(QStringLiteral("P5")).setAsString(QStringLiteral("PERMITIR_BAIXAR_EST_NEGATIVO"));
    QHash<QString, QString> valores;
    for (q.open(); !q.eof(); q.next())
        valores.insert(q.field(0).asString().trimmed() + QLatin1Char('/') + q.field(1).asString().trimmed(),
                       q.field(2).asString());
    q.close();
    const auto valor = [&valores](const char* chave) { return valores.value(QString::fromLatin1(chave)); };
    Filial = IniFile::parseInteger(valor("GAVINET/FILIAL_ESTOQUE").trimmed()).value_or(0);
    AlertaSonoro = valor("GAVINET/ALERTA_SONORO") == QLatin1String("S");
    ProdEstoqueMov = valor("PROD_ESTOQUE/PROD_ESTOQUE_MOV") == QLatin1String("S");
    TipoMovimento = valor("GAVINET/TIPO_MOVIMENTO");
    PermitirNegativo = valor("PROD_ESTOQUE/PERMITIR_BAIXAR_EST_NEGATIVO") == QLatin1String("S");
}

void LancamentoCaixaUnitaria::UsarMarcas(const Marcas& marcas)
{
    m_marcas = marcas;
    m_listaMarcas = ListaMarcas(marcas.linhas);
    cdsMarcas->setData(marcas.campos, marcas.linhas);
    cdsMarcas->setIndexFieldNames(QStringLiteral("DESC_TA"));
}

void LancamentoCaixaUnitaria::Preparar(db::Connection* conexao, const Marcas* marcasDaJanela)
{
    if (!conexao) {
        TSistema* s = Sistema();
        s->AtribuirConexao(this);
        conexao = s->connPrincipal();
    } else {
        for (db::Query* q : findChildren<db::Query*>())
            q->setConnection(conexao);
    }
    m_conexao = conexao;
    MontarConsultaCaixa();
    // The brands are read once: a change takes effect when the window is opened again. A
    // second preparation of the same window (its posting worker's) takes the brands the
    // window read.
    QList<db::FieldDef> campos;
    std::vector<std::vector<db::Value>> linhas;
    if (marcasDaJanela) {
        campos = marcasDaJanela->campos;
        linhas = marcasDaJanela->linhas;
    } else {
        db::Query marcas;
        marcas.setConnection(m_conexao);
        db::DataSetProvider provedor;
        provedor.setDataSet(&marcas);
        marcas.setSql(QStringLiteral("select cod_ta, desc_ta from tabela where num_ta = '70'"));
        provedor.fetch(db::Params(), campos, linhas);
    }
    UsarMarcas(Marcas{campos, std::move(linhas)});
    // A list too long for one text parameter is read by the statement itself instead.
    const bool marcasNoTexto = m_listaMarcas.size() <= kMaxListaMarcas;
    if (!marcasNoTexto)
        m_listaMarcas.clear();
    // Known now that the connection is open.
    m_travaCaixaLocal = m_conexao->fileHeldByThisProcess();
    MontarBipagem(!m_travaCaixaLocal, marcasNoTexto);

    const IniFile ini(platform::PlatformInfo::settingsDir() + QStringLiteral("/Gavinet.Ini"));
    const int filialIni = ini.readInteger(QStringLiteral("GAVINET"), QStringLiteral("FILIAL_ESTOQUE"), 0);
    if (filialIni > 0)
        Filial = filialIni;
}

void LancamentoCaixaUnitaria::MontarConsultaCaixa()
{
    sqlCod->setSql(QStringList{
        QStringLiteral("select C.PROD_CX, P.DESC_PR, C.PADRON_CX, PP.DESC_PP, C.TAM_CX, C.MARCA_CX"),
        QStringLiteral("from CODCXUNIT C"), QStringLiteral("inner join PRODUTO P on P.COD_PR = C.PROD_CX"),
        QStringLiteral("inner join PADRONIZ_PRODUTO PP on PP.PROD_PP = C.PROD_CX and PP.PADRONIZ_PP = C.PADRON_CX"),
        QStringLiteral("where CODIGO_CX=:COD")});
    if (SalvarConsultaCaixa)
        TSistema::SalvarSQL(*sqlCod);
    // The same statement, run inside a block that always answers with one row: the box and
    // whether it was found come back with the call itself, one round trip to the server.
    QStringList bloco{QStringLiteral("execute block (COD numeric(18,0) = ?)"),
                      // The columns' own types, whatever sizes the installation's database gives them.
                      QStringLiteral("returns (ACHOU smallint, PROD_CX type of column CODCXUNIT.PROD_CX,"),
                      QStringLiteral("  DESC_PR type of column PRODUTO.DESC_PR, PADRON_CX type of column CODCXUNIT.PADRON_CX,"),
                      QStringLiteral("  DESC_PP type of column PADRONIZ_PRODUTO.DESC_PP, TAM_CX type of column CODCXUNIT.TAM_CX,"),
                      QStringLiteral("  MARCA_CX type of column CODCXUNIT.MARCA_CX)"),
                      QStringLiteral("as"),
                      QStringLiteral("begin"),
                      QStringLiteral("  ACHOU = 0;")};
    const QStringList caixa = sqlCod->sql();
    for (int i = 0; i < caixa.size(); ++i)
        bloco << QStringLiteral("  ") + caixa[i] +
                     (i + 1 == caixa.size()
                          ? QStringLiteral(" into :PROD_CX, :DESC_PR, :PADRON_CX, :DESC_PP, :TAM_CX, :MARCA_CX;")
                          : QString());
    bloco << QStringLiteral("  if (row_count > 0) then ACHOU = 1;") << QStringLiteral("  suspend;")
          << QStringLiteral("end");
    sqlCodBloco->setSql(bloco);
}

QString LancamentoCaixaUnitaria::ListaMarcas(const std::vector<std::vector<db::Value>>& linhas)
{
    // Each brand as \1 description \2 code, and a closing \1: the block finds the box's
    // brand as the one token that starts with \1, holds exactly its description and ends
    // with \2, and reads the code up to the next \1. A brand whose texts carry either mark
    // could never be told apart, so it is left out (the scan then posts brand "01", as for
    // an unknown brand).
    const QChar inicio(1), meio(2);
    QString lista;
    for (const std::vector<db::Value>& linha : linhas) {
        if (linha.size() < 2 || linha[1].isNull())
            continue;
        const QString codigo = linha[0].asString(), descricao = linha[1].asString();
        if (codigo.contains(inicio) || codigo.contains(meio) || descricao.contains(inicio) || descricao.contains(meio))
            continue;
        lista += inicio + descricao + meio + codigo;
    }
    if (!lista.isEmpty())
        lista += inicio;
    return lista;
}

QString LancamentoCaixaUnitaria::SqlCaixa(bool travar)
{
    return QStringLiteral("select C.PROD_CX, C.PADRON_CX, C.TAM_CX, C.MARCA_CX from CODCXUNIT C where C.CODIGO_CX = :P_COD") +
           (travar ? QStringLiteral(" with lock") : QString());
}

void LancamentoCaixaUnitaria::MontarBipagem(bool travarCaixa, bool marcasNoTexto)
{
    // The whole scan in one statement, one round trip to the server: the box row (locked,
    // and read as the lock leaves it), its product and pattern, its brand code, every check,
    // the stock row's lock and balance, and the movement row when the checks pass. The box row is
    // locked first, then its stock row, in that order on every station whatever its branch
    // or brand code, so that two postings of one box always meet on the box row and
    // postings of one stock row (the balance the movement trigger keeps, the pairs left) on
    // the stock row; what the checks read afterwards already includes what the other station
    // committed. The branch check is the service's own statement and the closing check gives
    // the service's answer from one row, with the block's inputs named as their parameters.
    // The caller still decides on the values returned and rolls back whatever it refuses.
    // Without the box lock (kept in memory instead) the box row is read as it is.
    //
    // The brand codes are the ones read when the window opened, passed in as one text, so a
    // brand change takes effect at the next opening as before. A brand table too large for
    // one text parameter is read by the block itself instead.
    const int tamanhoMarcas = std::max<int>(1, static_cast<int>(m_listaMarcas.size()));
    QStringList bloco{
        QStringLiteral("execute block (P_COD numeric(18,0) = ?, P_ENTSAI char(1) = ?, FILIAL integer = ?, FIL integer = ?,"),
        QStringLiteral("  SETOR varchar(5) = ?, P_MARCAS varchar(%1) = ?, P_SALDO smallint = ?, P_GRAVAR smallint = ?,")
            .arg(tamanhoMarcas),
        QStringLiteral("  P_DOCTO varchar(8) = ?, P_TIPOMOV varchar(2) = ?, P_USUARIO varchar(10) = ?)"),
        // The columns' own types, whatever sizes the installation's database gives them.
        QStringLiteral("returns (ACHOU smallint, PROD_CX type of column CODCXUNIT.PROD_CX,"),
        QStringLiteral("  DESC_PR type of column PRODUTO.DESC_PR, PADRON_CX type of column CODCXUNIT.PADRON_CX,"),
        QStringLiteral("  DESC_PP type of column PADRONIZ_PRODUTO.DESC_PP, TAM_CX type of column CODCXUNIT.TAM_CX,"),
        QStringLiteral("  MARCA_CX type of column CODCXUNIT.MARCA_CX, MARCA_MV type of column PROD_ESTOQUE_MOV.MARCA_MV,"),
        QStringLiteral("  DATA_SERVIDOR timestamp, REG integer, TOTAL integer, DT_FECHAMENTO_FM timestamp,"),
        QStringLiteral("  QTDE_ES integer, RESERVADO integer, INSERIDO smallint, CODIGO_MV integer)"),
        QStringLiteral("as"),
        QStringLiteral("declare variable CODIGO_ES integer;"),
        QStringLiteral("declare variable FILIAL_FM integer;"),
        QStringLiteral("declare variable SETOR_FM varchar(5);"),
        QStringLiteral("declare variable I integer;"),
        QStringLiteral("begin"),
        QStringLiteral("  ACHOU = 0;"),
        QStringLiteral("  INSERIDO = 0;"),
        QStringLiteral("  for ") + SqlCaixa(travarCaixa),
        QStringLiteral("      into :PROD_CX, :PADRON_CX, :TAM_CX, :MARCA_CX do ACHOU = 1;"),
        // The box query's inner joins: a box whose product or pattern is missing is not found.
        QStringLiteral("  if (ACHOU = 1) then"),
        QStringLiteral("  begin"),
        QStringLiteral("    ACHOU = 0;"),
        QStringLiteral("    for select P.DESC_PR, PP.DESC_PP from PRODUTO P"),
        QStringLiteral("        inner join PADRONIZ_PRODUTO PP on PP.PROD_PP = P.COD_PR and PP.PADRONIZ_PP = :PADRON_CX"),
        QStringLiteral("        where P.COD_PR = :PROD_CX into :DESC_PR, :DESC_PP do ACHOU = 1;"),
        QStringLiteral("  end"),
        QStringLiteral("  if (ACHOU = 0) then"),
        QStringLiteral("  begin"),
        QStringLiteral("    suspend;"),
        QStringLiteral("    exit;"),
        QStringLiteral("  end"),
        QStringLiteral("  MARCA_MV = '01';")};
    if (marcasNoTexto)
        bloco << QStringList{
            QStringLiteral("  if (position(ascii_char(1) in MARCA_CX) = 0 and position(ascii_char(2) in MARCA_CX) = 0) then"),
            QStringLiteral("  begin"),
            QStringLiteral("    I = position(ascii_char(1) || MARCA_CX || ascii_char(2) in P_MARCAS);"),
            QStringLiteral("    if (I > 0) then"),
            QStringLiteral("    begin"),
            QStringLiteral("      I = I + char_length(MARCA_CX) + 2;"),
            QStringLiteral("      MARCA_MV = substring(P_MARCAS from I for position(ascii_char(1), P_MARCAS, I) - I);"),
            QStringLiteral("    end"),
            QStringLiteral("  end")};
    else
        // Equal lengths as well: the whole description, trailing blanks included, as above.
        bloco << QStringLiteral("  select first 1 T.COD_TA from TABELA T where T.NUM_TA = '70' and T.DESC_TA = :MARCA_CX"
                                " and char_length(T.DESC_TA) = char_length(:MARCA_CX) into :MARCA_MV;");
    bloco << QStringList{
        // The server's date as the services read it: from the first row of CONFIG.
        QStringLiteral("  select first 1 cast('now' as timestamp) from CONFIG into :DATA_SERVIDOR;"),
        QStringLiteral("  select count(*) from PROD_ESTOQUE_MOV P"),
        QStringLiteral("      where P.CODIGO_CXUNIT_MV = :P_COD and P.ENTSAI_MV = :P_ENTSAI into :REG;")};
    bloco << QStringLiteral("  ") + TRotProc::Sql() + QStringLiteral(" into :TOTAL;");
    const QStringList fechamento = FechamentoMovimento::SqlUltimo();
    for (int i = 0; i < fechamento.size(); ++i)
        bloco << QStringLiteral("  ") + fechamento[i] +
                     (i + 1 == fechamento.size() ? QStringLiteral(" into :FILIAL_FM, :SETOR_FM, :DT_FECHAMENTO_FM;")
                                                 : QString());
    // The stock row is locked last, just before its balance is read: other stations posting
    // the same product wait for this posting only while it writes that row and commits.
    bloco << QStringList{
        QStringLiteral("  for select P.CODIGO_ES from PROD_ESTOQUE P"),
        QStringLiteral("      where P.PROD_ES = :PROD_CX and P.PADRON_ES = :PADRON_CX and P.FILIAL_ES = :FILIAL"),
        QStringLiteral("        and P.NUMERACAO_ES = :TAM_CX and P.GRADE_ES = '**' and P.MARCA_ES = :MARCA_MV"),
        QStringLiteral("      with lock into :CODIGO_ES do begin end"),
        QStringLiteral("  if (P_SALDO = 1) then"),
        // The reserved pairs' sum joins the sizes as an inner join: the condition on the
        // size's stock row keeps only rows an inner join keeps, so the sum is the same, and
        // the server can start from that stock row's sizes (its index) instead of reading
        // every reserved item of every product while this posting holds the stock row.
        QStringLiteral("    SELECT first 1 P.QTDE_ES, CAST(CASE P.GRADE_ES WHEN '**' THEN  (SELECT SUM(G.QTPED_IT) FROM ITENSPV IT"),
        QStringLiteral("        INNER JOIN ITENSPVGRADE G ON G.PEDIDO_IT = IT.PEDIDO_IT AND G.ITEM_IT = IT.ITEM_IT"),
        QStringLiteral("        WHERE IT.SIT_IT='R' AND G.CODESTOQUE_IT = P.CODIGO_ES)"),
        QStringLiteral("      ELSE (SELECT SUM(IT.MULTGRADE_IT) FROM ITENSPV IT WHERE IT.CODESTOQUE_IT = P.CODIGO_ES AND"),
        QStringLiteral("        IT.SIT_IT='R') END AS INTEGER) AS RESERVADO"),
        QStringLiteral("    FROM PROD_ESTOQUE P"),
        QStringLiteral("    WHERE P.PROD_ES = :PROD_CX AND P.PADRON_ES = :PADRON_CX AND P.FILIAL_ES = :FILIAL"),
        QStringLiteral("    AND P.NUMERACAO_ES = :TAM_CX AND P.GRADE_ES = '**' AND P.MARCA_ES = :MARCA_MV"),
        QStringLiteral("    into :QTDE_ES, :RESERVADO;"),
        // When every check passes, the movement row goes in with the same call: the posting
        // then costs the server what the row itself costs.
        QStringLiteral("  if (P_GRAVAR = 1 and REG = 0 and TOTAL > 0 and (DT_FECHAMENTO_FM is null or"),
        QStringLiteral("      cast(DT_FECHAMENTO_FM as date) < cast(DATA_SERVIDOR as date)) and"),
        QStringLiteral("      (P_SALDO = 0 or coalesce(QTDE_ES, 0) - coalesce(RESERVADO, 0) - 1 >= 0)) then"),
        QStringLiteral("  begin"),
        QStringLiteral("    insert into PROD_ESTOQUE_MOV (CODIGO_MV, FILIAL_MV, DOCTO_MV, DATA_MV, ENTSAI_MV, TIPOMOV_MV,"),
        QStringLiteral("      PROD_MV, PADRON_MV, NUMERACAO_MV, MARCA_MV, GRADE_MV, QTDE_MV, QTPEND_MV, USUARIO_MV,"),
        QStringLiteral("      MULTIPLICADOR_MV, CODIGO_CXUNIT_MV)"),
        QStringLiteral("    values (0, :FILIAL, :P_DOCTO, :DATA_SERVIDOR, :P_ENTSAI, :P_TIPOMOV, :PROD_CX, :PADRON_CX,"),
        // The number the movement got tells, after a lost connection, whether this very row
        // was committed.
        QStringLiteral("      :TAM_CX, :MARCA_MV, '**', 1, 1, :P_USUARIO, 1, :P_COD) returning CODIGO_MV into :CODIGO_MV;"),
        QStringLiteral("    INSERIDO = 1;"),
        QStringLiteral("  end"),
        QStringLiteral("  suspend;"),
        QStringLiteral("end")};
    sqlBipagem->setSql(bloco);
}

std::optional<qint64> LancamentoCaixaUnitaria::ConverterCodigo(const QString& texto)
{
    // More than the field holds is two codes run together or a label that is not a box's:
    // cutting it would post another box.
    if (texto.size() > kTamanhoMaximoCodigo)
        return std::nullopt;
    static const QRegularExpression numero(QStringLiteral("^\\s*([+-]?)(\\d+)(?:[.,](\\d*))?\\s*$"));
    const QRegularExpressionMatch m = numero.match(texto);
    if (!m.hasMatch())
        return std::nullopt;
    // A fraction or a number longer than a box number is a number, but no box has it.
    const QString fracao = m.captured(3);
    if (std::any_of(fracao.cbegin(), fracao.cend(), [](QChar c) { return c != QLatin1Char('0'); }))
        return -1;
    QString digitos = m.captured(2);
    while (digitos.size() > 1 && digitos.startsWith(QLatin1Char('0')))
        digitos.remove(0, 1);
    if (digitos.size() > 18)
        return std::nullopt;
    const qint64 valor = digitos.toLongLong();
    if (m.captured(1) == QLatin1String("-"))
        return valor == 0 ? 0 : -1;
    return valor;
}

QString LancamentoCaixaUnitaria::CodigoMarca(const QString& descricao)
{
    if (cdsMarcas->active() && cdsMarcas->findKey({descricao}))
        return cdsMarcas->fieldByName(QStringLiteral("COD_TA")).asString();
    return kMarcaPadrao;
}

LancamentoCaixaUnitaria::Bipagem LancamentoCaixaUnitaria::Executar(qint64 codigo, bool gravar)
{
    const bool saida = m_sentido == SentidoLancamento::Saida;
    const bool conferirSaldo = saida && !PermitirNegativo;
    sqlBipagem->setPositionalValues(
        {db::Value(codigo), db::Value(saida ? QStringLiteral("S") : QStringLiteral("E")), db::Value(Filial),
         db::Value(Filial), db::Value(kSetorEstoque),
         db::Value(m_listaMarcas),
         db::Value(conferirSaldo ? 1 : 0), db::Value(gravar ? 1 : 0),
         db::Value(saida ? QStringLiteral("BIPSAIDA") : QStringLiteral("BIPENTRA")), db::Value(TipoMovimento),
         // The column holds ten characters: BIPAGEM_SA / BIPAGEM_EN.
         db::Value(saida ? QStringLiteral("BIPAGEM_SA") : QStringLiteral("BIPAGEM_EN"))});
    sqlBipagem->execSql();
    const auto campo = [this](const char* nome) -> const db::Value& {
        return sqlBipagem->fieldByName(QString::fromLatin1(nome));
    };
    Bipagem b;
    b.achou = campo("ACHOU").asInteger() == 1;
    if (!b.achou)
        return b;
    b.caixa = lerCaixa(*sqlBipagem);
    b.dataServidor = campo("DATA_SERVIDOR").asDateTime();
    b.jaLancada = campo("REG").asInteger() > 0;
    b.filialValida = campo("TOTAL").asInteger() > 0;
    b.fechamento = campo("DT_FECHAMENTO_FM").asDateTime();
    // No stock row and a null reservation both read as 0.
    b.saldoDisponivel = campo("QTDE_ES").asInteger() - campo("RESERVADO").asInteger();
    b.inserido = campo("INSERIDO").asInteger() == 1;
    b.codigoMovimento = campo("CODIGO_MV").asInteger();
    return b;
}

int LancamentoCaixaUnitaria::NumeroMovimento(qint64 codigo)
{
    // The newest movement of this box and direction, as this transaction sees it: the one it
    // has just written.
    db::Query q;
    q.setConnection(m_conexao);
    q.setSql(QStringLiteral("select max(CODIGO_MV) from PROD_ESTOQUE_MOV where CODIGO_CXUNIT_MV = :COD and ENTSAI_MV = :ES"));
    q.paramByName(QStringLiteral("COD")).setValue(db::Value(codigo));
    q.paramByName(QStringLiteral("ES")).setAsString(m_sentido == SentidoLancamento::Saida ? QStringLiteral("S")
                                                                                          : QStringLiteral("E"));
    q.open();
    return q.eof() ? 0 : q.field(0).asInteger();
}

std::optional<bool> LancamentoCaixaUnitaria::ConfirmarLancamento(qint64 codigo, int codigoMovimento)
{
    if (!m_conexao)
        throw db::DatabaseError(QStringLiteral("A janela de lançamento não foi preparada"));
    TransacaoLancamento transacao(m_conexao,
                                  {TSistema::IdTransacao(), db::IsolationLevel::ReadCommitted, EsperaBloqueio});
    try {
        // The posting held the box row's lock until its transaction ended, committed or
        // not: once this station holds it, what the server has is final.
        if (!m_travaCaixaLocal) {
            db::Query trava;
            trava.setConnection(m_conexao);
            trava.setSql(SqlCaixa(true));
            trava.paramByName(QStringLiteral("P_COD")).setValue(db::Value(codigo));
            trava.open();
            trava.close();
        }
    } catch (const db::DatabaseError& e) {
        if (e.isLockTimeout() || e.isLockConflict())
            return std::nullopt;
        throw;
    }
    db::Query q;
    q.setConnection(m_conexao);
    if (codigoMovimento > 0) {
        q.setSql(QStringLiteral("select count(*) from PROD_ESTOQUE_MOV where CODIGO_MV = :ID"));
        q.paramByName(QStringLiteral("ID")).setAsInteger(codigoMovimento);
    } else {
        q.setSql(QStringLiteral("select count(*) from PROD_ESTOQUE_MOV where CODIGO_CXUNIT_MV = :COD and ENTSAI_MV = :ES"));
        q.paramByName(QStringLiteral("COD")).setValue(db::Value(codigo));
        q.paramByName(QStringLiteral("ES")).setAsString(m_sentido == SentidoLancamento::Saida ? QStringLiteral("S")
                                                                                              : QStringLiteral("E"));
    }
    q.open();
    const bool lancada = !q.eof() && q.field(0).asInteger() > 0;
    q.close();
    transacao.commit();
    return lancada;
}

std::optional<CaixaUnitaria> LancamentoCaixaUnitaria::CaixaAposErro(qint64 codigo)
{
    try {
        sqlCodBloco->setPositionalValues({db::Value(codigo)});
        sqlCodBloco->execSql();
        if (sqlCodBloco->fieldByName(QStringLiteral("ACHOU")).asInteger() != 1)
            return std::nullopt;
        return lerCaixa(*sqlCodBloco);
    } catch (const db::DatabaseError&) {
        // The scan's own error is the one worth showing.
        return std::nullopt;
    }
}

std::optional<QString> LancamentoCaixaUnitaria::ValidarLancamento(const Bipagem& v)
{
    if (v.jaLancada)
        return mensagemJaLancada();
    if (!v.filialValida)
        return QStringLiteral("Filial inválida");
    if (FechamentoMovimento::Fechado(v.fechamento, v.dataServidor))
        return QStringLiteral("Fechado o movimento ESTOQUE - PROD. ACAB. para o período");
    if (m_sentido == SentidoLancamento::Saida && !PermitirNegativo && v.saldoDisponivel - 1 < 0)
        return kSemEstoque;
    return std::nullopt;
}

void LancamentoCaixaUnitaria::preencherMovimento(db::ClientDataSet& cds, qint64 codigo, const CaixaUnitaria& caixa,
                                                 const QDateTime& data, int qtdePendente)
{
    const bool saida = m_sentido == SentidoLancamento::Saida;
    const auto set = [&cds](const char* campo, const db::Value& v) { cds.fieldByName(QString::fromLatin1(campo)).setValue(v); };
    set("CODIGO_MV", 0);
    set("FILIAL_MV", Filial);
    set("DOCTO_MV", saida ? QStringLiteral("BIPSAIDA") : QStringLiteral("BIPENTRA"));
    set("DATA_MV", data);
    set("ENTSAI_MV", saida ? QStringLiteral("S") : QStringLiteral("E"));
    set("TIPOMOV_MV", TipoMovimento);
    set("PROD_MV", caixa.produto);
    set("PADRON_MV", caixa.padronizacao);
    set("NUMERACAO_MV", caixa.tamanho);
    set("MARCA_MV", CodigoMarca(caixa.marca));
    set("GRADE_MV", kGrade);
    set("QTDE_MV", 1);
    set("QTPEND_MV", qtdePendente);
    // The column holds ten characters: BIPAGEM_SA / BIPAGEM_EN.
    set("USUARIO_MV", saida ? QStringLiteral("BIPAGEM_SAIDA") : QStringLiteral("BIPAGEM_ENTRADA"));
    set("MULTIPLICADOR_MV", 1);
    set("CODIGO_CXUNIT_MV", codigo);
}

void LancamentoCaixaUnitaria::GravarMovimento(qint64 codigo, const CaixaUnitaria& caixa, const QDateTime& data)
{
    // The template query returns no row; it only describes the columns. It stays open,
    // so later scans append to it without asking the server again.
    if (!cdsMovEst->active())
        cdsMovEst->open();
    cdsMovEst->append();
    preencherMovimento(*cdsMovEst, codigo, caixa, data, 1);
    cdsMovEst->post();
    try {
        cdsMovEst->applyUpdates(0);
    } catch (...) {
        cdsMovEst->cancelUpdates();
        throw;
    }
    // Keep the columns, drop the posted row.
    cdsMovEst->setData(QList<db::FieldDef>(cdsMovEst->fieldDefs()), {});
}

bool LancamentoCaixaUnitaria::GravarMovimentoDocumento(qint64 codigo, const CaixaUnitaria& caixa,
                                                       const QDateTime& data)
{
    const QString marca = CodigoMarca(caixa.marca);
    sqlMovEstDoc->paramByName(QStringLiteral("PROD")).setAsString(caixa.produto);
    sqlMovEstDoc->paramByName(QStringLiteral("PADRON")).setAsString(caixa.padronizacao);
    sqlMovEstDoc->paramByName(QStringLiteral("FILIAL")).setAsInteger(Filial);
    sqlMovEstDoc->paramByName(QStringLiteral("NUMERACAO")).setAsString(caixa.tamanho);
    sqlMovEstDoc->paramByName(QStringLiteral("MARCA")).setAsString(marca);
    for (int tentativa = 0;; ++tentativa) {
        cdsMovEstDoc->close();
        cdsMovEstDoc->open();
        if (cdsMovEstDoc->isEmpty())
            return false;
        // A lock that had to wait returns the row as the other station left it.
        if (cdsMovEstDoc->fieldByName(QStringLiteral("QTPEND_MV")).asInteger() > 0)
            break;
        if (tentativa >= 20)
            return false;
    }
    const int entrada = cdsMovEstDoc->fieldByName(QStringLiteral("CODIGO_MV")).asInteger();
    cdsMovEstDoc->edit();
    cdsMovEstDoc->fieldByName(QStringLiteral("QTPEND_MV"))
        .setAsInteger(cdsMovEstDoc->fieldByName(QStringLiteral("QTPEND_MV")).asInteger() - 1);
    cdsMovEstDoc->post();
    cdsMovEstDoc->append();
    preencherMovimento(*cdsMovEstDoc, codigo, caixa, data, 0);
    cdsMovEstDoc->fieldByName(QStringLiteral("CODENT_MV")).setAsInteger(entrada);
    cdsMovEstDoc->post();
    try {
        cdsMovEstDoc->applyUpdates(0);
    } catch (...) {
        cdsMovEstDoc->close();
        throw;
    }
    cdsMovEstDoc->close();
    return true;
}

ResultadoBipagem LancamentoCaixaUnitaria::LancarBipagem(const QString& texto)
{
    ResultadoBipagem r;
    const std::optional<qint64> codigo = ConverterCodigo(texto);
    if (!codigo) {
        r.tipo = ResultadoBipagem::Tipo::CodigoInvalido;
        r.mensagem = QStringLiteral("Código inválido.");
        return r;
    }
    if (!m_conexao)
        throw db::DatabaseError(QStringLiteral("A janela de lançamento não foi preparada"));

    // The box lock kept in memory waits as long as the one on the box row would; it is
    // let go after the transaction below has ended.
    ReservaCaixa reserva;
    if (m_travaCaixaLocal && !reserva.reservar(*codigo, EsperaBloqueio)) {
        r.tipo = ResultadoBipagem::Tipo::Bloqueado;
        r.mensagem = kMensagemBloqueio;
        return r;
    }

    // One transaction serves the lookup, the checks and the posting, all in one statement;
    // a failed check rolls it back with nothing written.
    TransacaoLancamento transacao(m_conexao,
                                  {TSistema::IdTransacao(), db::IsolationLevel::ReadCommitted, EsperaBloqueio});

    const bool vinculado = m_sentido == SentidoLancamento::Saida && ProdEstoqueMov;
    Bipagem bipagem;
    try {
        bipagem = Executar(*codigo, !vinculado);
    } catch (const db::DatabaseError& e) {
        // The screen still shows which box failed, unless the connection itself is gone
        // (looking it up would only try to reach the server again).
        std::optional<CaixaUnitaria> caixa;
        if (!e.isConnectionLost()) {
            caixa = CaixaAposErro(*codigo);
            if (caixa && aoLocalizarCaixa)
                aoLocalizarCaixa(*caixa);
        }
        // Another station holds the box or its stock row past the wait (its connection may
        // have died mid-posting): say so and write nothing; the next scan tries again.
        if (!linhaOcupada(e))
            throw;
        r.tipo = ResultadoBipagem::Tipo::Bloqueado;
        r.caixa = caixa;
        r.mensagem = kMensagemBloqueio;
        return r;
    }
    if (!bipagem.achou) {
        r.tipo = ResultadoBipagem::Tipo::NaoLocalizado;
        r.mensagem = QStringLiteral("Código não localizado");
        return r;
    }
    const CaixaUnitaria& caixa = bipagem.caixa;
    r.caixa = caixa;
    if (aoLocalizarCaixa)
        aoLocalizarCaixa(caixa);
    if (!bipagem.dataServidor.isValid())
        throw db::DatabaseError(
            QStringLiteral("Não foi possível obter a data do servidor: a tabela CONFIG está vazia"));
    const QDateTime data = bipagem.dataServidor;
    if (const std::optional<QString> falha = ValidarLancamento(bipagem)) {
        r.tipo = ResultadoBipagem::Tipo::Recusado;
        r.mensagem = *falha;
        return r;
    }

    bool feito = true;
    int codigoMovimento = bipagem.codigoMovimento;
    try {
        if (vinculado)
            feito = GravarMovimentoDocumento(*codigo, caixa, data);
        else if (!bipagem.inserido)
            GravarMovimento(*codigo, caixa, data);
        if (feito && (vinculado || !bipagem.inserido))
            codigoMovimento = NumeroMovimento(*codigo);
    } catch (const db::DatabaseError& e) {
        // The entry row of the linked posting, or the balance row, held past the wait.
        if (!linhaOcupada(e))
            throw;
        r.tipo = ResultadoBipagem::Tipo::Bloqueado;
        r.mensagem = kMensagemBloqueio;
        return r;
    }
    if (antesDeConfirmar)
        antesDeConfirmar();
    try {
        transacao.commit();
    } catch (const db::DatabaseError& e) {
        // The commit may have reached the server before the connection went: only the
        // server can tell now whether the movement is there.
        if (e.isConnectionLost())
            throw DesfechoIncerto(e.message(), *codigo, codigoMovimento, caixa);
        throw;
    }

    if (!feito) {
        r.tipo = ResultadoBipagem::Tipo::NaoLancado;
        r.mensagem = kSemEstoque;
        return r;
    }
    r.tipo = ResultadoBipagem::Tipo::Lancado;
    r.mensagem = mensagemSucesso();
    return r;
}
