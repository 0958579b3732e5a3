/*
 * Exercises the TSistema services against a fresh test database. These include reading and writing
 * PARAM parameters, the server date and engine version, cached CONFIG and PARAM values,
 * account-code formatting and rounding. Further tests cover filling datasets, binding a connection
 * to child objects, branch and group checks through an access module, and the message-box helpers.
 * The fixture rebuilds the TSistema singleton from a freshly written settings file, then creates
 * and configures its connections. It changes data through separate connections to show which
 * values the services cache. m_boxes records each box shown, so a test can tell a failure reported
 * to the user from one that only propagated.
 */
#include "SistemaTestFixture.h"

#include "core/AcessoUsuarios.h"
#include "core/DataModuleRegistry.h"
#include "core/ESistemaError.h"
#include "db/ClientDataSet.h"
#include "db/Connection.h"
#include "db/DatabaseError.h"
#include "db/Query.h"
#include "db/StoredProc.h"
#include "support/TestDatabase.h"

#include <QDateTime>

namespace {

// The system services on a fresh database built from sql/, configured as a workstation's
// settings file would configure them.
class ParameterStoreTest : public SistemaTestFixture
{
protected:
    // The base setup runs first, then the services are pointed at this test's database.
    void SetUp() override
    {
        SistemaTestFixture::SetUp();
        configurar(m_db.location());
    }

    // Destroying the instance first makes Sistema() build a new one from the settings just
    // written: the [Banco] entries, the [Paths] DB location and any extra sections. Connections
    // are created, then configured, in that order. Tests call this to switch databases and to drop
    // cached values.
    TSistema* configurar(const QString& database, const QString& extra = {})
    {
        TSistema::DestruirInstancia();
        writeIni(QStringLiteral("[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\n[Paths]\nDB=%1\n%2")
                     .arg(database, extra));
        TSistema* s = Sistema();
        s->CriarConexoes();
        s->ConfigurarConexoes();
        return s;
    }

    // Changes made behind the services' back, through a connection of their own.
    void executar(const QString& sql, const QList<std::pair<QString, QString>>& params = {})
    {
        // Each call opens its own connection and binds every parameter as text.
        auto conn = m_db.connect();
        db::Query q;
        q.setConnection(conn.get());
        q.setSql(sql);
        for (const auto& [name, value] : params)
            q.paramByName(name).setAsString(value);
        q.execSql();
    }

    // Runs a one-value query on its own connection and returns the first column of the first row
    // as an integer, used to count rows the services wrote.
    int contar(const QString& sql)
    {
        auto conn = m_db.connect();
        db::Query q;
        q.setConnection(conn.get());
        q.setSql(sql);
        q.open();
        return q.field(0).asInteger();
    }

