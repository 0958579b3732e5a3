/*
 * Keeps the TABELA_TIPI table of NCM codes. Two client datasets let screens browse the sections
 * and the items of one section, and fixed queries built in the constructor handle imports,
 * inserts, deletes and rate changes. Every write runs in a Transacao on the main connection, which
 * rolls back unless committed; each manual edit writes its audit row through GravarLog inside that
 * same transaction. A refresh starts in AtualizarPorDownload; on completion downloadConcluido
 * imports LISTA_NCM.csv, then ncm_un_trib.csv, reopens the sections and reports through
 * AtualizacaoConcluida. Meanwhile EmUso counts the handlers on the stack, so Ocupado and Livre
 * tell when the module may be freed. GerarListaOmie instead writes LISTA_NCM.csv from the paged
 * service.
 */
#include "TdmTabelaTIPI.h"

#include "ArquivoNCM.h"
#include "ExibicaoProgresso.h"
#include "ServicoNcmOmie.h"
#include "core/ESistemaError.h"
#include "core/TSistema.h"
#include "db/ClientDataSet.h"
#include "db/DataSetProvider.h"
#include "db/DatabaseError.h"
#include "db/Query.h"
#include "db/Win1252.h"
#include "framework/TDmGlobal.h"
#include "platform/PlatformInfo.h"
#include "update/TWQDownloadList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QSaveFile>
#include <QSet>
#include <algorithm>

// Resolved under PastaTabela(); these two names are also among the files the download list
// fetches, and are the only ones this module imports.
const QString TdmTabelaTIPI::kArquivoLista = QStringLiteral("LISTA_NCM.csv");
const QString TdmTabelaTIPI::kArquivoUnidades = QStringLiteral("ncm_un_trib.csv");
const QString TdmTabelaTIPI::kTabela = QStringLiteral("TABELA_TIPI");

