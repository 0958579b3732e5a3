/*
 * Builds the text report and exit code of a station check from the settings, the connection
 * parameters and queries against the main database. Verificar reads the settings folder and the
 * configured database paths, then makes the connections as the program does and hands the main one
 * to VerificarBanco. VerificarBanco opens it, times queries, looks up the required objects and
 * compares the granted privileges with DireitosNecessarios. Both append lines to one Resultado
 * whose code starts as PodeLancar and is overwritten by the step that fails, which then returns at
 * once. Tabelas and Procedimento feed both the object check and the list of rights.
 */
#include "VerificacaoEstacao.h"

#include "core/ConfiguracaoIni.h"
#include "core/ESistemaError.h"
#include "core/TSistema.h"
#include "db/Connection.h"
#include "db/DatabaseError.h"
#include "db/Query.h"
#include "platform/PlatformInfo.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <memory>

namespace {

// One path as a readable place; an embedded file is also checked on disk, while a server file is
// reported as written, since it lives on another machine.
QString descreverLocal(const QString& database)
{
    // A blank or whitespace-only path is reported as unset instead of being parsed.
    if (database.trimmed().isEmpty())
        return QStringLiteral("não configurado");
    const VerificacaoEstacao::Local l = VerificacaoEstacao::Localizar(database);
    // Localizar leaves the host empty only for a path that is not a remote location.
    if (l.host.isEmpty())
        return QStringLiteral("embutido, arquivo %1%2")
            .arg(l.arquivo, QFileInfo::exists(l.arquivo) ? QString() : QStringLiteral(" (não existe)"));
    return QStringLiteral("servidor %1, porta %2, arquivo %3").arg(l.host).arg(l.porta).arg(l.arquivo);
}

// Turns the one-letter privilege code used by Direito and the system tables into its SQL name for
// the report.
QString nomePrivilegio(char p)
{
    switch (p) {
    case 'S': return QStringLiteral("SELECT");
    case 'I': return QStringLiteral("INSERT");
    case 'U': return QStringLiteral("UPDATE");
    case 'X': return QStringLiteral("EXECUTE");
    case 'G': return QStringLiteral("USAGE");
    }
    // An unlisted letter is shown as it is, so an unexpected code still appears in the message.
    return QString(QLatin1Char(p));
}

// Each query is freed by its unique_ptr when the caller's scope ends, so a step that throws leaves
// nothing open behind it.
std::unique_ptr<db::Query> consulta(db::Connection& c, const QString& sql)
{
    auto q = std::make_unique<db::Query>();
    q->setConnection(&c);
    q->setSql(sql);
    return q;
}

} // namespace

// Built once on first call and shared afterwards; both the presence check and DireitosNecessarios
// walk it in this order.
const QStringList& VerificacaoEstacao::Tabelas()
{
    static const QStringList tabelas{
        QStringLiteral("CODCXUNIT"),       QStringLiteral("PRODUTO"),     QStringLiteral("PADRONIZ_PRODUTO"),
        QStringLiteral("TABELA"),          QStringLiteral("PROD_ESTOQUE"), QStringLiteral("ITENSPV"),
        QStringLiteral("ITENSPVGRADE"),    QStringLiteral("PROD_ESTOQUE_MOV"), QStringLiteral("PARAM"),
        QStringLiteral("CONFIG"),          QStringLiteral("FILIAL"),      QStringLiteral("FECHA_MOVIMENTO")};
    return tabelas;
}

QString VerificacaoEstacao::Procedimento()
{
    // The movement trigger keeps the stock balance through it.
    return QStringLiteral("PROD_ESTOQUE_SOMA");
}

// SELECT on each of the twelve tables, followed by eight write, execute and usage rights, 20
// entries in all, built once by the lambda.
const QList<VerificacaoEstacao::Direito>& VerificacaoEstacao::DireitosNecessarios()
{
    static const QList<Direito> direitos = [] {
        QList<Direito> d;
        for (const QString& t : Tabelas())
            d.append({t, 'S'});
        // The movement row; the linked entry's pending pairs; the locks on the box and stock
        // rows; the balance row the trigger creates or changes, numbered by its generator.
        d.append({QStringLiteral("PROD_ESTOQUE_MOV"), 'I'});
        d.append({QStringLiteral("PROD_ESTOQUE_MOV"), 'U'});
        d.append({QStringLiteral("CODCXUNIT"), 'U'});
        d.append({QStringLiteral("PROD_ESTOQUE"), 'I'});
        d.append({QStringLiteral("PROD_ESTOQUE"), 'U'});
        d.append({Procedimento(), 'X'});
        d.append({QStringLiteral("ID_PROD_ESTOQUE_MOV"), 'G'});
        d.append({QStringLiteral("ID_PROD_ESTOQUE"), 'G'});
        return d;
    }();
    return direitos;
}

