/*
 * Runs the program's stored reports for a window: it lists the reports kept for a form, lets the
 * operator choose one through the callbacks in janelas, loads its definition from the database,
 * fills fixed variables and data sources, prepares pages and hands them to preview, printer,
 * PDF/HTML export or e-mail. Database reads go through ler, which over a remote server runs them
 * in the background under a cancellable progress display, and otherwise on the calling thread.
 * Sort orders from the report or from the designer are applied to the caller's datasets, with
 * their previous orders kept in m_ordensAntes and put back afterwards. The designer path saves a
 * definition back, either updating its row or inserting a new one.
 */
#include "TdmFastReport.h"

#include "ErroRelatorio.h"
#include "ExportadorRelatorio.h"
#include "ExpressaoRelatorio.h"
#include "FonteClientDataSet.h"
#include "PintorRelatorio.h"

#include "controls/ProgressoTrabalho.h"
#include "core/CpfCnpj.h"
#include "core/ESistemaError.h"
#include "core/DataRotinas.h"
#include "core/TSistema.h"
#include "core/TextoRotinas.h"
#include "db/DatabaseError.h"
#include "db/Query.h"
#include "platform/PlatformInfo.h"
#include "platform/TrabalhoSegundoPlano.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QWidget>

namespace {

// The name under which the caller's main dataset is registered as a report source and listed among
// the sort targets.
const QString kDatasetPrincipal = QStringLiteral("frxDBDataset1");

db::Connection* conexao()
{
    return Sistema()->connPrincipal();
}

std::unique_ptr<db::Query> consulta(const QStringList& sql)
{
    // Runs on the main connection on the current thread, unlike ler; the writes and the code
    // generator use it.
    auto q = std::make_unique<db::Query>();
    q->setConnection(conexao());
    q->setSql(sql);
    return q;
}

// The column of a field the select names; a table changed under the program says so.
int coluna(const db::Query::Rows& lidas, const QString& nome)
{
    const int i = lidas.column(nome);
    if (i < 0)
        throw ErroRelatorio(QStringLiteral("Campo \"%1\" não lido.").arg(nome));
    return i;
}

// The ordering text: fields separated by ";", descending when "@DESC" occurs anywhere.
void lerOrdem(const QString& ordem, QString& campos, bool& decrescente)
{
    // For example "NOME;DATA @DESC" gives fields "NOME;DATA" and decrescente true; the marker is
    // removed wherever it sits, then the ends are trimmed.
    decrescente = ordem.contains(QLatin1String("@DESC"));
    campos = QString(ordem).remove(QLatin1String("@DESC")).trimmed();
}

// A statement that can only read: one select, without locking clauses. The data layer runs
// such a text in a read-only transaction, where even a procedure it calls cannot write.
bool consultaSomenteLeitura(const QString& sql)
{
    // The text must start with select, after any whitespace and in any case; the lock test runs on
    // the raw text, so those words anywhere in it count.
    static const QRegularExpression select(QStringLiteral("^\\s*select\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bloqueio(QStringLiteral("\\bwith\\s+lock\\b|\\bfor\\s+update\\b"), QRegularExpression::CaseInsensitiveOption);
    return select.match(sql).hasMatch() && !bloqueio.match(sql).hasMatch();
}

} // namespace

TdmFastReport::Janelas& TdmFastReport::janelasPadrao()
{
    // Function-local static: built on the first call and shared by every caller.
    static Janelas j;
    return j;
}

const QList<std::array<QString, 3>>& TdmFastReport::FuncoesQtx()
{
    // Each entry holds the upper-case name FuncaoUsuario compares against, the declaration
    // registered with the engine, and its description.
    static const QList<std::array<QString, 3>> f{
        {QStringLiteral("EXTENSOMOEDA"), QStringLiteral("function ExtensoMoeda(xValor: Currency): string"), QStringLiteral("Valor por Extenso - Moeda")},
        {QStringLiteral("EXTENSO"), QStringLiteral("function Extenso(xValor: Currency): string"), QStringLiteral("Valor por Extenso")},
        {QStringLiteral("REMOVECARACTERSTRING"), QStringLiteral("function RemoveCaracterString(xValor, xCaracter: String): string"),
         QStringLiteral("Remove caractere de String")},
        {QStringLiteral("SUBSTITUICARACTERSTRING"),
         QStringLiteral("function SubstituiCaracterString(xValor, xCaracter, xSubstituto: String): string"),
         QStringLiteral("Substitui um caractere por outro caractere dentro da String")},
        {QStringLiteral("PROXIMODIAUTIL"), QStringLiteral("function ProximoDiaUtil(xData: Date): Date"),
         QStringLiteral("Retorna o próximo dia útil da data informada")},
        {QStringLiteral("FORMATARCPFCNPJ"), QStringLiteral("function FormatarCpfCnpj(xCpfCnpj: String): string"), QStringLiteral("Formatar CPF/CNPJ")},
    };
    return f;
}

// Not the owner's child: the runner lives on its caller's stack, and an owner closed while a
// read waits in the background must not delete it under that caller.
TdmFastReport::TdmFastReport(QWidget* dono) : janelas(janelasPadrao()), m_dono(dono)
{
    TSistema* s = Sistema();
    CodEmpresa = s->CodigoEmpresa();
    // Company name, base report, e-mail choice and PDF font embedding all come from this parameter
    // group.
    const QString grupo = QStringLiteral("CONFIG_RELATORIOS");
    QHash<QString, QString> config;
    if (lerEmSegundoPlano()) {
        // Over a server the group comes in one read, off the window's thread like the others.
        const db::Query::Rows l = ler({QStringLiteral("select PARAM_PA, VALOR_PA from PARAM"), QStringLiteral("where GRUPO_PA = :GRUPO")},
                            [grupo](db::Query& q) { q.paramByName(QStringLiteral("GRUPO")).setAsString(grupo); },
                            QStringLiteral("as configurações dos relatórios"));
        const int nome = coluna(l, QStringLiteral("PARAM_PA")), valor = coluna(l, QStringLiteral("VALOR_PA"));
        for (const std::vector<db::Value>& r : l.values) {
            const QString chave = r.at(static_cast<size_t>(nome)).asString().trimmed();
            // A key repeated in the table keeps the value of its first row.
            if (!config.contains(chave))
                config.insert(chave, r.at(static_cast<size_t>(valor)).asString());
        }
    } else {
        // Without a background read, each of the four parameters is read on its own through the
        // system object.
        for (const QString& nome : {QStringLiteral("NOME_EMPRESA"), QStringLiteral("RELATORIO_BASE"),
                                   QStringLiteral("EMAIL_PADRAO"), QStringLiteral("EMBUTIR_FONTES_PDF")})
            config.insert(nome, s->LerParametro(grupo, nome));
    }
    NomeEmpresa = config.value(QStringLiteral("NOME_EMPRESA"));
    RelatorioBase = config.value(QStringLiteral("RELATORIO_BASE"));
    // Only the exact text "S" turns an option on; empty or any other value leaves it off.
    EmailPadrao = config.value(QStringLiteral("EMAIL_PADRAO")) == QLatin1String("S");
    EmbutirFontesPdf = config.value(QStringLiteral("EMBUTIR_FONTES_PDF")) == QLatin1String("S");
    // An empty or missing base report name falls back to a fixed file name.
    if (RelatorioBase.isEmpty())
        RelatorioBase = QStringLiteral("RelatorioBase2.fr3");
    // The extra functions are registered so the engine offers them, and every call to them is
    // routed to FuncaoUsuario.
    for (const auto& f : FuncoesQtx())
        m_report.registrarFuncao(f[1], f[2], QStringLiteral("QTX - Funções"));
    m_report.setTratadorFuncao([this](const QString& nome, const QVariantList& args) { return FuncaoUsuario(nome, args); });
}

TdmFastReport::~TdmFastReport() = default;

void TdmFastReport::AdicionarDataset(const QString& nomeUsuario, db::ClientDataSet* dataSet)
{
    // Kept by pointer with its user name; Preparar registers it as a source under that name, and
    // the sort code finds it by the same name.
    m_extras.append({nomeUsuario, dataSet});
}

QVariant TdmFastReport::FuncaoUsuario(const QString& nome, const QVariantList& a)
{
    // Missing arguments read as an invalid QVariant, so a call with too few gets zero, an empty
    // string or a null date instead of an index error.
    const auto arg = [&](int i) { return i < a.size() ? a[i] : QVariant(); };
    // Only the amount-in-words calls are wrapped: their exceptions become ErroRelatorio carrying
    // the function name, which executarLista shows before bringing the list back.
    try {
        if (nome == QLatin1String("EXTENSOMOEDA"))
            return TSistema::Extenso(arg(0).toDouble(), QStringLiteral("M"));
        if (nome == QLatin1String("EXTENSO"))
            return TSistema::Extenso(arg(0).toDouble(), QString());
    } catch (const std::exception& e) {
        throw ErroRelatorio(QStringLiteral("%1: %2").arg(nome, QString::fromUtf8(e.what())));
    }
    // An empty text to remove or replace returns the first argument unchanged.
    if (nome == QLatin1String("REMOVECARACTERSTRING"))
        return arg(1).toString().isEmpty() ? arg(0).toString() : arg(0).toString().remove(arg(1).toString(), Qt::CaseSensitive);
    if (nome == QLatin1String("SUBSTITUICARACTERSTRING"))
        return arg(1).toString().isEmpty() ? arg(0).toString()
                                           : arg(0).toString().replace(arg(1).toString(), arg(2).toString(), Qt::CaseSensitive);
    if (nome == QLatin1String("PROXIMODIAUTIL"))
        return DataRotinas::ProximoDiaUtil(arg(0).toDateTime());
    if (nome == QLatin1String("FORMATARCPFCNPJ"))
        return CpfCnpj::formataCGCCPF(arg(0).toString());
    // Unknown names return an invalid QVariant.
    return {};
}

void TdmFastReport::bloquearDono(bool bloquear)
{
    // Without an owner this does nothing; with one, its repainting is switched off while blocked.
    if (m_dono)
        m_dono->setUpdatesEnabled(!bloquear);
}

// --- choosing and loading -------------------------------------------------------------

bool TdmFastReport::lerEmSegundoPlano() const
{
    // A local file has no link to hang, and a read inside the program's own open transaction
    // must see what that transaction wrote: both are read on the window's thread, as ever.
    const db::Connection* principal = conexao();
    // The call must also come from the owner's thread, because the progress display is placed over
    // the owner; the Database parameter naming a remote location is the last test.
    return principal && m_dono && QThread::currentThread() == m_dono->thread() && !principal->explicitTransaction() &&
           db::Connection::isRemoteLocation(principal->param(QStringLiteral("Database")));
}

db::Query::Rows TdmFastReport::ler(const QStringList& sql, std::function<void(db::Query&)> parametros,
                                   const QString& oQue)
{
    // The SQL and the parameter setter are captured by value, so the same read can run on another
    // connection and thread.
    const auto lerEm = [sql, parametros](db::Connection& c) {
        db::Query q;
        q.setConnection(&c);
        q.setSql(sql);
        if (parametros)
            parametros(q);
        return q.readAll();
    };
    db::Connection* principal = conexao();
    if (!principal)
        throw ESistemaError(QStringLiteral("Conexão principal não criada."));
    if (!lerEmSegundoPlano())
        return lerEm(*principal);

    // Shared so the background lambda, which captures it by value, can fill the rows that this
    // call then moves out.
    auto lidas = std::make_shared<db::Query::Rows>();
    // The owner's painting is held while a report loads; the station under the display must
    // go on painting what it scans.
    QPointer<QWidget> dono(m_dono);
    // Remembers whether painting was held, so exactly that state is put back.
    const bool retido = !dono->updatesEnabled();
    if (retido)
        dono->setUpdatesEnabled(true);
    // Runs on both the normal and the thrown path; the QPointer check skips an owner deleted
    // during the read.
    const auto devolver = [&] {
        if (retido && dono)
            dono->setUpdatesEnabled(false);
    };
    // Over the window in use: a modal preview or designer above the owner (printing, a sort
    // from the preview) would leave the display, and its "Cancelar", out of reach beneath it.
    QWidget* sobre = QApplication::activeModalWidget();
    if (!sobre)
        sobre = dono;
    bool lidasTodas = false;
    try {
        // The read runs on a connection built from the main one's parameters; a false result,
        // meaning it did not finish, becomes ErroCancelado.
        lidasTodas = ProgressoTrabalho::LerNoServidor(sobre, principal->params(), oQue,
                                                      [=](db::Connection& conexao) { *lidas = lerEm(conexao); });
    } catch (...) {
        devolver();
        throw;
    }
    devolver();
    if (!lidasTodas)
        throw platform::ErroCancelado();
    return std::move(*lidas);
}

void TdmFastReport::AbrirLista()
{
    // The key is bound as a parameter: a window name never becomes SQL text.
    const QString formulario = Formulario;
    db::Query::Rows l = ler({QStringLiteral("select CODIGO_RP, DESCRICAO_RP, PADRAO_RP, ORDEM_RP, USUARIO_RP from REPORTS"),
                   QStringLiteral("where FORMULARIO_RP = :FORMULARIO"), QStringLiteral("order by DESCRICAO_RP")},
                  [formulario](db::Query& q) { q.paramByName(QStringLiteral("FORMULARIO")).setAsString(formulario); },
                  QStringLiteral("a lista de relatórios"));
    // The rows replace the list's data; EscolherRelatorio, linhaDaLista and the save path search
    // that list by CODIGO_RP.
    m_lista.setData(l.fields, std::move(l.values));
}

bool TdmFastReport::EscolherRelatorio()
{
    // Cleared first, so a failed or cancelled choice leaves no earlier code behind.
    CodigoRelatorio = 0;
    // The dataset's current order is kept; a report whose ORDEM_RP is empty runs with it.
    if (m_dataSet)
        OrdemOriginal = m_dataSet->indexFieldNames();
    if (Formulario.isEmpty()) {
        Alerta(QStringLiteral("DMFastReport: Formulário de origem não informado"));
        return false;
    }
    AbrirLista();
    if (m_lista.isEmpty()) {
        Alerta(QStringLiteral("DMFastReport: Não existe nenhum relatório configurado para o formulário \"%1\".").arg(Formulario));
        return false;
    }
    m_lista.first();
    // Without a selection callback the code stays 0 and the method returns false.
    CodigoRelatorio = janelas.selecionar ? janelas.selecionar(*this) : 0;
    // setRecNo counts from 1 while linhaDaLista counts from 0: row 0 is record 1.
    if (CodigoRelatorio > 0 && linhaDaLista(CodigoRelatorio) >= 0)
        m_lista.setRecNo(linhaDaLista(CodigoRelatorio) + 1);
    return CodigoRelatorio > 0;
}

int TdmFastReport::linhaDaLista(int codigo) const
{
    const int campo = m_lista.fieldIndex(QStringLiteral("CODIGO_RP"));
    // A list without a CODIGO_RP field, such as one not yet opened, gives -1 at once.
    for (int i = 0; campo >= 0 && i < m_lista.recordCount(); ++i)
        if (m_lista.value(i, campo).asInteger() == codigo)
            return i;
    return -1;
}

QString TdmFastReport::Descricao(const db::ClientDataSet& lista, int codigo)
{
    const int c = lista.fieldIndex(QStringLiteral("CODIGO_RP")), d = lista.fieldIndex(QStringLiteral("DESCRICAO_RP"));
    // The first row with the code wins; no match, or a list without either field, gives an empty
    // text.
    for (int i = 0; c >= 0 && d >= 0 && i < lista.recordCount(); ++i)
        if (lista.value(i, c).asInteger() == codigo)
            return lista.value(i, d).asString();
    return {};
}

bool TdmFastReport::DescricaoExiste(const db::ClientDataSet& lista, const QString& descricao)
{
    const int d = lista.fieldIndex(QStringLiteral("DESCRICAO_RP"));
    for (int i = 0; d >= 0 && i < lista.recordCount(); ++i)
        if (lista.value(i, d).asString() == descricao)
            return true;
    return false;
}

void TdmFastReport::Executar()
{
    try {
        executarLista();
    } catch (const platform::ErroCancelado&) {
        // "Cancelar" on a read from the server, or the owner closed meanwhile: the run ends
        // there, as the operator asked.
        bloquearDono(false);
    }
}

void TdmFastReport::executarLista()
{
    // The list comes back after each report closes, until EscolherRelatorio returns false.
    while (EscolherRelatorio()) {
        bloquearDono(true);
        // Run mode, not the designer: ObjetoClicado refuses re-sorting while this is false.
        Projetando = false;
        try {
            CarregarRelatorio(m_report, CodigoRelatorio, QString());
            const int linha = linhaDaLista(CodigoRelatorio);
            // The row's ORDEM_RP wins; an empty one, or a code missing from the list, falls back
            // to the order kept by EscolherRelatorio.
            const QString ordem = linha < 0 ? QString() : m_lista.value(linha, m_lista.fieldIndex(QStringLiteral("ORDEM_RP"))).asString();
            Ordenacao = ordem.isEmpty() ? OrdemOriginal : ordem;
            // Variables and sort orders are set before preparing; the order is put back both when
            // the preview returns and when it throws.
            DefinirVariaveis();
            PrepararOrdenacao();
            try {
                // With PreviewProprio the callback does its own preparing; otherwise the pages are
                // prepared and kept in m_preparado for preview, printing and e-mail.
                if (PreviewProprio) {
                    if (janelas.visualizarProprio)
                        janelas.visualizarProprio(*this);
                } else {
                    PrepararEGuardar();
                    if (janelas.visualizar)
                        janelas.visualizar(*this);
                }
            } catch (...) {
                RestaurarOrdenacao();
                throw;
            }
            RestaurarOrdenacao();
        } catch (const ErroRelatorio& e) {
            // A broken report is reported and the list comes back, so another one can be chosen.
            bloquearDono(false);
            Erro(e.message());
            continue;
        } catch (...) {
            // Any other error unblocks the owner and leaves the loop.
            bloquearDono(false);
            throw;
        }
        bloquearDono(false);
    }
}

void TdmFastReport::CarregarRelatorio(relatorio::MotorRelatorio& alvo, int codigo, const QString& nomeArquivo)
{
    QStringList sql{QStringLiteral("select ARQUIVO_RP, ORDEM_RP, DESCRICAO_RP, NOMEARQUIVO_RP from REPORTS")};
    // A code above zero selects by CODIGO_RP; zero or less selects by file name, which is how
    // Preparar loads the base report.
    sql << (codigo > 0 ? QStringLiteral("where CODIGO_RP=:CODIGO") : QStringLiteral("where NOMEARQUIVO_RP=:NOME"));
    // Only the last path part is matched: "C:\rel\Base.fr3" becomes "Base.fr3", since backslashes
    // become slashes before QFileInfo splits the path.
    const QString arquivo = QFileInfo(QString(nomeArquivo).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    const db::Query::Rows l = ler(
        sql,
        [codigo, arquivo](db::Query& q) {
            if (codigo > 0)
                q.paramByName(QStringLiteral("CODIGO")).setAsInteger(codigo);
            else
                q.paramByName(QStringLiteral("NOME")).setAsString(arquivo);
        },
        QStringLiteral("o relatório"));
    // No row found leaves the target untouched, holding whatever definition it had.
    if (l.values.empty())
        return;
    const std::vector<db::Value>& linha = l.values.front();
    const QByteArray bytes = linha.at(static_cast<size_t>(coluna(l, QStringLiteral("ARQUIVO_RP")))).asBytes();
    // The name falls back from the description to the file name and then to the code as text.
    QString nome = linha.at(static_cast<size_t>(coluna(l, QStringLiteral("DESCRICAO_RP")))).asString();
    if (nome.isEmpty())
        nome = linha.at(static_cast<size_t>(coluna(l, QStringLiteral("NOMEARQUIVO_RP")))).asString();
    if (nome.isEmpty())
        nome = QString::number(codigo);
    relatorio::DefinicaoRelatorio d = relatorio::DefinicaoRelatorio::carregar(bytes, nome);
    if (d.nome.isEmpty())
        d.nome = nome;
    // The target is changed only after the read and the load succeeded, so a failure before this
    // leaves the previous report in place.
    alvo.limpar();
    alvo.setDefinicao(d);
}

void TdmFastReport::DefinirVariaveis()
{
    using relatorio::ExpressaoRelatorio;
    // Cleared first, so variables of a previous report do not remain; the caller's Variaveis are
    // set last.
    m_report.limparVariaveis();
    m_report.setVariavel(QStringLiteral("TITULO_RELATORIO"), ExpressaoRelatorio::constanteTexto(Titulo));
    m_report.setVariavel(QStringLiteral("NOME_EMPRESA"), ExpressaoRelatorio::constanteTexto(NomeEmpresa));
    m_report.setVariavel(QStringLiteral("COD_EMPRESA"), ExpressaoRelatorio::constanteTexto(CodEmpresa));
    // The code goes in as plain number text, while the others are wrapped as text constants.
    m_report.setVariavel(QStringLiteral("CODIGO_RELATORIO"), QString::number(CodigoRelatorio));
    for (const auto& [nome, valor] : Variaveis)
        m_report.setVariavel(nome, ExpressaoRelatorio::constanteTexto(valor));
}

relatorio::RelatorioPreparado TdmFastReport::Preparar()
{
    // Each call builds a fresh engine from m_report's definition, variables and functions, so
    // m_report itself is never prepared and keeps its definition as loaded or designed.
    relatorio::MotorRelatorio motor;
    const relatorio::DefinicaoRelatorio& propria = m_report.definicao();
    relatorio::DefinicaoRelatorio definicao = propria;
    // A definition naming a base is merged over the company's base report; if that load finds
    // nothing, the definition is used alone.
    if (!propria.base.isEmpty()) {
        // Whatever base the definition names, the company's base report is the one used.
        relatorio::MotorRelatorio modelo;
        CarregarRelatorio(modelo, 0, RelatorioBase.isEmpty() ? propria.base : RelatorioBase);
        if (!modelo.definicao().vazia())
            definicao = propria.sobreBase(modelo.definicao());
    }
    motor.setDefinicao(definicao);
    motor.limparVariaveis();
    for (const auto& [n, v] : m_report.variaveis())
        motor.setVariavel(n, v);
    for (const auto& f : m_report.funcoes())
        motor.registrarFuncao(f.declaracao, f.descricao, f.categoria);
    motor.setTratadorFuncao([this](const QString& nome, const QVariantList& args) { return FuncaoUsuario(nome, args); });

    // Sources from a previous preparation are dropped here; m_fontes and m_consultas keep the new
    // ones alive while the engine reads them.
    m_fontes.clear();
    m_consultas.clear();
    // During batch printing m_vinculo points at the batch dataset, which then takes the main
    // source's place.
    db::ClientDataSet* principal = m_vinculo ? m_vinculo.data() : m_dataSet.data();
    if (principal) {
        m_fontes.push_back(std::make_unique<relatorio::FonteClientDataSet>(kDatasetPrincipal, principal));
        motor.registrarFonte(m_fontes.back().get());
    }
    for (const auto& [nome, cds] : m_extras)
        if (cds) {
            m_fontes.push_back(std::make_unique<relatorio::FonteClientDataSet>(nome, cds));
            motor.registrarFonte(m_fontes.back().get());
        }
    // Datasets with a query of their own read it now, on the main connection. Only a
    // plain select is run, and it runs in a read-only transaction: a definition reads the
    // database and never changes it.
    for (const auto& ds : definicao.datasets)
        if (!ds.sql.isEmpty() && !motor.fonte(ds.nome)) {
            if (!consultaSomenteLeitura(ds.sql))
                throw ErroRelatorio(QStringLiteral("Relatório \"%1\": dataset \"%2\": só uma consulta (select) sem bloqueio de registros é aceita")
                                        .arg(definicao.nome, ds.nome));
            auto cds = std::make_unique<db::ClientDataSet>();
            try {
                // The query text is split into lines for setSql; database errors become
                // ErroRelatorio naming report and dataset, so the list comes back.
                db::Query::Rows l = ler(ds.sql.split(QLatin1Char('\n')), {}, QStringLiteral("os dados do relatório"));
                cds->setData(l.fields, std::move(l.values));
            } catch (const db::DatabaseError& e) {
                throw ErroRelatorio(QStringLiteral("Relatório \"%1\": dataset \"%2\": %3").arg(definicao.nome, ds.nome, e.message()));
            }
            m_fontes.push_back(std::make_unique<relatorio::FonteClientDataSet>(ds.nome, cds.get()));
            motor.registrarFonte(m_fontes.back().get());
            // Owned here, so the source's pointer stays valid until the next Preparar clears it.
            m_consultas.push_back(std::move(cds));
        }
    return motor.preparar();
}

relatorio::RelatorioPreparado& TdmFastReport::PrepararEGuardar()
{
    m_preparado = Preparar();
    return m_preparado;
}

// --- printing and e-mail --------------------------------------------------------------

bool TdmFastReport::Imprimir(QPrinter& impressora, const relatorio::RelatorioPreparado& r, bool comDialogo)
{
    // No pages prints nothing, and true lets a batch loop go on.
    if (r.paginas.empty())
        return true;
    // A refused dialog returns false, which stops batch printing.
    if (comDialogo && janelas.dialogoImpressao && !janelas.dialogoImpressao(impressora))
        return false;
    // Full page puts coordinates at the paper's corner, matching the layout without margins.
    impressora.setFullPage(true);
    impressora.setPageLayout(relatorio::PintorRelatorio::layoutPagina(r.paginas.front().tamanho));
    QPainter p;
    if (!p.begin(&impressora))
        throw ErroRelatorio(QStringLiteral("Não foi possível iniciar a impressão"));
    const relatorio::PintorRelatorio pintor(r);
    for (size_t i = 0; i < r.paginas.size(); ++i) {
        if (i > 0) {
            // Each page sets its own size before newPage, so mixed sizes and orientations print on
            // matching paper.
            impressora.setPageLayout(relatorio::PintorRelatorio::layoutPagina(r.paginas[i].tamanho));
            impressora.newPage();
        }
        pintor.desenhar(p, static_cast<int>(i));
    }
    p.end();
    return true;
}

void TdmFastReport::ImprimirEmLotes(int registrosPorLote)
{
    // Zero or negative batch sizes become 1.
    const int n = std::max(1, registrosPorLote);
    db::ClientDataSet* origem = m_dataSet;
    if (!origem || !origem->active())
        throw ErroRelatorio(QStringLiteral("DMFastReport: o relatório não tem um dataset principal para imprimir em lotes"));
    // The rows are read by position, so the caller's dataset keeps its record.
    db::ClientDataSet lote;
    // The batch dataset copies the source's fields and becomes the main source through m_vinculo
    // while this runs; a throw clears it before passing on.
    lote.createDataSet(origem->fieldDefs());
    m_vinculo = &lote;
    QPrinter impressora(QPrinter::HighResolution);
    // Only the first batch goes through the print dialog; later ones reuse the printer as set
    // then.
    bool comDialogo = true;
    int lotes = 0;
    try {
        const int total = origem->recordCount();
        // For example 25 rows with n 10 give batches of rows 0-9, 10-19 and 20-24.
        for (int inicio = 0; inicio < total; inicio += n) {
            std::vector<std::vector<db::Value>> linhas;
            for (int i = inicio; i < std::min(total, inicio + n); ++i) {
                std::vector<db::Value> linha;
                for (int c = 0; c < origem->fieldCount(); ++c)
                    linha.push_back(origem->value(i, c));
                linhas.push_back(std::move(linha));
            }
            lote.setData(origem->fieldDefs(), std::move(linhas));
            lote.first();
            const relatorio::RelatorioPreparado r = Preparar();
            ++lotes;
            // Called before each batch with its number, counting from 1.
            if (janelas.aoImprimirLote)
                janelas.aoImprimirLote(impressora, lotes);
            // A refused dialog ends the loop; batches already printed stay printed.
            if (!Imprimir(impressora, r, comDialogo))
                break;
            comDialogo = false;
        }
    } catch (...) {
        m_vinculo = nullptr;
        throw;
    }
    m_vinculo = nullptr;
}

void TdmFastReport::ExportarParaEmail(const QString& pasta, const QString& pdf, const QString& html)
{
    // An existing folder is left as it is.
    QDir().mkdir(pasta);
    // Pages are prepared here only when none are kept from the preview.
    if (m_preparado.paginas.empty())
        PrepararEGuardar();
    const relatorio::ExportadorRelatorio exp(m_preparado, Titulo);
    exp.pdf(QDir(pasta).filePath(pdf));
    exp.html(QDir(pasta).filePath(html));
}

void TdmFastReport::EnviarEmail()
{
    const QString pasta = QDir(platform::PlatformInfo::dataDir()).filePath(QStringLiteral("Email"));
    ExportarParaEmail(pasta, QStringLiteral("export.pdf"), QStringLiteral("export.html"));
    const QString anexo = QDir(pasta).filePath(QStringLiteral("export.pdf"));
    // EMAIL_PADRAO = S sends through the program's own mail window with the PDF attached; the HTML
    // export is then not used.
    if (EmailPadrao) {
        if (janelas.janelaEmail)
            janelas.janelaEmail(QStringLiteral("Enviar Relatório"), QStringLiteral("Relatório em Anexo..."), anexo);
        else
            Alerta(QStringLiteral("A janela de e-mail não está disponível."));
        return;
    }
    QFile f(QDir(pasta).filePath(QStringLiteral("export.html")));
    QString corpo;
    // The HTML export becomes the body of the desktop mail; if it cannot be opened the body stays
    // empty.
    if (f.open(QIODevice::ReadOnly))
        corpo = TextoRotinas::SubstituirSimbolos(QString::fromUtf8(f.readAll()));
    // Without a desktop mail callback nothing is sent and no message is shown.
    if (!janelas.emailDesktop)
        return;
    try {
        janelas.emailDesktop(AssuntoEmail, corpo, anexo);
    } catch (const std::exception& e) {
        // Without a mail program the press would otherwise do nothing at all.
        Alerta(QStringLiteral("O relatório não foi entregue a um programa de email deste computador: %1\n"
                              "Configure um programa de email, ou envie pela janela de e-mail do sistema "
                              "(parâmetro EMAIL_PADRAO = S do grupo CONFIG_RELATORIOS). O arquivo está em %2")
                   .arg(QString::fromUtf8(e.what()), anexo));
    }
}

// --- sort orders ----------------------------------------------------------------------

QString TdmFastReport::AplicarOrdem(db::ClientDataSet& dataSet, const QString& ordem)
{
    // The old index name is dropped first, so an empty order leaves none recorded and the dataset
    // unchanged.
    m_indices.remove(&dataSet);
    if (ordem.isEmpty())
        return {};
    QString campos;
    bool desc = false;
    lerOrdem(ordem, campos, desc);
    // Every named field is checked before anything changes; one unknown field throws and leaves
    // the dataset's order as it was.
    for (const QString& c : campos.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (dataSet.fieldIndex(c.trimmed()) < 0)
            throw db::DatabaseError(QStringLiteral("%1: campo '%2' não encontrado").arg(dataSet.objectName(), c.trimmed()));
    // The order before the first change is saved, once per dataset, for RestaurarOrdenacao to
    // return to.
    guardarOrdem(dataSet);
    // Descending applies to every listed field or to none.
    dataSet.setIndexFieldNames(campos, desc ? campos : QString());
    // A fixed prefix and a random number from 0 to 9999; it is only recorded in m_indices.
    const QString nome = QStringLiteral("idxRelatorio_%1").arg(QRandomGenerator::global()->bounded(10000));
    m_indices.insert(&dataSet, nome);
    return nome;
}

QStringList TdmFastReport::ListaDatasets() const
{
    QStringList r;
    // The main dataset comes first; extras follow in the order added, skipping null ones and names
    // already listed.
    if (m_dataSet)
        r << kDatasetPrincipal;
    for (const auto& [nome, cds] : m_extras)
        if (cds && !r.contains(nome))
            r << nome;
    return r;
}

db::ClientDataSet* TdmFastReport::DatasetPorNome(const QString& nomeUsuario) const
{
    // This name always gives the main dataset, even if an extra was added under the same name.
    if (nomeUsuario == kDatasetPrincipal)
        return m_dataSet;
    for (const auto& [nome, cds] : m_extras)
        if (nome == nomeUsuario)
            return cds;
    return nullptr;
}

void TdmFastReport::CarregarOrdenacoes(int codigo)
{
    const db::Query::Rows l = ler({QStringLiteral("select ID_RO, COD_REPORTS_RO, FRX_USER_NAME_RO, ORDENACAO_RO"), QStringLiteral("from REPORTS_ORDENACAO"),
                         QStringLiteral("where COD_REPORTS_RO = :COD_REPORTS"), QStringLiteral("order by FRX_USER_NAME_RO")},
                        [codigo](db::Query& q) { q.paramByName(QStringLiteral("COD_REPORTS")).setAsInteger(codigo); },
                        QStringLiteral("as ordenações do relatório"));
    const int id = coluna(l, QStringLiteral("ID_RO")), cod = coluna(l, QStringLiteral("COD_REPORTS_RO")),
              nome = coluna(l, QStringLiteral("FRX_USER_NAME_RO")), ordem = coluna(l, QStringLiteral("ORDENACAO_RO"));
    // The list is replaced by what the table holds; the last two fields, original order and index
    // name, are filled by PrepararOrdenacao.
    ordenacoes.clear();
    for (const std::vector<db::Value>& r : l.values)
        ordenacoes.push_back({r.at(static_cast<size_t>(id)).asInteger(), r.at(static_cast<size_t>(cod)).asInteger(),
                              r.at(static_cast<size_t>(nome)).asString(), r.at(static_cast<size_t>(ordem)).asString(), {}, {}});
}

void TdmFastReport::PrepararOrdenacao()
{
    m_ordensAntes.clear();
    const relatorio::PaginaDialogo* dialogo = m_report.definicao().dialogo(QStringLiteral("dpOrdenacao"));
    // No dpOrdenacao page gives SO, no sorting; a page with a cbListaDB control gives TD, each
    // dataset sorted by its own REPORTS_ORDENACAO row; any other page gives OP, only the main
    // dataset sorted by Ordenacao.
    ModoOrdenacao = !dialogo ? QStringLiteral("SO") : dialogo->controle(QStringLiteral("cbListaDB")) ? QStringLiteral("TD") : QStringLiteral("OP");
    if (ModoOrdenacao == QLatin1String("OP")) {
        if (m_dataSet) {
            // The original order is saved even when Ordenacao is empty, so restoring has an entry.
            guardarOrdem(*m_dataSet);
            if (!Ordenacao.isEmpty())
                AplicarOrdem(*m_dataSet, Ordenacao);
        }
        return;
    }
    if (ModoOrdenacao != QLatin1String("TD"))
        return;
    CarregarOrdenacoes(CodigoRelatorio);
    MestresDetalhe.clear();
    const int linha = linhaDaLista(CodigoRelatorio);
    const QString ordemRp = linha < 0 ? QString() : m_lista.value(linha, m_lista.fieldIndex(QStringLiteral("ORDEM_RP"))).asString();
    // Each dataset without a stored row gets a new one with id 0, starting from ORDEM_RP for the
    // main dataset or the dataset's current order; id 0 makes GravarOrdenacoes insert it.
    for (const QString& nome : ListaDatasets()) {
        db::ClientDataSet* cds = DatasetPorNome(nome);
        auto it = std::find_if(ordenacoes.begin(), ordenacoes.end(), [&](const LinhaOrdenacao& o) { return o.frxUserName == nome; });
        if (it == ordenacoes.end()) {
            ordenacoes.push_back({0, CodigoRelatorio, nome,
                                  nome == kDatasetPrincipal && !ordemRp.isEmpty() ? ordemRp : cds->indexFieldNames(), {}, {}});
            // Taken again after push_back, which may have moved the elements.
            it = ordenacoes.end() - 1;
        }
        it->ordemOrig = cds->indexFieldNames();
        it->indexNameOrig = cds->indexName();
        guardarOrdem(*cds);
    }
    for (auto& o : ordenacoes) {
        db::ClientDataSet* cds = DatasetPorNome(o.frxUserName);
        // Stored rows for datasets not offered in this run are skipped.
        if (!cds || o.frxUserName.isEmpty())
            continue;
        try {
            if (!o.ordenacao.isEmpty())
                AplicarOrdem(*cds, o.ordenacao);
        } catch (const std::exception&) {
            // The first order that fails is reported and cleared, its dataset left unsorted, and
            // the remaining rows are not applied.
            Sistema()->MensagemErro(QStringLiteral("Erro ao ordernar os campos \"%1\" do \"%2\".").arg(o.ordenacao, o.frxUserName));
            o.ordenacao.clear();
            cds->setIndexFieldNames(QString());
            break;
        }
    }
}

TdmFastReport::OrdemAntes TdmFastReport::ordemDe(const db::ClientDataSet& dataSet)
{
    return {dataSet.indexName(), dataSet.indexFieldNames(), dataSet.descIndexFields()};
}

void TdmFastReport::guardarOrdem(db::ClientDataSet& dataSet)
{
    // Only the first save counts: later calls in the same run must not replace the original with
    // an order this code applied.
    if (!m_ordensAntes.contains(&dataSet))
        m_ordensAntes.insert(&dataSet, ordemDe(dataSet));
}

void TdmFastReport::RestaurarOrdenacao()
{
    // The caller's datasets are only borrowed: each goes back to the order it had, its
    // named index or its fields with the descending ones descending again.
    for (auto it = m_ordensAntes.constBegin(); it != m_ordensAntes.constEnd(); ++it) {
        auto* cds = const_cast<db::ClientDataSet*>(it.key());
        // Only datasets still held as main or extra are touched; one removed or deleted since is
        // skipped.
        const bool vivo = cds == m_dataSet.data() ||
                          std::any_of(m_extras.begin(), m_extras.end(), [&](const auto& e) { return e.second.data() == cds; });
        if (!vivo || !cds->active())
            continue;
        try {
            const OrdemAntes& o = it.value();
            // A named index is restored by name; otherwise the fields, with their descending
            // subset.
            if (!o.indice.isEmpty())
                cds->setIndexName(o.indice);
            else
                cds->setIndexFieldNames(o.campos, o.decrescentes);
            m_indices.remove(cds);
        } catch (const std::exception&) {
        }
    }
    // Cleared so the next run saves fresh originals.
    m_ordensAntes.clear();
}

void TdmFastReport::GravarOrdenacoes(int codigo, bool novas)
{
    for (auto& o : ordenacoes) {
        // Saving as new inserts every row; otherwise rows read from the table are updated and rows
        // with id 0 inserted. ID_RO is written as 0.
        if (novas || o.id == 0) {
            auto q = consulta({QStringLiteral("insert into REPORTS_ORDENACAO (ID_RO, COD_REPORTS_RO, FRX_USER_NAME_RO, ORDENACAO_RO)"),
                               QStringLiteral("values (0, :COD, :NOME, :ORDEM)")});
            q->paramByName(QStringLiteral("COD")).setAsInteger(codigo);
            q->paramByName(QStringLiteral("NOME")).setAsString(o.frxUserName);
            q->paramByName(QStringLiteral("ORDEM")).setAsString(o.ordenacao);
            q->execSql();
        } else {
            auto q = consulta({QStringLiteral("update REPORTS_ORDENACAO set ORDENACAO_RO = :ORDEM"), QStringLiteral("where ID_RO = :ID")});
            q->paramByName(QStringLiteral("ORDEM")).setAsString(o.ordenacao);
            q->paramByName(QStringLiteral("ID")).setAsInteger(o.id);
            q->execSql();
        }
    }
    // Reloaded so the rows match what the table now holds, with their ID_RO values.
    CarregarOrdenacoes(codigo);
}

// --- designer -------------------------------------------------------------------------

void TdmFastReport::Projetar(int codigo)
{
    bloquearDono(true);
    // Projetando is true only while the designer runs; ObjetoClicado acts only then.
    Projetando = true;
    try {
        CodigoRelatorio = codigo;
        // The list is opened if not yet read, so the code's ORDEM_RP can be found and saving can
        // find its row.
        if (m_lista.fieldCount() == 0 && !Formulario.isEmpty())
            AbrirLista();
        CarregarRelatorio(m_report, codigo, QString());
        const int linha = linhaDaLista(codigo);
        const QString ordem = linha < 0 ? QString() : m_lista.value(linha, m_lista.fieldIndex(QStringLiteral("ORDEM_RP"))).asString();
        Ordenacao = ordem.isEmpty() ? OrdemOriginal : ordem;
        DefinirVariaveis();
        PrepararOrdenacao();
        if (janelas.projetar)
            janelas.projetar(*this);
        RestaurarOrdenacao();
    } catch (...) {
        // On any error the order is put back, Projetando cleared and the owner unblocked before
        // the exception goes on.
        RestaurarOrdenacao();
        Projetando = false;
        bloquearDono(false);
        throw;
    }
    Projetando = false;
    bloquearDono(false);
}

bool TdmFastReport::PodeAlterar()
{
    TSistema* s = Sistema();
    // One fixed login may always change reports; anyone else needs AUTORIZ_ALTERACAO_USUARIO = S
    // and membership in FAST_REPORT.
    if (s->UsuarioLogado() == QLatin1String("ZELVAR"))
        return true;
    return s->LerParametro(QStringLiteral("CONFIG_RELATORIOS"), QStringLiteral("AUTORIZ_ALTERACAO_USUARIO")) == QLatin1String("S") &&
           s->UsuarioNoGrupo(QStringLiteral("FAST_REPORT"));
}

QStringList TdmFastReport::ControlesOrdenacaoAusentes() const
{
    QStringList r;
    const relatorio::PaginaDialogo* d = m_report.definicao().dialogo(QStringLiteral("dpOrdenacao"));
    // Lists each of the four controls the sort dialog needs that is missing; without a dpOrdenacao
    // page all four are listed.
    for (const char* c : {"listDisp", "listSelec", "sbUp", "sbDown"})
        if (!d || !d->controle(QLatin1String(c)))
            r << QLatin1String(c);
    return r;
}

bool TdmFastReport::ObjetoClicado(const QString&)
{
    // Re-sorting on a click works only in the designer, in a sort mode, for a user who may change
    // reports, and with a sort dialog callback.
    if (!Projetando || ModoOrdenacao == QLatin1String("SO") || !PodeAlterar() || !janelas.dialogoOrdenacao)
        return false;
    if (ModoOrdenacao == QLatin1String("OP") && !m_dataSet)
        return false;
    // A dialog page without its lists and buttons cannot be used: say what is missing.
    const QStringList ausentes = ControlesOrdenacaoAusentes();
    if (!ausentes.isEmpty()) {
        Alerta(QStringLiteral("Relatório \"%1\": a página \"dpOrdenacao\" não tem os controles %2.")
                   .arg(m_report.definicao().nome, ausentes.join(QStringLiteral(", "))));
        return false;
    }
    // The dialog gives the dataset name and the new order, or nothing when cancelled.
    const std::optional<std::pair<QString, QString>> escolha = janelas.dialogoOrdenacao(*this);
    if (!escolha)
        return false;
    try {
        const auto& [dataset, ordem] = *escolha;
        if (ModoOrdenacao == QLatin1String("TD")) {
            db::ClientDataSet* cds = DatasetPorNome(dataset);
            auto it = std::find_if(ordenacoes.begin(), ordenacoes.end(), [&](const LinhaOrdenacao& o) { return o.frxUserName == dataset; });
            // In TD mode the dataset must be known and have a sort row; the row's order is changed
            // so that saving writes it.
            if (!cds || it == ordenacoes.end())
                return false;
            it->ordenacao = ordem;
            AplicarOrdem(*cds, ordem);
        } else {
            // In OP mode Ordenacao changes, which SalvarRelatorio writes to ORDEM_RP.
            Ordenacao = ordem;
            AplicarOrdem(*m_dataSet, ordem);
        }
        // Pages are prepared again with the new order before reordenado is emitted.
        PrepararEGuardar();
    } catch (const std::exception&) {
        // A failing re-sort leaves the report as it was.
        return false;
    }
    emit reordenado();
    return true;
}

bool TdmFastReport::SalvarRelatorio(const relatorio::DefinicaoRelatorio& definicao)
{
    // What would not load again is not stored.
    definicao.validar(definicao.nome.isEmpty() ? Descricao(m_lista, CodigoRelatorio) : definicao.nome);
    // Option 0 asks to overwrite, 2 or a negative value cancels, any other value saves as new;
    // without the callback the save is cancelled.
    const int opcao = janelas.opcoesSalvar ? janelas.opcoesSalvar(*this) : 2;
    if (opcao == 2 || opcao < 0)
        return false;
    const int linha = linhaDaLista(CodigoRelatorio);
    const int padrao = linha < 0 ? 0 : m_lista.value(linha, m_lista.fieldIndex(QStringLiteral("PADRAO_RP"))).asInteger();
    // A standard report is never overwritten: saving it makes a new one.
    const bool sobrescrever = opcao == 0 && linha >= 0 && padrao == 0;
    int codigo = CodigoRelatorio;
    if (!sobrescrever) {
        const std::optional<QString> descricao =
            janelas.descricao ? janelas.descricao(*this, Descricao(m_lista, CodigoRelatorio)) : std::optional<QString>();
        if (!descricao || descricao->trimmed().isEmpty())
            return false;
        // The new code is taken from the COD_REPORTS generator, stepped by one.
        auto g = consulta({QStringLiteral("select gen_id(COD_REPORTS, 1) as COD from RDB$DATABASE")});
        g->open();
        codigo = g->field(0).asInteger();
        g->close();
        // PADRAO_RP is written as 0, so the copy is not a standard report and can be overwritten
        // later.
        auto q = consulta({QStringLiteral("insert into REPORTS (CODIGO_RP, DESCRICAO_RP, PADRAO_RP, FORMULARIO_RP, DTALTER_RP, SISTEMA_RP, USUARIO_RP,"),
                           QStringLiteral("ARQUIVO_RP, ORDEM_RP)"),
                           QStringLiteral("values (:COD, :DESCRICAO, 0, :FORMULARIO, :DATA, 5, :USUARIO, :ARQUIVO, :ORDEM)")});
        q->paramByName(QStringLiteral("COD")).setAsInteger(codigo);
        q->paramByName(QStringLiteral("DESCRICAO")).setAsString(*descricao);
        q->paramByName(QStringLiteral("FORMULARIO")).setAsString(Formulario);
        q->paramByName(QStringLiteral("DATA")).setAsDateTime(QDateTime::currentDateTime());
        q->paramByName(QStringLiteral("USUARIO")).setAsString(Sistema()->UsuarioLogado());
        q->paramByName(QStringLiteral("ARQUIVO")).setValue(db::Value(definicao.salvar()));
        q->paramByName(QStringLiteral("ORDEM")).setAsString(Ordenacao);
        q->execSql();
        // The list, when opened, gets the new row too, so it can be found and overwritten without
        // reading the list again.
        if (m_lista.fieldCount() > 0) {
            m_lista.append();
            m_lista.fieldByName(QStringLiteral("CODIGO_RP")).setAsInteger(codigo);
            m_lista.fieldByName(QStringLiteral("DESCRICAO_RP")).setAsString(*descricao);
            m_lista.fieldByName(QStringLiteral("PADRAO_RP")).setAsInteger(0);
            m_lista.fieldByName(QStringLiteral("ORDEM_RP")).setAsString(Ordenacao);
            m_lista.post();
            m_lista.mergeChangeLog();
        }
        // In TD mode every sort row is inserted under the new code.
        if (ModoOrdenacao == QLatin1String("TD"))
            GravarOrdenacoes(codigo, true);
        CodigoRelatorio = codigo;
    } else {
        auto q = consulta({QStringLiteral("update REPORTS set ARQUIVO_RP = :ARQUIVO, ORDEM_RP = :ORDEM"), QStringLiteral("where CODIGO_RP = :COD")});
        q->paramByName(QStringLiteral("ARQUIVO")).setValue(db::Value(definicao.salvar()));
        q->paramByName(QStringLiteral("ORDEM")).setAsString(Ordenacao);
        q->paramByName(QStringLiteral("COD")).setAsInteger(codigo);
        q->execSql();
        // Zero rows changed means the code no longer exists; this throws before the sort rows and
        // the list are touched.
        if (q->rowsAffected() == 0)
            throw ErroRelatorio(QStringLiteral("O relatório \"%1\" não existe mais no banco de dados (outra estação o excluiu). "
                                               "Salve-o como um novo relatório.")
                                    .arg(Descricao(m_lista, codigo)));
        if (ModoOrdenacao == QLatin1String("TD"))
            GravarOrdenacoes(codigo, false);
        // setRecNo counts from 1; linha was found, since overwriting requires it.
        m_lista.setRecNo(linha + 1);
        m_lista.edit();
        m_lista.fieldByName(QStringLiteral("ORDEM_RP")).setAsString(Ordenacao);
        m_lista.post();
        m_lista.mergeChangeLog();
    }
    // The stored definition is the one in use now; the run's fixed variables stay.
    m_report.setDefinicao(definicao);
    DefinirVariaveis();
    return true;
}