namespace {

// Rolls the transaction back unless it was committed.
class Transacao
{
public:
    // Starts the transaction on construction with the system's transaction id and read-committed
    // isolation; commit and rollback pass the same pair.
    explicit Transacao(db::Connection* conexao) : m_conexao(conexao)
    {
        m_conexao->startTransaction({TSistema::IdTransacao(), db::IsolationLevel::ReadCommitted});
    }
    // Runs on any scope exit, return or exception; if commit was never reached, or threw before
    // clearing m_aberta, the work is rolled back.
    ~Transacao()
    {
        if (m_aberta) {
            // A destructor that throws while another exception is unwinding ends the program, so a
            // failed rollback is swallowed.
            try {
                m_conexao->rollback({TSistema::IdTransacao(), db::IsolationLevel::ReadCommitted});
            } catch (...) {
            }
        }
    }
    void commit()
    {
        m_conexao->commit({TSistema::IdTransacao(), db::IsolationLevel::ReadCommitted});
        // Cleared only after commit returns: a commit that throws leaves it set, and the
        // destructor then attempts a rollback.
        m_aberta = false;
    }

private:
    db::Connection* m_conexao;
    bool m_aberta = true;
};

// Exception text is taken as UTF-8 to be placed in the messages shown to the user.
QString mensagemDe(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// Builds, but does not throw, the error for a row the database refused; linha is the 1-based file
// line, so the third line of the file is reported as 3.
ESistemaError erroLinha(const QString& arquivo, int linha, const QString& motivo)
{
    return ESistemaError(QStringLiteral("Erro ao importar o arquivo \"%1\", linha %2: %3\nA tabela não foi alterada.")
                             .arg(arquivo)
                             .arg(linha)
                             .arg(motivo));
}

// Error for a file with no valid line; when lines were skipped it quotes the first of them cut to
// 80 characters, so the user sees what the file held instead.
ESistemaError semLinhaValida(const QString& arquivo, const TdmTabelaTIPI::LinhasIgnoradas& ignoradas)
{
    QString texto = QStringLiteral("O arquivo \"%1\" não tem nenhuma linha válida").arg(arquivo);
    if (ignoradas.quantidade > 0)
        texto += QStringLiteral(" (%1 linha(s) ignorada(s); a primeira, linha %2: \"%3\")")
                     .arg(ignoradas.quantidade)
                     .arg(ignoradas.primeira)
                     .arg(ignoradas.texto.left(80));
    return ESistemaError(texto + QStringLiteral(".\nA tabela não foi alterada."));
}

void ignorar(TdmTabelaTIPI::LinhasIgnoradas& ignoradas, int numero, const QString& texto)
{
    if (ignoradas.quantidade++ == 0) {
        ignoradas.primeira = numero;
        ignoradas.texto = texto;
    }
}

// The file's lines, or an error naming it when it cannot be read whole.
QStringList lerArquivo(const QString& caminho, const QString& nome)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw ESistemaError(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(nome, f.errorString()));
    // readAll can return partial data; checking error() afterwards refuses a file read only in
    // part instead of importing its beginning.
    const QByteArray dados = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw ESistemaError(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(nome, f.errorString()));
    // Decoding and splitting into lines are left to ArquivoNCM.
    return ArquivoNCM::Linhas(ArquivoNCM::Decodificar(dados));
}

// Shows the wait cursor for the object's life and restores it on any exit, exception included;
// each construction is matched by exactly one restore.
class CursorEspera
{
public:
    CursorEspera() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~CursorEspera() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

// Marks the module busy while a handler of the refresh is on the stack.
class TdmTabelaTIPI::EmUso
{
public:
    // Nested handlers each add one; only the last to leave emits Livre.
    explicit EmUso(TdmTabelaTIPI* dm) : m_dm(dm) { ++dm->m_emUso; }
    ~EmUso()
    {
        // The QPointer turns null if the module was destroyed while a handler ran (its messages
        // let events run), so the count is never touched on freed memory.
        if (m_dm && --m_dm->m_emUso == 0) emit m_dm->Livre();
    }
    EmUso(const EmUso&) = delete;
    EmUso& operator=(const EmUso&) = delete;

private:
    QPointer<TdmTabelaTIPI> m_dm;
};

QString TdmTabelaTIPI::LinhasIgnoradas::Descricao(const QString& arquivo) const
{
    // An empty result is what callers test to know no line was skipped.
    if (quantidade == 0) return QString();
    return QStringLiteral("Arquivo \"%1\": %2 linha(s) ignorada(s) por não estarem no formato do arquivo; "
                          "a primeira foi a linha %3: \"%4\".")
        .arg(arquivo)
        .arg(quantidade)
        .arg(primeira)
        .arg(texto.left(80));
}

TdmTabelaTIPI::TdmTabelaTIPI(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmTabelaTIPI"));
    // Each dataset chain is query, DataSetProvider, ClientDataSet; screens read the client
    // dataset, which AbrirSecoes and AbrirItens close and reopen to refetch.
    m_sqlSecao = novaQuery(QStringLiteral("sqlSecao"), {QStringLiteral("select * from TABELA_TIPI"),
                                                        QStringLiteral("where TIPO_TT = 'S'"),
                                                        QStringLiteral("order by CODIGO_TT")});
    m_dspSecao = new db::DataSetProvider(this);
    m_dspSecao->setObjectName(QStringLiteral("dspSecao"));
    m_dspSecao->setDataSet(m_sqlSecao);
    m_cdsSecao = new db::ClientDataSet(this);
    m_cdsSecao->setObjectName(QStringLiteral("cdsSecao"));
    m_cdsSecao->setProvider(m_dspSecao);

    m_sqlTabTipi = novaQuery(QStringLiteral("sqlTabTipi"),
                             {QStringLiteral("select * from TABELA_TIPI"), QStringLiteral("where CODIGO_TT like :COD"),
                              QStringLiteral("and TIPO_TT='I'"), QStringLiteral("order by CODIGO_TT")});
    m_dspTabTipi = new db::DataSetProvider(this);
    m_dspTabTipi->setObjectName(QStringLiteral("dspTabTipi"));
    m_dspTabTipi->setDataSet(m_sqlTabTipi);
    m_cdsTabTipi = new db::ClientDataSet(this);
    m_cdsTabTipi->setObjectName(QStringLiteral("cdsTabTipi"));
    m_cdsTabTipi->setProvider(m_dspTabTipi);

    // Matching on CODIGO_TT: an existing code would be updated, a new one inserted.
    m_sqlAtuRegTabelaTipi = novaQuery(
        QStringLiteral("sqlAtuRegTabelaTipi"),
        {QStringLiteral("update or insert into TABELA_TIPI (CODIGO_TT, DESC_COMPLETA_TT, DESC_TT, TIPO_TT)"),
         QStringLiteral("values (:CODIGO, :DESC_COMPLETA, :DESC, :TIPO)"), QStringLiteral("matching (CODIGO_TT)")});
    m_sqlUpdUnTrib = novaQuery(QStringLiteral("sqlUpdUnTrib"),
                               {QStringLiteral("update TABELA_TIPI"), QStringLiteral("set UN_TRIB_TT = :UN_TRIB,"),
                                QStringLiteral("DESC_UN_TRIB_TT = :DESC_UN"), QStringLiteral("where CODIGO_TT = :NCM")});
    m_sqlCodigos = novaQuery(QStringLiteral("sqlCodigos"), {QStringLiteral("select CODIGO_TT from TABELA_TIPI")});
    m_sqlExiste = novaQuery(QStringLiteral("sqlExiste"),
                            {QStringLiteral("select count(*) from TABELA_TIPI where CODIGO_TT = :CODIGO")});
    // Items added by hand are always stored with type 'I'.
    m_sqlInsere = novaQuery(
        QStringLiteral("sqlInsere"),
        {QStringLiteral("insert into TABELA_TIPI (CODIGO_TT, DESC_TT, DESC_COMPLETA_TT, TIPO_TT, UN_TRIB_TT)"),
         QStringLiteral("values (:CODIGO, :DESC, :DESC_COMPLETA, 'I', :UN_TRIB)")});
    m_sqlExclui = novaQuery(QStringLiteral("sqlExclui"),
                            {QStringLiteral("delete from TABELA_TIPI where CODIGO_TT = :CODIGO")});
    m_sqlAliquota = novaQuery(QStringLiteral("sqlAliquota"),
                              {QStringLiteral("update TABELA_TIPI set ALIQ_RET_TT = :ALIQ where CODIGO_TT = :CODIGO")});

    m_dwTabelaTipi = new TWQDownloadList(this);
    m_dwTabelaTipi->setObjectName(QStringLiteral("dwTabelaTipi"));
    // All four files are fetched on every refresh into the program's tabela_tipi folder, even when
    // a copy is already there.
    for (const char* arquivo : {"ncm_un_trib.csv", "GRUPO_TIPI.CSV", "TIPI.CSV", "LISTA_NCM.csv"})
        m_dwTabelaTipi->Arquivos().Add(QString::fromLatin1(arquivo), QStringLiteral("%APP%\\tabela_tipi\\"),
                                       TWQDownloadType::tdSempreBaixar);

    // Default audit writer, a public member that callers may replace. It throws when the global
    // data module is missing, which inside a Transacao rolls the write back.
    GravarLog = [](const QString& chave, const QString& tabela, const QString& campo, const QString& anterior,
                   const QString& atual) {
        TDmGlobal* global = DmGlobal();
        if (!global) throw ESistemaError(QStringLiteral("O módulo de dados global não foi criado."));
        global->GravarLog(chave, tabela, campo, anterior, atual);
    };
    ServidorOmie = ServicoNcmOmie::ServidorConfigurado();

    // Binds the queries before the parameters are read; conexao() repeats the binding whenever the
    // main connection changes.
    Sistema()->AtribuirConexaoModulo(this);
    AppKey = Sistema()->LerParametro(QStringLiteral("API_NCM"), QStringLiteral("APP_KEY")).trimmed();
    AppSecret = Sistema()->LerParametro(QStringLiteral("API_NCM"), QStringLiteral("APP_SECRET")).trimmed();
}

TdmTabelaTIPI::~TdmTabelaTIPI()
{
    // The list stops its download first: no handler may run on a half-destroyed module.
    delete m_dwTabelaTipi;
}

db::Query* TdmTabelaTIPI::novaQuery(const QString& nome, const QStringList& sql)
{
    // Parented to the module, so Qt frees each query along with it.
    auto* q = new db::Query(this);
    q->setObjectName(nome);
    q->setSql(sql);
    return q;
}

db::Connection* TdmTabelaTIPI::conexao()
{
    // The queries follow the main connection should it have been replaced since.
    db::Connection* principal = Sistema()->connPrincipal();
    // m_sqlSecao stands for every query of the module: when it is bound to another connection, all
    // of them are rebound at once.
    if (m_sqlSecao->connection() != principal) Sistema()->AtribuirConexaoModulo(this);
    if (!principal) throw ESistemaError(QStringLiteral("Conexão principal não criada."));
    return principal;
}

QString TdmTabelaTIPI::PastaTabela()
{
    // The trailing slash lets callers append a file name directly, as in PastaTabela() +
    // kArquivoLista.
    return QDir(platform::PlatformInfo::dataDir()).filePath(QStringLiteral("tabela_tipi")) + QLatin1Char('/');
}

void TdmTabelaTIPI::AbrirSecoes()
{
    // Called for its rebinding side effect; closing before opening forces a fresh fetch.
    conexao();
    m_cdsSecao->close();
    m_cdsSecao->open();
}

void TdmTabelaTIPI::AbrirItens(const QString& secao)
{
    conexao();
    m_cdsTabTipi->close();
    // Kept so deletes and rate changes can reopen the same section afterwards.
    m_secaoAberta = secao;
    // LIKE prefix match: section "8471" gives "8471%", which selects items such as 84713012; the
    // query also keeps only TIPO_TT 'I'.
    m_sqlTabTipi->paramByName(QStringLiteral("COD")).setAsString(secao + QLatin1Char('%'));
    m_cdsTabTipi->open();
}

int TdmTabelaTIPI::ImportarListaNCM(ExibicaoProgresso* progresso)
{
    const QString caminho = PastaTabela() + kArquivoLista;
    // A missing file is not an error: it returns 0 before any connection or transaction is used.
    if (!QFileInfo::exists(caminho)) return 0;
    db::Connection* conn = conexao();
    const QStringList linhas = lerArquivo(caminho, kArquivoLista);
    if (progresso) {
        progresso->setTexto(QStringLiteral("Inserindo Dados Tabela TIPI - NCM..."));
        // One step per file line, header included, so the bar ends at its maximum.
        progresso->setMaximo(linhas.size());
        progresso->setPosicao(0);
    }
    Transacao transacao(conn);
    QSet<QString> gravados;
    // The stored codes are loaded once into a set, so each line needs no query; every code written
    // is added too, so a code repeated later in the file is skipped.
    m_sqlCodigos->close();
    for (m_sqlCodigos->open(); !m_sqlCodigos->eof(); m_sqlCodigos->next())
        gravados.insert(m_sqlCodigos->field(0).asString().trimmed());
    m_sqlCodigos->close();

    int escritas = 0;
    int validas = 0;
    // Reset on each run, so IgnoradasLista describes only the last import.
    m_ignoradasLista = {};
    for (int i = 0; i < linhas.size(); ++i) {
        if (progresso) progresso->Avancar();
        if (i == 0) continue; // the header
        TRegNCM reg;
        const ArquivoNCM::Linha tipo = ArquivoNCM::LerLinhaLista(linhas.at(i), reg);
        // Only malformed lines are counted; other non-valid kinds returned by LerLinhaLista are
        // passed over silently.
        if (tipo == ArquivoNCM::Linha::Malformada) ignorar(m_ignoradasLista, i + 1, linhas.at(i));
        if (tipo != ArquivoNCM::Linha::Valida) continue;
        // Counted before the duplicate check: a file whose every code is already stored still
        // counts as valid and returns 0, not an error.
        ++validas;
        // A code stored before, or earlier in this file, is left as it is.
        if (gravados.contains(reg.Codigo)) continue;
        try {
            m_sqlAtuRegTabelaTipi->paramByName(QStringLiteral("CODIGO")).setAsString(reg.Codigo);
            m_sqlAtuRegTabelaTipi->paramByName(QStringLiteral("DESC_COMPLETA")).setAsString(reg.DescricaoCompleta);
            m_sqlAtuRegTabelaTipi->paramByName(QStringLiteral("DESC")).setAsString(reg.Descricao);
            m_sqlAtuRegTabelaTipi->paramByName(QStringLiteral("TIPO")).setAsString(reg.Tipo);
            m_sqlAtuRegTabelaTipi->execSql();
        } catch (const db::DatabaseError& e) {
            // Throwing here leaves the Transacao uncommitted, so every row written earlier from
            // this file is rolled back.
            throw erroLinha(kArquivoLista, i + 1, mensagemDe(e));
        }
        gravados.insert(reg.Codigo);
        ++escritas;
    }
    // A file holding only its header and malformed lines throws here with the first bad line
    // quoted; the still-open transaction rolls back.
    if (validas == 0) throw semLinhaValida(kArquivoLista, m_ignoradasLista);
    transacao.commit();
    return escritas;
}

int TdmTabelaTIPI::AtualizarUnidadesTributarias(ExibicaoProgresso* progresso)
{
    const QString caminho = PastaTabela() + kArquivoUnidades;
    if (!QFileInfo::exists(caminho)) return 0;
    CursorEspera cursor;
    db::Connection* conn = conexao();
    const QStringList linhas = lerArquivo(caminho, kArquivoUnidades);
    if (progresso) {
        progresso->setTexto(QStringLiteral("Atualizando Unidade Tributária..."));
        progresso->setMaximo(linhas.size());
        progresso->setPosicao(0);
    }
    Transacao transacao(conn);
    int escritas = 0;
    int validas = 0;
    m_ignoradasUnidades = {};
    // Unlike the list import, no line is skipped as a header; LerLinhaUnidade judges every line.
    for (int i = 0; i < linhas.size(); ++i) {
        QString ncm, unidade, descricao;
        const ArquivoNCM::Linha tipo = ArquivoNCM::LerLinhaUnidade(linhas.at(i), ncm, unidade, descricao);
        if (tipo == ArquivoNCM::Linha::Malformada) ignorar(m_ignoradasUnidades, i + 1, linhas.at(i));
        if (tipo == ArquivoNCM::Linha::Valida) {
            ++validas;
            try {
                m_sqlUpdUnTrib->paramByName(QStringLiteral("UN_TRIB")).setAsString(unidade);
                m_sqlUpdUnTrib->paramByName(QStringLiteral("DESC_UN")).setAsString(descricao);
                m_sqlUpdUnTrib->paramByName(QStringLiteral("NCM")).setAsString(ncm);
                m_sqlUpdUnTrib->execSql();
            } catch (const db::DatabaseError& e) {
                throw erroLinha(kArquivoUnidades, i + 1, mensagemDe(e));
            }
            // An NCM absent from the table updates nothing and adds 0, so the result counts
            // matched codes, not valid lines.
            escritas += static_cast<int>(m_sqlUpdUnTrib->rowsAffected());
        }
        if (progresso) progresso->Avancar();
    }
    if (validas == 0) throw semLinhaValida(kArquivoUnidades, m_ignoradasUnidades);
    transacao.commit();
    return escritas;
}

bool TdmTabelaTIPI::InserirNCM(const QString& codigo, const QString& descricao, const QString& unidade)
{
    // Exactly 8 characters, each a digit: "8471301" (7 characters) or "8471301A" fail before any
    // query.
    bool digitos = codigo.size() == 8;
    for (QChar c : codigo)
        digitos = digitos && c.isDigit();
    if (!digitos) {
        Sistema()->MensagemAlerta(QStringLiteral("Código NCM inválido."));
        return false;
    }
    db::Connection* conn = conexao();
    m_sqlExiste->close();
    m_sqlExiste->paramByName(QStringLiteral("CODIGO")).setAsString(codigo);
    m_sqlExiste->open();
    // count(*) always yields one row, so field 0 is read without an eof check.
    const bool existe = m_sqlExiste->field(0).asInteger() > 0;
    m_sqlExiste->close();
    if (existe) {
        Sistema()->MensagemAlerta(QStringLiteral("O NCM informado já está cadastrado."));
        return false;
    }
    // A description of only spaces counts as empty.
    if (descricao.trimmed().isEmpty()) {
        Sistema()->MensagemAlerta(QStringLiteral("Informe a Descrição do NCM."));
        return false;
    }
    {
        // The row and its audit entry are stored together or not at all.
        Transacao transacao(conn);
        m_sqlInsere->paramByName(QStringLiteral("CODIGO")).setAsString(codigo);
        // DESC keeps the first 100 characters; the full text goes to DESC_COMPLETA.
        m_sqlInsere->paramByName(QStringLiteral("DESC")).setAsString(descricao.left(100));
        m_sqlInsere->paramByName(QStringLiteral("DESC_COMPLETA")).setAsString(descricao);
        // A blank or all-space unit is stored as NULL, not as an empty string.
        m_sqlInsere->paramByName(QStringLiteral("UN_TRIB"))
            .setValue(unidade.trimmed().isEmpty() ? db::Value() : db::Value(unidade.trimmed()));
        m_sqlInsere->execSql();
        // Audit row keyed by the code with empty old and new values; if it throws, the insert is
        // rolled back with it.
        GravarLog(codigo, kTabela, QStringLiteral("INSERIDO"), QString(), QString());
        transacao.commit();
    }
    // The section is the first four digits: 84713012 reopens section 8471 and places the cursor on
    // the new row.
    AbrirItens(codigo.left(4));
    m_cdsTabTipi->locate(QStringLiteral("CODIGO_TT"), {db::Value(codigo)});
    return true;
}

bool TdmTabelaTIPI::ExcluirNCM()
{
    // Nothing to delete when the grid is closed or empty.
    if (!m_cdsTabTipi->active() || m_cdsTabTipi->isEmpty()) return false;
    const QString codigo = m_cdsTabTipi->fieldByName(QStringLiteral("CODIGO_TT")).asString();
    // Refused only when both unit fields hold text; an item with just one of them filled may be
    // deleted.
    if (!m_cdsTabTipi->fieldByName(QStringLiteral("UN_TRIB_TT")).asString().trimmed().isEmpty() &&
        !m_cdsTabTipi->fieldByName(QStringLiteral("DESC_UN_TRIB_TT")).asString().trimmed().isEmpty()) {
        Erro(QStringLiteral("Não é permitido a exclusão de NCM com Unidade Tributária."));
        return false;
    }
    if (!Confirmacao(QStringLiteral("Confirma a Exclusão do NCM Selecionado?"))) return false;
    // Taken before the reopen, which resets the cursor.
    const int posicao = m_cdsTabTipi->recNo();
    {
        Transacao transacao(conexao());
        // Logged before the delete but in the same transaction, so both stay or neither does.
        GravarLog(codigo, kTabela, QStringLiteral("EXCLUIDO"), QString(), QString());
        m_sqlExclui->paramByName(QStringLiteral("CODIGO")).setAsString(codigo);
        m_sqlExclui->execSql();
        transacao.commit();
    }
    AbrirItens(m_secaoAberta);
    // The old position clamped to the new count: deleting record 5 of 5 leaves 4 records and the
    // cursor on record 4.
    if (!m_cdsTabTipi->isEmpty()) m_cdsTabTipi->setRecNo(std::min(posicao, m_cdsTabTipi->recordCount()));
    return true;
}

void TdmTabelaTIPI::AlterarAliquota(const QString& codigo, const QString& valor)
{
    // The percent sign is dropped, so "12,5%" is read as "12,5".
    const QString texto = valor.trimmed().remove(QLatin1Char('%'));
    // Typed as the screen shows it ("1.234,50") or with a plain point.
    QString numero = texto;
    // With a comma, points are thousands separators: "1.234,50" becomes "1234.50". Without one the
    // text is kept, so "1.5" keeps its decimal point.
    if (numero.contains(QLatin1Char(','))) numero.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    db::Decimal aliquota;
    // Empty text skips parsing and means clearing the rate; negative values are refused.
    if (!texto.isEmpty() && (!db::Decimal::parse(numero, aliquota) || aliquota.units < 0))
        throw ESistemaError(QStringLiteral("Alíquota inválida: \"%1\".").arg(valor));
    aliquota = aliquota.rescaled(2);
    // After rescaling to two places, 100 * 100 units is 100.00: "100" passes, "1.234,50" (1234.50)
    // is refused.
    if (!texto.isEmpty() && aliquota.units > 100 * 100)
        throw ESistemaError(QStringLiteral("Alíquota inválida: \"%1\".").arg(valor));
    db::Connection* conn = conexao();
    QString anterior;
    {
        db::Query q;
        q.setConnection(conn);
        q.setSql(QStringLiteral("select ALIQ_RET_TT from TABELA_TIPI where CODIGO_TT = :CODIGO"));
        q.paramByName(QStringLiteral("CODIGO")).setAsString(codigo);
        q.open();
        // An unknown code throws before anything is written.
        if (q.eof()) throw ESistemaError(QStringLiteral("NCM %1 não encontrado.").arg(codigo));
        // Formatted with two places like atual, so an unchanged rate gives equal strings; NULL
        // becomes an empty string, matching a cleared rate.
        anterior = q.field(0).isNull() ? QString() : q.field(0).asDecimal(2).toString();
        q.close();
    }
    const QString atual = texto.isEmpty() ? QString() : aliquota.toString();
    // No write and no audit row when nothing changes, e.g. "1,5" over a stored 1.50, or empty text
    // over NULL.
    if (anterior == atual) return;
    const int posicao = m_cdsTabTipi->recNo();
    {
        Transacao transacao(conn);
        // Empty text stores NULL, clearing the rate.
        m_sqlAliquota->paramByName(QStringLiteral("ALIQ")).setValue(texto.isEmpty() ? db::Value() : db::Value(aliquota));
        m_sqlAliquota->paramByName(QStringLiteral("CODIGO")).setAsString(codigo);
        m_sqlAliquota->execSql();
        GravarLog(codigo, kTabela, QStringLiteral("ALIQ_RET_TT"), anterior, atual);
        transacao.commit();
    }
    // The grid is refreshed only if it was open; its position is restored as in ExcluirNCM.
    if (m_cdsTabTipi->active()) {
        AbrirItens(m_secaoAberta);
        if (!m_cdsTabTipi->isEmpty()) m_cdsTabTipi->setRecNo(std::min(posicao, m_cdsTabTipi->recordCount()));
    }
}

void TdmTabelaTIPI::AtualizarPorDownload(ExibicaoProgresso* progresso)
{
    // A second call while a download runs is ignored, and the first display stays in use.
    if (m_dwTabelaTipi->EmAndamento()) return;
    // Read by the progress handler and downloadConcluido; cleared when the refresh ends.
    m_progressoDownload = progresso;
    m_emDownload = true;
    if (progresso) {
        progresso->setTexto(QStringLiteral("Baixando Arquivos Tabela TIPI - NCM..."));
        progresso->setMaximo(0);
        progresso->setPosicao(0);
    }
    // EmUso keeps Ocupado true while the display is updated, since that may let events run.
    m_dwTabelaTipi->OnProgress = [this](TWQDownloadItem&, qint64 maximo, qint64 posicao) {
        if (!m_progressoDownload) return;
        EmUso emUso(this);
        m_progressoDownload->setMaximo(maximo);
        m_progressoDownload->setPosicao(posicao);
    };
    // Completion hands control to downloadConcluido, which runs the imports.
    m_dwTabelaTipi->OnDownloadComplete = [this](QObject*) { downloadConcluido(); };
    m_dwTabelaTipi->Iniciar();
}

void TdmTabelaTIPI::CancelarDownload()
{
    // Completion is still reported afterwards; downloadConcluido then sees Cancelada and imports
    // nothing.
    m_dwTabelaTipi->Cancelar();
}

void TdmTabelaTIPI::downloadConcluido()
{
    // Held for the whole handler: the imports and message boxes may run events, and Ocupado stays
    // true until it returns.
    EmUso emUso(this);
    ExibicaoProgresso* progresso = m_progressoDownload;
    m_emDownload = false;
    if (m_dwTabelaTipi->Cancelada()) {
        // Files already fetched arrived whole; the table is left as it was.
        m_progressoDownload = nullptr;
        if (progresso) progresso->Fechar();
        const QString aviso = QStringLiteral("Atualização cancelada. A tabela não foi alterada.");
        // Alerta may run an event loop during which the module is deleted; the QPointer tells
        // whether the signal can still be emitted.
        QPointer<TdmTabelaTIPI> vivo(this);
        Alerta(aviso);
        if (vivo) emit AtualizacaoConcluida(false, aviso);
        return;
    }
    QString erro;
    // Which files were on disk to import, as the download left them.
    const bool haviaLista = QFileInfo::exists(PastaTabela() + kArquivoLista);
    const bool haviaUnidades = QFileInfo::exists(PastaTabela() + kArquivoUnidades);
    bool importouLista = false;
    bool importouUnidades = false;
    // The imports hold the main connection's transaction: no "Cancelar", and no window may
    // post through that connection until they end.
    if (progresso) progresso->setInterrompivel(false);
    try {
        ImportarListaNCM(progresso);
        // Set only once the import has returned: a throw from the list import also skips the units
        // import and leaves both flags false.
        importouLista = haviaLista;
        AtualizarUnidadesTributarias(progresso);
        importouUnidades = haviaUnidades;
        AbrirSecoes();
    } catch (const std::exception& e) {
        erro = mensagemDe(e);
    }
    QStringList falhas;
    QStringList antigosImportados;
    // A failed download keeps the copy already on disk; if that copy was imported, the message
    // names it.
    for (const TWQDownloadItem* item : m_dwTabelaTipi->Falhas()) {
        // Carriage returns become spaces so each failure stays on one line of the message.
        falhas.append(item->Arquivo + QStringLiteral(": ") + QString(item->UltimoErro).replace(QLatin1Char('\r'), QLatin1Char(' ')));
        if ((item->Arquivo == kArquivoLista && importouLista) || (item->Arquivo == kArquivoUnidades && importouUnidades))
            antigosImportados.append(item->Arquivo);
    }
    QStringList ignoradas;
    // Skipped lines are reported only for files that were actually imported.
    if (importouLista && !m_ignoradasLista.Descricao(kArquivoLista).isEmpty())
        ignoradas.append(m_ignoradasLista.Descricao(kArquivoLista));
    if (importouUnidades && !m_ignoradasUnidades.Descricao(kArquivoUnidades).isEmpty())
        ignoradas.append(m_ignoradasUnidades.Descricao(kArquivoUnidades));
    // Released and closed before the messages, which may let events run.
    m_progressoDownload = nullptr;
    if (progresso) progresso->Fechar();

    QPointer<TdmTabelaTIPI> vivo(this);
    QString aviso;
    if (!falhas.isEmpty()) {
        aviso = QStringLiteral("Não foi possível baixar:\n") + falhas.join(QLatin1Char('\n'));
        if (!antigosImportados.isEmpty())
            aviso += QStringLiteral("\nFoi importado o arquivo que já estava na pasta: ") +
                     antigosImportados.join(QStringLiteral(", ")) + QLatin1Char('.');
    }
    if (!ignoradas.isEmpty()) aviso += (aviso.isEmpty() ? QString() : QStringLiteral("\n")) + ignoradas.join(QLatin1Char('\n'));
    // An import error is shown as an error with any warnings appended; otherwise warnings alone
    // are shown as an alert.
    if (!erro.isEmpty()) {
        Erro(aviso.isEmpty() ? erro : erro + QStringLiteral("\n") + aviso);
    } else if (!aviso.isEmpty()) {
        Alerta(aviso);
        if (falhas.isEmpty()) aviso.clear(); // skipped lines alone do not fail the refresh
    }
    // Success needs no import error and no failed download; the message is the error when there is
    // one, else the warning about failed downloads.
    if (vivo) emit AtualizacaoConcluida(erro.isEmpty() && falhas.isEmpty(), erro.isEmpty() ? aviso : erro);
}

QString TdmTabelaTIPI::GerarListaOmie(ExibicaoProgresso* progresso)
{
    // Closes the display on every exit, including an exception from the service or the file write.
    struct Fechar
    {
        ExibicaoProgresso* p;
        ~Fechar()
        {
            if (p) p->Fechar();
        }
    } fechar{progresso};
    if (progresso) progresso->setTexto(QStringLiteral("Baixando Arquivos Tabela TIPI - NCM Via Omie..."));
    const QStringList linhas = BaixarListaOmie(ServidorOmie, AppKey, AppSecret, [progresso](int pagina, int total) {
        if (!progresso) return;
        // The total is known only when the first page answers, so the maximum is set then: with 40
        // pages the bar goes from 1 of 40 to 40 of 40.
        if (pagina == 1) progresso->setMaximo(total);
        progresso->setPosicao(pagina);
    });
    return GravarListaOmie(linhas);
}

QStringList TdmTabelaTIPI::BaixarListaOmie(const QString& servidor, const QString& appKey, const QString& appSecret,
                                           const std::function<void(int pagina, int total)>& aoLerPagina)
{
    ServicoNcmOmie servico(servidor, appKey, appSecret);
    QStringList linhas{QStringLiteral("NCM;DESCRICAO")};
    linhas += servico.TodasAsPaginas(aoLerPagina);
    return linhas;
}

QString TdmTabelaTIPI::GravarListaOmie(const QStringList& linhas)
{
    const QString pasta = PastaTabela();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(pasta))
        throw ESistemaError(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(QDir::toNativeSeparators(pasta)));
    const QString caminho = pasta + kArquivoLista;
    // QSaveFile writes to a temporary file and replaces LISTA_NCM.csv only on commit, so a failed
    // write leaves the previous list in place.
    QSaveFile arquivo(caminho);
    // Encoded as Windows-1252 with CRLF line ends, the last line included.
    if (!arquivo.open(QIODevice::WriteOnly) ||
        arquivo.write(db::Win1252::encode(linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))) < 0 ||
        !arquivo.commit())
        throw ESistemaError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                .arg(QDir::toNativeSeparators(caminho), arquivo.errorString()));
    Informacao(QStringLiteral("Arquivo salvo em \"%1\".").arg(QDir::toNativeSeparators(caminho)));
    return caminho;
}