// Splits a database location into host, port and file for the report; a non-remote path only fills
// arquivo, leaving porta at 0.
VerificacaoEstacao::Local VerificacaoEstacao::Localizar(const QString& database)
{
    Local l;
    if (!db::Connection::isRemoteLocation(database)) {
        l.arquivo = database;
        return l;
    }
    // The first colon separates the server part from the file, so a colon inside a remote file
    // path stays in arquivo.
    const qsizetype dois = database.indexOf(QLatin1Char(':'));
    QString host = database.left(dois);
    l.arquivo = database.mid(dois + 1);
    // The default port, kept when the server part names none or names one that is not a number.
    l.porta = 3050;
    // For example "srv/3051:/dados/base.fdb" gives host "srv", port 3051 and file
    // "/dados/base.fdb"; "srv/x:/a.fdb" keeps port 3050 with host "srv".
    const qsizetype barra = host.indexOf(QLatin1Char('/'));
    if (barra >= 0) {
        bool ok = false;
        const int porta = host.mid(barra + 1).toInt(&ok);
        if (ok)
            l.porta = porta;
        host = host.left(barra);
    }
    l.host = host;
    return l;
}

// Steps run in order and the first failure sets the code and returns: settings, then connection
// parameters, then the database itself.
VerificacaoEstacao::Resultado VerificacaoEstacao::Verificar()
{
    Resultado r;
    const QString pasta = platform::PlatformInfo::settingsDir();
    r.linhas << QStringLiteral("Pasta de configuração: %1").arg(pasta);
    // Both files are only reported as present or absent here; reading them is left to Sistema().
    for (const QString& nome : {QStringLiteral("Parametros.ini"), QStringLiteral("Gavinet.Ini")}) {
        const QString caminho = pasta + QLatin1Char('/') + nome;
        r.linhas << QStringLiteral("  %1: %2").arg(caminho, QFileInfo::exists(caminho) ? QStringLiteral("lido")
                                                                                      : QStringLiteral("ausente"));
    }
    // A settings error while building the system ends the check with SemConfiguracao before any
    // connection is made.
    TSistema* s = nullptr;
    try {
        s = Sistema();
    } catch (const ESistemaError& e) {
        r.linhas << QStringLiteral("Configuração: %1").arg(e.message());
        r.codigo = SemConfiguracao;
        return r;
    }
    const ConfiguracaoIni& c = s->Configuracao();
    r.linhas << QStringLiteral("Banco/Banco: %1").arg(c.tipoBanco);
    // References into the configuration, so each path is reported exactly as the program holds it,
    // under the key it was read from.
    const struct
    {
        const char* chave;
        const QString& caminho;
    } caminhos[] = {{"DB", c.caminhoBanco},          {"DBCons", c.caminhoConsulta}, {"DBCEP", c.caminhoCep},
                    {"DB_FABRICA", c.caminhoFabrica}, {"DB_CATALOGO", c.caminhoCatalogo}, {"DB_XML", c.caminhoXml}};
    for (const auto& p : caminhos)
        r.linhas << QStringLiteral("  Paths/%1 = %2: %3").arg(QString::fromLatin1(p.chave), p.caminho, descreverLocal(p.caminho));

    // The connections are created and configured the same way the main window does at start, so
    // the check sees the same parameters.
    s->CriarConexoes();
    s->ConfigurarConexoes();
    db::Connection* conexao = s->connPrincipal();
    // An empty Database parameter after configuration means the database type was not recognised,
    // so there is nothing to connect to.
    if (conexao->param(QStringLiteral("Database")).isEmpty()) {
        r.linhas << QStringLiteral("Conexão principal não configurada: Banco/Banco \"%1\" não é um tipo conhecido")
                        .arg(c.tipoBanco);
        r.codigo = SemConfiguracao;
        return r;
    }
    r.linhas << QStringLiteral("Usuário do banco: %1 (a senha não é mostrada)")
                    .arg(conexao->param(QStringLiteral("User_Name")));
    // A server that does not answer is told within seconds, not after the client's minutes.
    conexao->addParam(QStringLiteral("ConnectTimeout=10"));
    // The timeout is added before this call because the connection is opened inside it.
    VerificarBanco(*conexao, r);
    // Closed on every path out of VerificarBanco, whether it passed or failed.
    conexao->close();
    r.linhas << (r.codigo == PodeLancar ? QStringLiteral("Resultado: a estação pode lançar.")
                                        : QStringLiteral("Resultado: a estação NÃO pode lançar."));
    return r;
}