    // SetUp points the services at this database's location.
    testing_support::TestDatabase m_db;
};

TEST_F(ParameterStoreTest, LerParametroReadsTheValueOrEmptyText)
{
    // The seeded database holds BP for GAVINET/TIPO_MOVIMENTO.
    EXPECT_EQ(Sistema()->LerParametro(QStringLiteral("GAVINET"), QStringLiteral("TIPO_MOVIMENTO")),
              QStringLiteral("BP"));
    EXPECT_EQ(Sistema()->LerParametro(QStringLiteral("GAVINET"), QStringLiteral("NAO_EXISTE")), QString());
    // A NULL value reads as empty text, and as 0 through the integer reader. None of these reads
    // shows a box.
    executar(QStringLiteral("insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('T', 'NULO', null)"));
    EXPECT_EQ(Sistema()->LerParametro(QStringLiteral("T"), QStringLiteral("NULO")), QString());
    EXPECT_EQ(Sistema()->LerParametroInteiro(QStringLiteral("T"), QStringLiteral("NULO")), 0);
    EXPECT_EQ(m_boxes.count(), 0);
}

TEST_F(ParameterStoreTest, ValuesAreBoundNotSpliced)
{
    // Spliced into the statement text, the quote in O'Brien would break the SQL, so an unchanged
    // round trip shows that both values are bound.
    const QString grupo = QStringLiteral("O'Brien");
    const QString valor = QStringLiteral("x' or '1'='1");
    Sistema()->GravarParametro(grupo, QStringLiteral("P"), valor);
    EXPECT_EQ(Sistema()->LerParametro(grupo, QStringLiteral("P")), valor);
}

TEST_F(ParameterStoreTest, LerParametroInteiroTurnsOnlyBadNumbersIntoZero)
{
    // Blanks around a number are accepted (" 12 " gives 12) and negatives read normally. Trailing
    // letters, empty text, words and decimals such as 1.5 all give 0.
    const struct
    {
        const char* stored;
        int expected;
    } cases[] = {{" 12 ", 12}, {"12a", 0}, {"", 0}, {"-3", -3}, {"abc", 0}, {"1.5", 0}};
    // The same PARAM row is overwritten each round, so each case reads only its own value.
    for (const auto& c : cases) {
        Sistema()->GravarParametro(QStringLiteral("T"), QStringLiteral("N"), QString::fromLatin1(c.stored));
        EXPECT_EQ(Sistema()->LerParametroInteiro(QStringLiteral("T"), QStringLiteral("N")), c.expected)
            << '"' << c.stored << '"';
    }
}

TEST_F(ParameterStoreTest, GravarParametroInsertsThenUpdatesTheSameRow)
{
    Sistema()->GravarParametro(QStringLiteral("NOVO"), QStringLiteral("VALOR"), QStringLiteral("primeiro"));
    EXPECT_EQ(Sistema()->LerParametro(QStringLiteral("NOVO"), QStringLiteral("VALOR")),
              QStringLiteral("primeiro"));
    Sistema()->GravarParametro(QStringLiteral("NOVO"), QStringLiteral("VALOR"), QStringLiteral("segundo"));
    EXPECT_EQ(Sistema()->LerParametro(QStringLiteral("NOVO"), QStringLiteral("VALOR")),
              QStringLiteral("segundo"));
    // Two writes to the same group and name leave one row, so the second write updated the first.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from PARAM where GRUPO_PA = 'NOVO'")), 1);
}

TEST_F(ParameterStoreTest, QtdeNumerosGradeDefaultsToFifteen)
{
    // With no PRODUTO/QTDE_NUMEROS_GRADE parameter the count is 15. A stored number replaces it at
    // once, and text that is no number falls back to 15 rather than 0.
    EXPECT_EQ(Sistema()->QtdeNumerosGrade(), 15);
    Sistema()->GravarParametro(QStringLiteral("PRODUTO"), QStringLiteral("QTDE_NUMEROS_GRADE"),
                               QStringLiteral("18"));
    EXPECT_EQ(Sistema()->QtdeNumerosGrade(), 18);
    Sistema()->GravarParametro(QStringLiteral("PRODUTO"), QStringLiteral("QTDE_NUMEROS_GRADE"),
                               QStringLiteral("x"));
    EXPECT_EQ(Sistema()->QtdeNumerosGrade(), 15);
}

TEST_F(ParameterStoreTest, LerParametroOnABrokenConnectionShowsTheBoxAndRethrows)
{
    // With the settings pointing at a database file that does not exist, reading a parameter must
    // show one error box and rethrow the error instead of returning empty text.
    configurar(exeDir() + QStringLiteral("/nao/existe.fdb"));
    QString message;
    try {
        Sistema()->LerParametro(QStringLiteral("GAVINET"), QStringLiteral("TIPO_MOVIMENTO"));
        FAIL() << "a missing database must fail";
    } catch (const db::DatabaseError& e) {
        message = e.message();
    }
    EXPECT_FALSE(message.isEmpty());
    ASSERT_EQ(m_boxes.count(), 1);
    EXPECT_EQ(m_boxes.last().kind, MessageBoxes::Kind::Error);
    EXPECT_EQ(m_boxes.last().title, QStringLiteral("Erro"));
    EXPECT_EQ(m_boxes.last().text,
              QStringLiteral("Erro ao abrir a tabela PARAM\rVerifique a Conexão com o Banco de Dados."));

    // The integer reading passes the same failure on.
    EXPECT_THROW(Sistema()->LerParametroInteiro(QStringLiteral("A"), QStringLiteral("B")), db::DatabaseError);
    // Other services let it pass without a box of their own.
    m_boxes.clear();
    // VersaoEngine fails with the same error type but adds no box.
    EXPECT_THROW(Sistema()->VersaoEngine(), db::DatabaseError);
    EXPECT_EQ(m_boxes.count(), 0);
}

TEST_F(ParameterStoreTest, ServicesWithoutConnectionsFailAsDatabaseErrors)
{
    TSistema::DestruirInstancia();
    ASSERT_NE(Sistema(), nullptr); // settings only, no CriarConexoes
    // Without connections the read still fails as a DatabaseError, with the same single box.
    EXPECT_THROW(Sistema()->LerParametro(QStringLiteral("A"), QStringLiteral("B")), db::DatabaseError);
    EXPECT_EQ(m_boxes.count(), 1);
}

TEST_F(ParameterStoreTest, DataServidorComesFromTheServer)
{
    const QDateTime server = Sistema()->DataServidor();
    ASSERT_TRUE(server.isValid());
    // Server time and this machine's clock must agree within five minutes.
    EXPECT_LT(std::abs(server.secsTo(QDateTime::currentDateTime())), 300);
}

TEST_F(ParameterStoreTest, DataServidorWithEmptyConfigFailsInsteadOfGivingADate)
{
    // With CONFIG empty, DataServidor throws ESistemaError with this text rather than returning
    // any date.
    executar(QStringLiteral("delete from CONFIG"));
    try {
        Sistema()->DataServidor();
        FAIL() << "no date may come without a CONFIG row";
    } catch (const ESistemaError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Não foi possível obter a data do servidor: a tabela CONFIG está vazia"));
    }
}

TEST_F(ParameterStoreTest, VersaoEngineIsTheServersVersion)
{
    const QString version = Sistema()->VersaoEngine();
    // Only a dot is checked, since the exact version depends on the installed server.
    EXPECT_TRUE(version.contains(QLatin1Char('.'))) << version.toStdString();
}

TEST_F(ParameterStoreTest, SiglaRepresentanteIsReadOnce)
{
    // The demo company has an empty code: read once, then kept even when the table changes.
    EXPECT_EQ(Sistema()->SiglaRepresentante(), QString());
    // The first value read, even an empty one, stays with the instance, so this update is not
    // seen. FornecedorSincronizado also still answers false although the table now holds RP.
    executar(QStringLiteral("update CONFIG set SIGLAREP = 'RP'"));
    EXPECT_EQ(Sistema()->SiglaRepresentante(), QString());
    EXPECT_FALSE(Sistema()->FornecedorSincronizado(10));

    // A new instance starts with the marker again and reads the new value.
    configurar(m_db.location());
    EXPECT_EQ(Sistema()->SiglaRepresentante(), QStringLiteral("RP"));
    executar(QStringLiteral("update CONFIG set SIGLAREP = null"));
    // Once RP has been read, setting the column to null changes nothing either.
    EXPECT_EQ(Sistema()->SiglaRepresentante(), QStringLiteral("RP"));
}

TEST_F(ParameterStoreTest, SiglaRepresentanteOfAnEmptyConfigIsEmpty)
{
    executar(QStringLiteral("delete from CONFIG"));
    // An empty CONFIG gives an empty code here, whereas DataServidor throws.
    EXPECT_EQ(Sistema()->SiglaRepresentante(), QString());
}

TEST_F(ParameterStoreTest, FornecedorSincronizadoWhenTheCompanyIsARepresentative)
{
    executar(QStringLiteral("update CONFIG set SIGLAREP = 'RP'"));
    // With a representative code set, suppliers 10 and 25 count as synchronised and 11 does not.
    EXPECT_TRUE(Sistema()->FornecedorSincronizado(10));
    EXPECT_TRUE(Sistema()->FornecedorSincronizado(25));
    EXPECT_FALSE(Sistema()->FornecedorSincronizado(11));
}

TEST_F(ParameterStoreTest, FormatoContaContabilIsReadFromParamAndCached)
{
    // Format 01010203 means groups of 1, 1, 2 and 3 digits, so 1110001 becomes 1.1.10.001. The
    // PARAM write below is not seen because the format was kept after the first read.
    EXPECT_EQ(Sistema()->FormatoContaContabil(), QStringLiteral("01010203"));
    EXPECT_EQ(Sistema()->FormatarConta(QStringLiteral("1110001")), QStringLiteral("1.1.10.001"));
    Sistema()->GravarParametro(QStringLiteral("CONTA_CONTABIL"), QStringLiteral("FORMATO"),
                               QStringLiteral("0202"));
    EXPECT_EQ(Sistema()->FormatoContaContabil(), QStringLiteral("01010203"));
}

TEST_F(ParameterStoreTest, FormatoContaContabilFallsBackToTheSettingsAndStoresIt)
{
    // With the PARAM row gone and a Formato entry in the settings, the format comes from the
    // settings and is written back to PARAM. Format 0202 cuts 12345 to 12.34.
    executar(QStringLiteral("delete from PARAM where GRUPO_PA = 'CONTA_CONTABIL'"));
    configurar(m_db.location(), QStringLiteral("[CODIGO DE CLASSIFICACAO]\nFormato=0202\n"));
    EXPECT_EQ(Sistema()->FormatoContaContabil(), QStringLiteral("0202"));
    EXPECT_EQ(Sistema()->LerParametro(QStringLiteral("CONTA_CONTABIL"), QStringLiteral("FORMATO")),
              QStringLiteral("0202"));
    EXPECT_EQ(Sistema()->FormatarConta(QStringLiteral("12345")), QStringLiteral("12.34"));
}

// The format is read two characters at a time, each pair being a group length: 01010203 splits
// 1110001 into 1, 1, 10 and 001. A code with anything but digits comes back unchanged. A zero or
// non-numeric group also returns the code unformatted, and an empty format gives empty text. A
// code longer than all groups is cut to them, so 0103 keeps 1.234 of 1234567.
TEST(FormatarContaTest, FollowsTheFormatsGroupLengths)
{
    const struct
    {
        const char* formato;
        const char* codigo;
        const char* expected;
    } cases[] = {
        {"01010203", "1110001", "1.1.10.001"},
        {"01010203", "11", "1.1"},
        {"01010203", "111", "1.1.1"}, // the last group takes what is left
        {"01010203", "12.3", "12.3"}, // not only digits: unchanged
        {"01010203", "12a", "12a"},
        {"01010203", "", ""},
        {"00", "12345", "12345"},   // a zero group gives up on formatting
        {"0100", "12345", "12345"}, // ... even after a group was built
        {"01xx", "12345", "12345"}, // as does a group that is no number
        {"0202", "12345", "12.34"}, // the format runs out before the code
        {"", "12345", ""},
        {"020", "12345", "12"}, // a lone trailing format digit is ignored
        {"0103", "1234567", "1.234"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            TSistema::FormatarContaComFormato(QString::fromLatin1(c.formato), QString::fromLatin1(c.codigo)),
            QString::fromLatin1(c.expected))
            << c.formato << " / " << c.codigo;
}

// Halves round away from zero in both signs (0.5 gives 1, -0.5 gives -1). Values such as 2.675 and
// 1.005, stored as doubles just below the half, still round up to 2.68 and 1.01.
TEST(ArredondarTest, RoundsHalvesAwayFromZeroWithoutBinaryNoise)
{
    const struct
    {
        int casas;
        double valor;
        double expected;
    } cases[] = {{2, 2.675, 2.68}, {2, -2.675, -2.68}, {2, 1.005, 1.01}, {0, -0.5, -1.0},
                 {0, 0.5, 1.0},    {0, 2.4, 2.0},      {2, 1.004, 1.0},  {3, 1.0005, 1.001},
                 {1, 0.05, 0.1},   {2, 7.0, 7.0},      {0, -3.0, -3.0},  {2, 123456.785, 123456.79}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TSistema::Arredondar(c.casas, c.valor), c.expected) << c.casas << " " << c.valor;
}

TEST_F(ParameterStoreTest, PreencherDataSetCopiesRowsAndFields)
{
    db::ClientDataSet cds;
    // A null pointer and an inactive dataset both count as zero rows.
    EXPECT_EQ(TSistema::ContarRegistros(nullptr), 0);
    EXPECT_EQ(TSistema::ContarRegistros(&cds), 0);

    // The dataset is opened with the query's columns in select order and its rows, which must
    // match a direct count made on another connection.
    Sistema()->PreencherDataSet(cds, QStringLiteral("select GRUPO_PA, PARAM_PA, VALOR_PA from PARAM\n"
                                                    "where GRUPO_PA = 'GAVINET' order by PARAM_PA"));
    EXPECT_TRUE(cds.active());
    ASSERT_EQ(cds.fieldCount(), 3);
    EXPECT_EQ(cds.fieldDefs()[1].name, QStringLiteral("PARAM_PA"));
    EXPECT_EQ(TSistema::ContarRegistros(&cds),
              contar(QStringLiteral("select count(*) from PARAM where GRUPO_PA = 'GAVINET'")));
    cds.first();
    EXPECT_EQ(cds.fieldByName(QStringLiteral("PARAM_PA")).asString(), QStringLiteral("ALERTA_SONORO"));

    // Names are matched ignoring case and separated by ';'. Named fields join the where clause and
    // the key, while every field, key or not, stays in the update.
    TSistema::DefinirCamposChave(cds, QStringLiteral("grupo_pa;PARAM_PA"));
    for (int i = 0; i < cds.fieldCount(); ++i) {
        const db::FieldDef& f = cds.fieldDefs()[i];
        const bool key = f.name != QLatin1String("VALOR_PA");
        EXPECT_TRUE(f.inUpdate) << f.name.toStdString();
        EXPECT_EQ(f.inWhere, key) << f.name.toStdString();
        EXPECT_EQ(f.inKey, key) << f.name.toStdString();
    }
    cds.close();
    // Once closed, the dataset counts as empty again.
    EXPECT_EQ(TSistema::ContarRegistros(&cds), 0);
}

TEST_F(ParameterStoreTest, PreencherDataSetPassesServerErrorsOn)
{
    db::ClientDataSet cds;
    // A server error propagates as DatabaseError and leaves the dataset inactive.
    EXPECT_THROW(Sistema()->PreencherDataSet(cds, QStringLiteral("select * from TABELA_QUE_NAO_EXISTE")),
                 db::DatabaseError);
    EXPECT_FALSE(cds.active());
}

// A control of the suite that reaches the database through its own connection property.
class ControleComConexao : public QObject
{
    Q_OBJECT
    Q_PROPERTY(db::Connection* conexao READ conexao WRITE setConexao)
public:
    using QObject::QObject;
    db::Connection* conexao() const { return m_conexao; }
    void setConexao(db::Connection* c) { m_conexao = c; }

private:
    // Starts null, so the test can see AtribuirConexao set it through the property.
    db::Connection* m_conexao = nullptr;
};

TEST_F(ParameterStoreTest, AtribuirConexaoBindsEveryDataAccessChild)
{
    // Children sit at two depths. A Query hangs directly under the window, and a StoredProc and a
    // control with a declared conexao property hang under a panel. One more object carries a
    // dynamic conexao holding a null Connection*, and another holds a string in conexao.
    QObject janela;
    auto* query = new db::Query(&janela);
    auto* painel = new QObject(&janela);
    auto* procedure = new db::StoredProc(painel);
    auto* controle = new ControleComConexao(painel);
    auto* dinamico = new QObject(&janela);
    dinamico->setProperty("conexao", QVariant::fromValue<db::Connection*>(nullptr));
    auto* outro = new QObject(&janela);
    outro->setProperty("conexao", QStringLiteral("não é uma conexão"));

    // Every conexao of type Connection*, declared or dynamic, nested or not, now points to the
    // main connection, while the string property is left as it was.
    Sistema()->AtribuirConexao(&janela);
    db::Connection* principal = Sistema()->connPrincipal();
    EXPECT_EQ(query->connection(), principal);
    EXPECT_EQ(procedure->connection(), principal);
    EXPECT_EQ(controle->conexao(), principal);
    EXPECT_EQ(dinamico->property("conexao").value<db::Connection*>(), principal);
    EXPECT_EQ(outro->property("conexao").toString(), QStringLiteral("não é uma conexão"));

    // The bound query really works on the main database.
    query->setSql(QStringLiteral("select count(*) from CONFIG"));
    query->open();
    EXPECT_EQ(query->field(0).asInteger(), 1);

    // A data module's queries are bound the same way through AtribuirConexaoModulo.
    QObject modulo;
    auto* moduleQuery = new db::Query(&modulo);
    Sistema()->AtribuirConexaoModulo(&modulo);
    EXPECT_EQ(moduleQuery->connection(), principal);
}

// Answers the access interface from fixed data: ANA has branches 3 and 1, Estoque is group 12 and
// Vendas group 2. Any other input gets empty results.
class AcessoFalso : public QObject, public AcessoUsuarios
{
public:
    using QObject::QObject;
    QStringList filiaisDoUsuario(const QString& usuario) override
    {
        return usuario == QLatin1String("ANA") ? QStringList{QStringLiteral("3"), QStringLiteral("1")}
                                               : QStringList();
    }
    QString codigoDoGrupo(const QString& descricao) override
    {
        if (descricao == QLatin1String("Estoque")) return QStringLiteral("12");
        if (descricao == QLatin1String("Vendas")) return QStringLiteral("2");
        return {};
    }
};

TEST_F(ParameterStoreTest, UserBranchesAndGroupsComeFromTheAccessModule)
{
    TSistema* s = Sistema();
    s->setUsuarioLogado(QStringLiteral("ANA"));
    // Membership is matched against whole entries of 1-12, so Vendas, whose code is 2, is not
    // found inside 12.
    s->setGruposUsuario(QStringLiteral("1-12"));
    // No access module yet: nothing to answer with.
    EXPECT_TRUE(s->FiliaisUsuario().isEmpty());
    EXPECT_FALSE(s->UsuarioNoGrupo(QStringLiteral("Estoque")));

    // The factory is registered only around CriarDataModules. The module it creates stays with the
    // instance, and the registry is left as it was for other tests.
    DataModuleRegistry::registerFactory(QStringLiteral("TdmIbAcesso"),
                                        [](QObject* owner) { return new AcessoFalso(owner); });
    s->CriarDataModules();
    DataModuleRegistry::unregisterFactory(QStringLiteral("TdmIbAcesso"));

    EXPECT_EQ(s->FiliaisUsuario(), (QStringList{QStringLiteral("3"), QStringLiteral("1")}));
    EXPECT_TRUE(s->UsuarioNoGrupo(QStringLiteral("Estoque")));
    EXPECT_FALSE(s->UsuarioNoGrupo(QStringLiteral("Vendas"))); // "2" is not group "12"
    EXPECT_FALSE(s->UsuarioNoGrupo(QStringLiteral("Desconhecido")));
    s->setGruposUsuario(QString());
    EXPECT_FALSE(s->UsuarioNoGrupo(QStringLiteral("Estoque")));
    // Branches are looked up for the current user name on each call, and ANAB is not ANA.
    s->setUsuarioLogado(QStringLiteral("ANAB"));
    EXPECT_TRUE(s->FiliaisUsuario().isEmpty());
}

// Only ASCII 0 to 9 and backspace (8) pass. Any other key, including the Arabic-Indic digit one
// and carriage return, is replaced by a null QChar.
TEST(SomenteDigitosTest, KeepsDigitsAndBackspaceOnly)
{
    const struct
    {
        QChar in;
        QChar out;
    } cases[] = {{QLatin1Char('0'), QLatin1Char('0')},
                 {QLatin1Char('9'), QLatin1Char('9')},
                 {QChar(8), QChar(8)},
                 {QLatin1Char('a'), QChar()},
                 {QLatin1Char(','), QChar()},
                 {QLatin1Char(' '), QChar()},
                 {QChar(0x0661), QChar()},
                 {QChar(13), QChar()}};
    for (const auto& c : cases) {
        QChar key = c.in;
        TSistema::SomenteDigitos(key);
        EXPECT_EQ(key, c.out) << static_cast<int>(c.in.unicode());
    }
}

// Each helper shows one box through the installed recorder, with its own kind and fixed title.
// Confirmacao answers from the queue first (true once), then from the default, which is No until
// setDefaultAnswer(true). The DefaultNo option is passed on to the box.
TEST(MensagensTest, FixedTitlesThroughTheCurrentBoxes)
{
    RecordingMessageBoxes boxes(RecordingMessageBoxes::Install::AsCurrent);
    Alerta(QStringLiteral("a"));
    Erro(QStringLiteral("b"));
    Informacao(QStringLiteral("c"));
    boxes.enqueueAnswer(true);
    EXPECT_TRUE(Confirmacao(QStringLiteral("d"), MessageBoxes::DefaultNo));
    EXPECT_FALSE(Confirmacao(QStringLiteral("e")));
    boxes.setDefaultAnswer(true);
    EXPECT_TRUE(Confirmacao(QStringLiteral("f")));

    const struct
    {
        MessageBoxes::Kind kind;
        const char* title;
        const char* text;
    } expected[] = {{MessageBoxes::Kind::Warning, "Alerta", "a"},
                    {MessageBoxes::Kind::Error, "Erro", "b"},
                    {MessageBoxes::Kind::Information, "Informação", "c"},
                    {MessageBoxes::Kind::Question, "Confirmação", "d"},
                    {MessageBoxes::Kind::Question, "Confirmação", "e"},
                    {MessageBoxes::Kind::Question, "Confirmação", "f"}};
    ASSERT_EQ(boxes.count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(boxes.shown()[i].kind, expected[i].kind) << i;
        EXPECT_EQ(boxes.shown()[i].title, QString::fromUtf8(expected[i].title)) << i;
        EXPECT_EQ(boxes.shown()[i].text, QString::fromUtf8(expected[i].text)) << i;
    }
    EXPECT_EQ(boxes.shown()[3].options, MessageBoxes::QuestionOptions(MessageBoxes::DefaultNo));
}

TEST(MensagensTest, WithoutInstalledBoxesNothingBlocksAndQuestionsAnswerNo)
{
    {
        // Installed AsCurrent, the recorder is what MessageBoxes::current returns while this block
        // lasts.
        RecordingMessageBoxes boxes(RecordingMessageBoxes::Install::AsCurrent);
        EXPECT_EQ(&MessageBoxes::current(), &boxes);
    }
    // The installed boxes uninstalled themselves; the default records and answers No.
    EXPECT_NE(dynamic_cast<RecordingMessageBoxes*>(&MessageBoxes::current()), nullptr);
    EXPECT_FALSE(Confirmacao(QStringLiteral("Continuar?")));
}

} // namespace

#include "ParameterStoreTest.moc"
