// The scanner types whatever the label holds (or the operator's fingers do) into the
// barcode field. Whatever the text, a scan must not crash or hang, and a scan that is
// not a posting must write nothing: each input is scanned at an entry and an exit
// station of a demo database while the movement rows are counted around every scan.
#include "FuzzSupport.h"

#include "app/LancamentoCaixaUnitaria.h"
#include "db/Connection.h"
#include "db/DatabaseCreator.h"
#include "db/DatabaseError.h"
#include "db/Query.h"
#include "platform/PlatformInfo.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

namespace {

// The barcode field holds this many characters; longer text only arrives pasted.
constexpr qsizetype kTamanhoCampo = 20;

struct Ambiente
{
    QTemporaryDir pasta{QDir::tempPath() + QStringLiteral("/gavinet-fuzz-XXXXXX")};
    QString banco;
    std::unique_ptr<db::Connection> conexaoEntrada, conexaoSaida, conexaoContagem;
    std::unique_ptr<LancamentoCaixaUnitaria> entrada, saida;
    std::unique_ptr<db::Query> contagem;
    int lancados = 0, recusados = 0, invalidos = 0;
};

Ambiente* g_ambiente = nullptr;

// Stations and connections go before the folder that holds their database.
void encerrar()
{
    // Shows that the run reached real postings, not only invalid codes.
    std::fprintf(stderr, "fuzz_barcode: %d scans posted, %d codes not found or refused, %d invalid\n",
                 g_ambiente->lancados, g_ambiente->recusados, g_ambiente->invalidos);
    delete g_ambiente;
    g_ambiente = nullptr;
}

std::unique_ptr<db::Connection> conectar(const QString& banco)
{
    auto c = std::make_unique<db::Connection>();
    c->setParams(db::DatabaseCreator::connectionParams(banco, QStringLiteral("SYSDBA"), QString()));
    return c;
}

std::unique_ptr<LancamentoCaixaUnitaria> prepararPosto(SentidoLancamento sentido, db::Connection* conexao)
{
    auto posto = std::make_unique<LancamentoCaixaUnitaria>(sentido);
    posto->Filial = 1;
    posto->Preparar(conexao);
    return posto;
}

int movimentos()
{
    db::Query& q = *g_ambiente->contagem;
    q.open();
    const int n = q.field(0).asInteger();
    q.close();
    return n;
}

// The number the text must come to when it is nothing but ASCII digits.
void verificarConversao(const QString& texto)
{
    const std::optional<qint64> codigo = LancamentoCaixaUnitaria::ConverterCodigo(texto);
    static const QRegularExpression soDigitos(QStringLiteral("^[0-9]{1,18}$"));
    if (soDigitos.match(texto).hasMatch())
        FUZZ_EXIGIR(codigo == texto.toLongLong(), texto);
    // A code that reads as a box number spells that number somewhere in the text.
    if (codigo && *codigo >= 0)
        FUZZ_EXIGIR(texto.contains(QString::number(*codigo)), texto);
}

void bipar(LancamentoCaixaUnitaria& posto, const QString& texto)
{
    const bool valido = LancamentoCaixaUnitaria::ConverterCodigo(texto).has_value();
    const int antes = movimentos();
    ResultadoBipagem r;
    try {
        r = posto.LancarBipagem(texto);
    } catch (const db::DatabaseError& e) {
        // One station alone on a sound database has no reason to fail.
        fuzz::falha(qPrintable(QStringLiteral("database error: ") + e.message()), texto);
    }
    const int depois = movimentos();
    if (!valido)
        FUZZ_EXIGIR(depois == antes && r.tipo == ResultadoBipagem::Tipo::CodigoInvalido, texto);
    if (!r.sucesso())
        FUZZ_EXIGIR(depois == antes, texto);
    else
        FUZZ_EXIGIR(depois == antes + 1, texto);
    ++(r.sucesso() ? g_ambiente->lancados : valido ? g_ambiente->recusados : g_ambiente->invalidos);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    auto* a = new Ambiente;
    if (!a->pasta.isValid())
        qFatal("no temporary folder");
    // The box query is saved beside the executable when a station is prepared.
    platform::PlatformInfo::setExecutableDirForTests(a->pasta.path());
    a->banco = a->pasta.filePath(QStringLiteral("GAVINET.FDB"));
    const QDir sql(QStringLiteral(GAVINET_SQL_DIR));
    try {
        db::DatabaseCreator::build(a->banco, QStringLiteral("SYSDBA"), QString(),
                                   {sql.filePath(QStringLiteral("principal.sql")),
                                    sql.filePath(QStringLiteral("principal_demo.sql"))});
        a->conexaoEntrada = conectar(a->banco);
        a->conexaoSaida = conectar(a->banco);
        a->conexaoContagem = conectar(a->banco);
        a->entrada = prepararPosto(SentidoLancamento::Entrada, a->conexaoEntrada.get());
        a->saida = prepararPosto(SentidoLancamento::Saida, a->conexaoSaida.get());
    } catch (const db::DatabaseError& e) {
        qFatal("demo database: %s", qPrintable(e.message()));
    }
    a->contagem = std::make_unique<db::Query>();
    a->contagem->setConnection(a->conexaoContagem.get());
    a->contagem->setSql(QStringLiteral("select count(*) from PROD_ESTOQUE_MOV"));
    g_ambiente = a;
    std::atexit(encerrar);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QStringList textos;
    for (const QString& decodificado : {fuzz::comoUtf8(data, size), fuzz::comoWin1252(data, size)}) {
        for (const QString& t : {decodificado.left(kTamanhoCampo), decodificado})
            if (!textos.contains(t))
                textos.append(t);
    }
    for (const QString& t : std::as_const(textos)) {
        verificarConversao(t);
        bipar(*g_ambiente->entrada, t);
        bipar(*g_ambiente->saida, t);
    }
    return 0;
}