// Fills the report from the open connection; a failure to open or any later database error becomes
// SemConexao, missing objects FaltaObjeto and missing grants SemDireito.
void VerificacaoEstacao::VerificarBanco(db::Connection& conexao, Resultado& r)
{
    QElapsedTimer relogio;
    relogio.start();
    // The timer runs from before open, so the reported connection time includes the login.
    try {
        conexao.open();
    } catch (const db::DatabaseError& e) {
        r.linhas << QStringLiteral("Banco principal: não responde: %1").arg(e.message());
        r.codigo = SemConexao;
        return;
    }
    r.linhas << QStringLiteral("Banco principal: responde (conexão em %1 ms)").arg(relogio.elapsed());
    try {
        auto versao = consulta(conexao, QStringLiteral("select rdb$get_context('SYSTEM', 'ENGINE_VERSION'), current_user "
                                                       "from rdb$database"));
        versao->open();
        // The login name as the server sees it, used later to decide whether the user is the
        // administrator or the owner.
        const QString usuario = versao->field(1).asString().trimmed();
        r.linhas << QStringLiteral("Versão do servidor: Firebird %1").arg(versao->field(0).asString());
        versao->close();

        // The median of a few, so that one late answer does not decide it.
        auto trivial = consulta(conexao, QStringLiteral("select 1 from rdb$database"));
        // Five runs of the same query in nanoseconds; after sorting, element 2 is the median, so
        // one slow run out of five does not change the result.
        std::vector<qint64> tempos;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            trivial->open();
            trivial->close();
            tempos.push_back(t.nsecsElapsed());
        }
        // For example times of 0.9, 1.1, 1.2, 5.0 and 1.0 ms sort to 0.9, 1.0, 1.1, 1.2, 5.0 and
        // report 1.10 ms.
        std::sort(tempos.begin(), tempos.end());
        r.linhas << QStringLiteral("Ida e volta de uma consulta simples: %1 ms")
                        .arg(QString::number(static_cast<double>(tempos[tempos.size() / 2]) / 1e6, 'f', 2));

        // Every relation name in the database, trimmed so that it compares equal to the names in
        // Tabelas.
        QSet<QString> existentes;
        auto tabelas = consulta(conexao, QStringLiteral("select trim(rdb$relation_name) from rdb$relations"));
        for (tabelas->open(); !tabelas->eof(); tabelas->next())
            existentes.insert(tabelas->field(0).asString());
        // Names each missing table instead of stopping at the first, so one report lists them all.
        QStringList faltam;
        for (const QString& t : Tabelas())
            if (!existentes.contains(t))
                faltam << t;
        r.linhas << (faltam.isEmpty() ? QStringLiteral("Tabelas: %1 presentes").arg(Tabelas().size())
                                      : QStringLiteral("Tabelas ausentes: %1").arg(faltam.join(QStringLiteral(", "))));
        // Counted by name through a parameter; any count above zero counts as present.
        auto procedimento = consulta(conexao, QStringLiteral("select count(*) from rdb$procedures "
                                                             "where rdb$procedure_name = :NOME"));
        procedimento->paramByName(QStringLiteral("NOME")).setAsString(Procedimento());
        procedimento->open();
        const bool temProcedimento = procedimento->field(0).asInteger() > 0;
        r.linhas << QStringLiteral("Procedimento %1: %2")
                        .arg(Procedimento(), temProcedimento ? QStringLiteral("presente") : QStringLiteral("ausente"));
        // Rights are not checked when an object is missing, since grants on an absent object
        // cannot be read.
        if (!faltam.isEmpty() || !temProcedimento) {
            r.codigo = FaltaObjeto;
            return;
        }

        // SYSDBA and the owner of the database may do anything; anyone else needs grants, to
        // them or to everyone.
        auto dono = consulta(conexao, QStringLiteral("select trim(mon$owner) from mon$database"));
        dono->open();
        // With no row the owner is empty, so only SYSDBA is then treated as the administrator.
        const QString donoBanco = dono->eof() ? QString() : dono->field(0).asString();
        // Case-insensitive on both sides; for an administrator the check ends here with the code
        // left at PodeLancar.
        if (usuario.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0 ||
            usuario.compare(donoBanco, Qt::CaseInsensitive) == 0) {
            r.linhas << QStringLiteral("Direitos do usuário %1: todos (administrador do banco)").arg(usuario);
            return;
        }
        // Keys of the form "object/letter", such as "PROD_ESTOQUE_MOV/I", built from both the
        // user's own grants and those to PUBLIC.
        QSet<QString> concedidos;
        auto direitos = consulta(conexao, QStringLiteral("select trim(rdb$relation_name), trim(rdb$privilege) "
                                                         "from rdb$user_privileges "
                                                         "where rdb$user in (current_user, 'PUBLIC') and rdb$user_type = 8"));
        for (direitos->open(); !direitos->eof(); direitos->next())
            concedidos.insert(direitos->field(0).asString() + QLatin1Char('/') + direitos->field(1).asString());
        QStringList semDireito;
        // Each required right is looked up with the same key form; any not found is listed with
        // its SQL name and object.
        for (const Direito& d : DireitosNecessarios())
            if (!concedidos.contains(d.objeto + QLatin1Char('/') + QLatin1Char(d.privilegio)))
                semDireito << QStringLiteral("%1 em %2").arg(nomePrivilegio(d.privilegio), d.objeto);
        if (semDireito.isEmpty()) {
            r.linhas << QStringLiteral("Direitos do usuário %1: todos os que um lançamento usa").arg(usuario);
        } else {
            r.linhas << QStringLiteral("Direitos que faltam ao usuário %1: %2").arg(usuario, semDireito.join(QStringLiteral(", ")));
            r.codigo = SemDireito;
        }
    } catch (const db::DatabaseError& e) {
        // A failure in any query after the connection opened is reported as the connection
        // failing.
        r.linhas << QStringLiteral("Erro ao consultar o banco principal: %1").arg(e.message());
        r.codigo = SemConexao;
    }
}
