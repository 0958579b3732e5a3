/*
 * Drives the exit and entry posting windows against the fixture's station database. Each test
 * scans box codes with bipar and checks the on-screen answer, pair counter, label colour and tone
 * melody, plus the rows written to PROD_ESTOQUE_MOV and the resulting stock balance. A
 * parameterised suite maps each kind of barcode to its message and whether it posts. Other cases
 * set PARAM values or Gavinet.Ini to reach each check in order, and also cover the brand lookup,
 * linked exits consuming pending entries, a lost connection and a burst of queued keystrokes. The
 * fixture helpers sql, valor and parametro change and read the database directly.
 */
#include "EstacaoFixture.h"

#include "app/ListaBipagens.h"
#include "app/TfrmLancEstProdCxUnitEnt.h"
#include "app/TfrmPrinc.h"

#include <QBrush>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTableView>

using platform::RecordingTonePlayer;

namespace {

// Expected tone sequences as recorded by the fixture's tone player: four tones for any refusal,
// two for a posting.
const QList<RecordingTonePlayer::Tone> kMelodiaErro = {{1800, 100}, {1450, 100}, {1800, 100}, {1450, 250}};
const QList<RecordingTonePlayer::Tone> kMelodiaSucesso = {{2450, 120}, {2800, 140}};

// The label's text colour, which is green after a posting and red after a refusal.
QColor corDe(const QLabel* l)
{
    return l->palette().color(QPalette::WindowText);
}

class PostingWindowTest : public EstacaoFixture
{
protected:
    // Built with no parent and the exit path, then shown so focus and key events reach its fields.
    // The caller owns the window.
    std::unique_ptr<TfrmLancEstProdCxUnit> saida()
    {
        auto j = std::make_unique<TfrmLancEstProdCxUnit>(nullptr, TfrmPrinc::kCaminhoSaida);
        j->show();
        return j;
    }
    std::unique_ptr<TfrmLancEstProdCxUnitEnt> entrada()
    {
        auto j = std::make_unique<TfrmLancEstProdCxUnitEnt>(nullptr, TfrmPrinc::kCaminhoEntrada);
        j->show();
        return j;
    }
    // Current stock of a box's product key at branch 1 and grade '**'. The brand used is the
    // TABELA 70 code whose description equals the box's brand, or '01' when none matches, the same
    // rule the brand tests below expect from posting.
    int saldo(const QString& codigoCaixa)
    {
        return valor(QStringLiteral("select E.QTDE_ES from CODCXUNIT C join PROD_ESTOQUE E on E.PROD_ES = C.PROD_CX"
                                    " and E.PADRON_ES = C.PADRON_CX and E.NUMERACAO_ES = C.TAM_CX and E.GRADE_ES = '**'"
                                    " and E.FILIAL_ES = 1 and E.MARCA_ES = coalesce((select T.COD_TA from TABELA T"
                                    " where T.NUM_TA = '70' and T.DESC_TA = C.MARCA_CX), '01')"
                                    " where C.CODIGO_CX = %1")
                         .arg(codigoCaixa))
            .asInteger();
    }
};

TEST_F(PostingWindowTest, AnExitScanPostsOneRowAndCountsThePair)
{
    auto j = saida();
    const int antes = saldo(QStringLiteral("123"));
    bipar(*j, QStringLiteral("123"));

    EXPECT_EQ(j->lbMens->text(), QStringLiteral("Saída estoque realizada com sucesso"));
    EXPECT_TRUE(j->lbMens->isVisibleTo(j.get()));
    EXPECT_EQ(corDe(j->lbMens), QColor(0, 128, 0));
    // The tooltip holds the same message in upper case.
    EXPECT_EQ(j->lbMens->toolTip(), QStringLiteral("SAÍDA ESTOQUE REALIZADA COM SUCESSO"));
    EXPECT_EQ(j->ceTotVol->text(), QStringLiteral("1"));
    EXPECT_TRUE(j->edCodBar->text().isEmpty());
    // tons records each tone played, so one scan in a fresh window must yield exactly the success
    // melody.
    EXPECT_EQ(tons.tones(), kMelodiaSucesso);

    // Reads the exit row written for box 123, joined with its box and product, so each column can
    // be compared with the box it came from.
    db::Query q;
    q.setConnection(consulta.get());
    q.setSql(QStringLiteral("select M.*, C.PROD_CX, C.PADRON_CX, C.TAM_CX, P.DESC_PR from PROD_ESTOQUE_MOV M"
                            " join CODCXUNIT C on C.CODIGO_CX = M.CODIGO_CXUNIT_MV join PRODUTO P on P.COD_PR = C.PROD_CX"
                            " where M.CODIGO_CXUNIT_MV = 123 and M.ENTSAI_MV = 'S'"));
    q.open();
    ASSERT_FALSE(q.eof());
    // Looks up a column of the current row by name.
    const auto f = [&](const char* n) { return q.fieldByName(QString::fromLatin1(n)); };
    EXPECT_GT(f("CODIGO_MV").asInteger(), 0);
    EXPECT_EQ(f("DOCTO_MV").asString(), QStringLiteral("BIPSAIDA"));
    EXPECT_EQ(f("TIPOMOV_MV").asString(), QStringLiteral("BP"));
    EXPECT_EQ(f("FILIAL_MV").asInteger(), 1);
    EXPECT_EQ(f("PROD_MV").asString(), f("PROD_CX").asString());
    EXPECT_EQ(f("PADRON_MV").asString(), f("PADRON_CX").asString());
    EXPECT_EQ(f("NUMERACAO_MV").asString(), f("TAM_CX").asString());
    EXPECT_EQ(f("GRADE_MV").asString(), QStringLiteral("**"));
    EXPECT_EQ(f("QTDE_MV").asInteger(), 1);
    EXPECT_EQ(f("QTPEND_MV").asInteger(), 1);
    EXPECT_EQ(f("MULTIPLICADOR_MV").asInteger(), 1);
    EXPECT_EQ(f("USUARIO_MV").asString(), QStringLiteral("BIPAGEM_SA"));
    // A plain exit is linked to no entry and has no price.
    EXPECT_TRUE(f("CODENT_MV").isNull());
    EXPECT_TRUE(f("PRECO_MV").isNull());
    // The row carries the current time, within two minutes of now.
    EXPECT_LT(std::abs(f("DATA_MV").asDateTime().secsTo(QDateTime::currentDateTime())), 120);
    // The product field shows the product code and description joined by ' - '.
    EXPECT_EQ(j->edProd->text(), f("PROD_CX").asString() + QStringLiteral(" - ") + f("DESC_PR").asString());
    q.close();
    // One exit lowers the balance by exactly one.
    EXPECT_EQ(saldo(QStringLiteral("123")), antes - 1);
}

// One scanned code, the message it must show, and whether it writes a movement row.
struct CasoSaida
{
    const char* codigo;
    const char* mensagem;
    bool lancado;
};

class ExitCases : public PostingWindowTest, public ::testing::WithParamInterface<CasoSaida>
{
};

TEST_P(ExitCases, ShowTheirMessageAndWriteOnlyWhenPosted)
{
    const CasoSaida& c = GetParam();
    auto j = saida();
    // movimentos() counts movement rows, so a refusal can be shown to write nothing.
    const int antes = movimentos();
    bipar(*j, QString::fromUtf8(c.codigo));
    EXPECT_EQ(j->lbMens->text(), QString::fromUtf8(c.mensagem));
    EXPECT_TRUE(j->edCodBar->text().isEmpty());
    EXPECT_EQ(movimentos(), antes + (c.lancado ? 1 : 0));
    // Each case uses a fresh window, so the counter reads 1 after a posting and 0 otherwise.
    EXPECT_EQ(j->ceTotVol->text(), c.lancado ? QStringLiteral("1") : QStringLiteral("0"));
    EXPECT_EQ(corDe(j->lbMens), c.lancado ? QColor(0, 128, 0) : QColor(Qt::red));
    EXPECT_EQ(tons.tones(), c.lancado ? kMelodiaSucesso : kMelodiaErro);
}

// Non-numeric text, including nan, inf, hex and exponent forms, is invalid. A fraction or a number
// no box carries is not found. 000123 posts as box 123. In the test database, 124, 126 and 129
// lack stock and 1002 has already left.
INSTANTIATE_TEST_SUITE_P(
    Barcodes, ExitCases,
    ::testing::Values(CasoSaida{"12a", "Código inválido.", false}, CasoSaida{"", "Código inválido.", false},
                      CasoSaida{"nan", "Código inválido.", false}, CasoSaida{"inf", "Código inválido.", false},
                      CasoSaida{"0x7B", "Código inválido.", false}, CasoSaida{"1e3", "Código inválido.", false},
                      CasoSaida{"999", "Código não localizado", false},
                      CasoSaida{"123.5", "Código não localizado", false},
                      // Longer than the field, or more digits than a box number: refused whole,
                      // never cut into another box's number (the first 20 characters of the
                      // first one are box 123456789012345678).
                      CasoSaida{"0012345678901234567890", "Código inválido.", false},
                      CasoSaida{"1234567890123456789012", "Código inválido.", false},
                      CasoSaida{"1234567890123456789", "Código inválido.", false},
                      CasoSaida{"123456789012345678123456789012345678", "Código inválido.", false},
                      CasoSaida{"123456789012345677", "Código não localizado", false},
                      CasoSaida{"123456789012345678", "Saída estoque realizada com sucesso", true},
                      CasoSaida{"000123", "Saída estoque realizada com sucesso", true},
                      CasoSaida{"125", "Saída estoque realizada com sucesso", true},
                      CasoSaida{"124", "Produto sem estoque suficiente", false},
                      CasoSaida{"126", "Produto sem estoque suficiente", false},
                      CasoSaida{"129", "Produto sem estoque suficiente", false},
                      CasoSaida{"1002", "Código já baixado no estoque", false}));

TEST_F(PostingWindowTest, AnInvalidCodeLeavesTheRestOfTheScreenAsItWas)
{
    auto j = saida();
    bipar(*j, QStringLiteral("123"));
    const QString produto = j->edProd->text();
    // An invalid code leaves the product shown from the last posting untouched.
    bipar(*j, QStringLiteral("12a"));
    EXPECT_EQ(j->edProd->text(), produto);
    // A code that is not found clears the product and size fields.
    bipar(*j, QStringLiteral("999"));
    EXPECT_TRUE(j->edProd->text().isEmpty());
    EXPECT_TRUE(j->edTam->text().isEmpty());
}

TEST_F(PostingWindowTest, ChecksRunInTheirOrder)
{
    // Branch 3 makes box 123 fail the branch check.
    parametro(QStringLiteral("GAVINET"), QStringLiteral("FILIAL_ESTOQUE"), QStringLiteral("3"));
    {
        auto j = saida();
        bipar(*j, QStringLiteral("123"));
        EXPECT_EQ(j->lbMens->text(), QStringLiteral("Filial inválida"));
        // Box 1002 gets the already-posted message even with the bad branch, so that check runs
        // before the branch check.
        bipar(*j, QStringLiteral("1002")); // already posted comes first
        EXPECT_EQ(j->lbMens->text(), QStringLiteral("Código já baixado no estoque"));
    }
    // With branch 2, box 123 is refused for a closed stock period instead.
    parametro(QStringLiteral("GAVINET"), QStringLiteral("FILIAL_ESTOQUE"), QStringLiteral("2"));
    {
        auto j = saida();
        bipar(*j, QStringLiteral("123"));
        EXPECT_EQ(j->lbMens->text(), QStringLiteral("Fechado o movimento ESTOQUE - PROD. ACAB. para o período"));
    }
    // With no FILIAL_ESTOQUE row, the window's branch is 0, which the branch check refuses.
    sql(QStringLiteral("delete from PARAM where GRUPO_PA = 'GAVINET' and PARAM_PA = 'FILIAL_ESTOQUE'"));
    {
        auto j = saida();
        EXPECT_EQ(j->lancamento().Filial, 0);
        bipar(*j, QStringLiteral("123"));
        EXPECT_EQ(j->lbMens->text(), QStringLiteral("Filial inválida"));
    }
    // None of these refusals wrote a movement for box 123.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from PROD_ESTOQUE_MOV where CODIGO_CXUNIT_MV = 123")).asInteger(), 0);
}

TEST_F(PostingWindowTest, TheBranchOfGavinetIniOverridesTheParameter)
{
    // Gavinet.Ini's FILIAL_ESTOQUE=2 wins over PARAM's value and leads to the same closed-period
    // refusal.
    escreverIni(QStringLiteral("Gavinet.Ini"), QStringLiteral("[GAVINET]\nFILIAL_ESTOQUE=2\n"));
    auto j = saida();
    EXPECT_EQ(j->lancamento().Filial, 2);
    bipar(*j, QStringLiteral("123"));
    EXPECT_EQ(j->lbMens->text(), QStringLiteral("Fechado o movimento ESTOQUE - PROD. ACAB. para o período"));
}

TEST_F(PostingWindowTest, ABrandMissingFromTheBrandTableIsPostedAs01)
{
    auto j = saida();
    // Box 128's brand has no match in TABELA 70, so the movement is written with brand 01.
    bipar(*j, QStringLiteral("128"));
    EXPECT_EQ(j->lbMens->text(), QStringLiteral("Saída estoque realizada com sucesso"));
    EXPECT_EQ(valor(QStringLiteral("select MARCA_MV from PROD_ESTOQUE_MOV where CODIGO_CXUNIT_MV = 128")).asString(),
              QStringLiteral("01"));
    // CodigoMarca also answers 01 for a description with no match.
    EXPECT_EQ(j->lancamento().CodigoMarca(QStringLiteral("NÃO EXISTE")), QStringLiteral("01"));
}

// The brand code is the one whose description is the box's whole brand, from the brands
// read when the window opened; a brand list too long to reach the server as one text is
// looked up there instead, with the same answers.
TEST_F(PostingWindowTest, TheBrandCodeIsTheOneOfTheBoxsWholeBrand)
{
    // Brands 07 and 08 are single words taken from a two-word box brand, to show that only a
    // whole, exact description counts.
    sql(QStringLiteral("insert into TABELA (NUM_TA, COD_TA, DESC_TA) values ('70', '07', 'PASSO')"));
    sql(QStringLiteral("insert into TABELA (NUM_TA, COD_TA, DESC_TA) values ('70', '08', 'FIRME')"));
    for (const bool longa : {false, true}) {
        SCOPED_TRACE(longa ? "long brand list" : "short brand list");
        // Separate box numbers for each pass keep the second pass's movements apart from the
        // first's.
        const qint64 base = longa ? 7100 : 7000;
        // 1,100 rows of 40 characters make 44,000 characters of descriptions before any separator.
        if (longa) { // 1,100 brands of 40 characters: more than one text parameter holds
            db::Query marcas;
            marcas.setConnection(consulta.get());
            // Posting it without parameter checking is what lets :i stay in the text as the
            // block's own variable.
            marcas.setParamCheck(false); // the block's variables carry colons
            marcas.setSql(QStringLiteral("execute block as declare i integer = 0; begin while (i < 1100) do begin"
                                         " insert into TABELA (NUM_TA, COD_TA, DESC_TA) values ('70', 'L' || :i,"
                                         " rpad('MARCA LONGA ' || :i, 40, '.')); i = i + 1; end end"));
            marcas.execSql();
        }
        // Exact match only: a trailing space, lower case, a prefix and an empty brand all fall
        // back to 01, and 'PASSO FIRME' gets 01 rather than 07 or 08.
        const struct
        {
            const char* marca;
            const char* codigo;
        } casos[] = {{"PASSO", "07"}, {"FIRME", "08"}, {"PASSO FIRME", "01"}, {"URBANO", "05"},
                     {"URBANO ", "01"}, {"urbano", "01"}, {"URB", "01"}, {"", "01"}};
        // Each case gets its own box, base + i, with the same product, standard and size.
        for (int i = 0; i < static_cast<int>(std::size(casos)); ++i)
            sql(QStringLiteral("insert into CODCXUNIT (CODIGO_CX, PROD_CX, PADRON_CX, TAM_CX, MARCA_CX)"
                               " values (%1, '1001', '001', '39', '%2')")
                    .arg(base + i)
                    .arg(QString::fromLatin1(casos[i].marca)));
        // The entry window opens after the brands are added, so it reads them. Entries ignore
        // stock, so every box posts.
        auto j = entrada();
        for (int i = 0; i < static_cast<int>(std::size(casos)); ++i) {
            bipar(*j, QString::number(base + i));
            EXPECT_EQ(j->lbMens->text(), QStringLiteral("Entrada estoque realizada com sucesso")) << casos[i].marca;
            EXPECT_EQ(valor(QStringLiteral("select MARCA_MV from PROD_ESTOQUE_MOV where CODIGO_CXUNIT_MV = %1").arg(base + i))
                          .asString(),
                      QString::fromLatin1(casos[i].codigo))
                << "brand \"" << casos[i].marca << "\"";
        }
    }
}

// The brands are those of the window's opening: one added meanwhile counts from the next.
TEST_F(PostingWindowTest, ABrandAddedWhileTheWindowIsOpenCountsFromItsNextOpening)
{
    // Two boxes whose brand NOVA has no TABELA 70 row yet.
    for (const char* caixa : {"7200", "7201"})
        sql(QStringLiteral("insert into CODCXUNIT (CODIGO_CX, PROD_CX, PADRON_CX, TAM_CX, MARCA_CX)"
                           " values (%1, '1001', '001', '39', 'NOVA')")
                .arg(QString::fromLatin1(caixa)));
    auto j = entrada();
    // NOVA is added after this window has already read its brands.
    sql(QStringLiteral("insert into TABELA (NUM_TA, COD_TA, DESC_TA) values ('70', '09', 'NOVA')"));
    bipar(*j, QStringLiteral("7200"));
    // Closing the first window and opening another makes the new read include NOVA, so 7200 is
    // written with 01 and 7201 with 09.
    j.reset();
    auto k = entrada();
    bipar(*k, QStringLiteral("7201"));
    EXPECT_EQ(valor(QStringLiteral("select MARCA_MV from PROD_ESTOQUE_MOV where CODIGO_CXUNIT_MV = 7200")).asString(),
              QStringLiteral("01"));
    EXPECT_EQ(valor(QStringLiteral("select MARCA_MV from PROD_ESTOQUE_MOV where CODIGO_CXUNIT_MV = 7201")).asString(),
              QStringLiteral("09"));
}

TEST_F(PostingWindowTest, NegativeStockAllowedSkipsTheStockCheck)
{
    // With PERMITIR_BAIXAR_EST_NEGATIVO=S, box 124, which has no stock, posts and its balance goes
    // from 0 to -1.
    parametro(QStringLiteral("PROD_ESTOQUE"), QStringLiteral("PERMITIR_BAIXAR_EST_NEGATIVO"), QStringLiteral("S"));
    auto j = saida();
    bipar(*j, QStringLiteral("124"));
    EXPECT_EQ(j->lbMens->text(), QStringLiteral("Saída estoque realizada com sucesso"));
    EXPECT_EQ(saldo(QStringLiteral("124")), -1);
}

TEST_F(PostingWindowTest, WithoutTheSoundAlertMessagesShowSilently)
{
    // ALERTA_SONORO=N silences both the success and the refusal; only the text changes.
    parametro(QStringLiteral("GAVINET"), QStringLiteral("ALERTA_SONORO"), QStringLiteral("N"));
    auto j = saida();
    bipar(*j, QStringLiteral("123"));
    bipar(*j, QStringLiteral("999"));
    EXPECT_EQ(j->lbMens->text(), QStringLiteral("Código não localizado"));
    EXPECT_TRUE(tons.tones().isEmpty());
}

TEST_F(PostingWindowTest, ALinkedExitConsumesTheOldestPendingEntry)
{
    // PROD_ESTOQUE_MOV=S turns on linked mode, where each exit must consume a pending entry of the
    // same stock key.
    parametro(QStringLiteral("PROD_ESTOQUE"), QStringLiteral("PROD_ESTOQUE_MOV"), QStringLiteral("S"));
    // Pending entries of box 1000's stock key, oldest first.
    const QString chave = QStringLiteral(
        " from PROD_ESTOQUE_MOV E join CODCXUNIT C on C.CODIGO_CX = 1000 where E.ENTSAI_MV = 'E'"
        " and E.PROD_MV = C.PROD_CX and E.PADRON_MV = C.PADRON_CX and E.NUMERACAO_MV = C.TAM_CX and E.FILIAL_MV = 1");
    // The key must have pending entries, or the exit below would be refused.
    const int pendentes = valor(QStringLiteral("select sum(E.QTPEND_MV)") + chave).asInteger();
    ASSERT_GT(pendentes, 0);
    // An entry already consumed must never be chosen, even when it is the oldest.
    sql(QStringLiteral("insert into PROD_ESTOQUE_MOV (CODIGO_MV, DOCTO_MV, DATA_MV, ENTSAI_MV, PROD_MV, PADRON_MV,"
                       " MARCA_MV, FILIAL_MV, NUMERACAO_MV, GRADE_MV, QTDE_MV, QTPEND_MV)"
                       " select -5, 'BIPENTRA', current_timestamp, 'E', C.PROD_CX, C.PADRON_CX, E.MARCA_MV, 1, C.TAM_CX,"
                       " '**', 1, 0 from CODCXUNIT C join PROD_ESTOQUE_MOV E on E.CODIGO_CXUNIT_MV = 1000"
                       " where C.CODIGO_CX = 1000"));
    // The oldest entry still pending, by CODIGO_MV. Row -5 has the lowest code but QTPEND_MV 0, so
    // it is excluded.
    const int maisAntiga = valor(QStringLiteral("select min(E.CODIGO_MV)") + chave + QStringLiteral(" and E.QTPEND_MV > 0")).asInteger();

    auto j = saida();
    bipar(*j, QStringLiteral("1000"));
    ASSERT_EQ(j->lbMens->text(), QStringLiteral("Saída estoque realizada com sucesso"));
    // The chosen entry ends with nothing pending. The exit names it in CODENT_MV and has no
    // pending quantity of its own.
    EXPECT_EQ(valor(QStringLiteral("select QTPEND_MV from PROD_ESTOQUE_MOV where CODIGO_MV = %1").arg(maisAntiga)).asInteger(), 0);
    EXPECT_EQ(valor(QStringLiteral("select CODENT_MV from PROD_ESTOQUE_MOV where CODIGO_CXUNIT_MV = 1000 and ENTSAI_MV = 'S'")).asInteger(),
              maisAntiga);
    EXPECT_EQ(valor(QStringLiteral("select QTPEND_MV from PROD_ESTOQUE_MOV where CODIGO_CXUNIT_MV = 1000 and ENTSAI_MV = 'S'")).asInteger(), 0);
    // The already-consumed row -5 is left untouched.
    EXPECT_EQ(valor(QStringLiteral("select QTPEND_MV from PROD_ESTOQUE_MOV where CODIGO_MV = -5")).asInteger(), 0);

    // With every entry consumed the exit is refused and nothing is written.
    sql(QStringLiteral("update PROD_ESTOQUE_MOV E set E.QTPEND_MV = 0 where E.ENTSAI_MV = 'E'"));
    const int antes = movimentos();
    // Box 1001 now finds no pending entry, so it is refused as without stock, no row is written
    // and the counter stays at the one pair posted.
    bipar(*j, QStringLiteral("1001"));
    EXPECT_EQ(j->lbMens->text(), QStringLiteral("Produto sem estoque suficiente"));
    EXPECT_EQ(movimentos(), antes);
    EXPECT_EQ(j->ceTotVol->text(), QStringLiteral("1"));
}

TEST_F(PostingWindowTest, EntryWindowPostsEntriesOnceAndIgnoresStock)
{
    // Linked mode is on here, yet entries still write plain rows.
    parametro(QStringLiteral("PROD_ESTOQUE"), QStringLiteral("PROD_ESTOQUE_MOV"), QStringLiteral("S"));
    auto j = entrada();
    EXPECT_EQ(j->lbTitulo->text(), QStringLiteral("ENTRADA"));
    EXPECT_EQ(j->windowTitle(), QStringLiteral("Lançamento de Entrada do Estoque na Pronta Entrega pela Caixa Unitária"));
    // Total pending quantity beforehand, to show that the entry adds only its own 1.
    const int pendentes = valor(QStringLiteral("select sum(QTPEND_MV) from PROD_ESTOQUE_MOV")).asInteger();

    bipar(*j, QStringLiteral("124")); // no stock at all
    EXPECT_EQ(j->lbMens->text(), QStringLiteral("Entrada estoque realizada com sucesso"));
    EXPECT_EQ(j->ceTotVol->text(), QStringLiteral("1"));
    db::Query q;
    q.setConnection(consulta.get());
    q.setSql(QStringLiteral("select * from PROD_ESTOQUE_MOV where CODIGO_CXUNIT_MV = 124"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.fieldByName(QStringLiteral("DOCTO_MV")).asString(), QStringLiteral("BIPENTRA"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("ENTSAI_MV")).asString(), QStringLiteral("E"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("USUARIO_MV")).asString(), QStringLiteral("BIPAGEM_EN"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("QTPEND_MV")).asInteger(), 1);
    EXPECT_TRUE(q.fieldByName(QStringLiteral("CODENT_MV")).isNull());
    q.close();
    // Plain rows only, whatever the linked mode: the pending pairs grew by the new entry alone.
    EXPECT_EQ(valor(QStringLiteral("select sum(QTPEND_MV) from PROD_ESTOQUE_MOV")).asInteger(), pendentes + 1);
    // Box 124 starts with no stock, so one entry leaves a balance of 1.
    EXPECT_EQ(saldo(QStringLiteral("124")), 1);

    // Any earlier entry blocks another: 124 again and 1002, which entered and then left, are both
    // refused, and the counter stays at 1.
    bipar(*j, QStringLiteral("124"));
    EXPECT_EQ(j->lbMens->text(), QStringLiteral("Código já inserido no estoque"));
    bipar(*j, QStringLiteral("1002")); // entered and left: still cannot be entered again
    EXPECT_EQ(j->lbMens->text(), QStringLiteral("Código já inserido no estoque"));
    EXPECT_EQ(j->ceTotVol->text(), QStringLiteral("1"));

    // A box that left without ever entering can be entered.
    sql(QStringLiteral("insert into PROD_ESTOQUE_MOV (CODIGO_MV, DOCTO_MV, DATA_MV, ENTSAI_MV, PROD_MV, PADRON_MV,"
                       " MARCA_MV, FILIAL_MV, NUMERACAO_MV, GRADE_MV, QTDE_MV, QTPEND_MV, CODIGO_CXUNIT_MV)"
                       " select 0, 'BIPSAIDA', current_timestamp, 'S', PROD_CX, PADRON_CX, '01', 1, TAM_CX, '**', 1, 1,"
                       " CODIGO_CX from CODCXUNIT where CODIGO_CX = 125"));
    // Box 125 now has only the exit row just written and no entry, so it posts.
    bipar(*j, QStringLiteral("125"));
    EXPECT_EQ(j->lbMens->text(), QStringLiteral("Entrada estoque realizada com sucesso"));
}

TEST_F(PostingWindowTest, AParameterTableThatCannotBeReadDiscardsTheWindow)
{
    sql(QStringLiteral("drop table PARAM"));
    Sistema()->connPrincipal()->close(); // forget what was prepared against the old table
    // Built directly rather than through the main window, to read its creation-failure flag and
    // both boxes: the PARAM error first and the parameter-load error last.
    auto j = std::make_unique<TfrmLancEstProdCxUnit>(nullptr, TfrmPrinc::kCaminhoSaida);
    EXPECT_TRUE(j->CriacaoFalhou());
    ASSERT_GE(caixas.count(), 2);
    EXPECT_EQ(caixas.shown()[0].title, QStringLiteral("Erro"));
    EXPECT_EQ(caixas.shown()[0].text,
              QStringLiteral("Erro ao abrir a tabela PARAM\rVerifique a Conexão com o Banco de Dados."));
    EXPECT_EQ(caixas.last().text, QStringLiteral("Ocorreu um erro ao carregar os parâmetros."));
}

// The station's attachment is thrown out, as a server restart would: the scan is not lost
// and raises no error box; the station says once that the connection went, attaches again and
// posts it.
TEST_F(PostingWindowTest, ALostConnectionIsToldOnceAndTheScanPostsAfterReconnecting)
{
    auto j = entrada();
    bipar(*j, QStringLiteral("123"));
    ASSERT_EQ(j->lbMens->text(), QStringLiteral("Entrada estoque realizada com sucesso"));
    // Another session throws the station's attachments out.
    sql(QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection"
                       " and MON$SYSTEM_FLAG = 0"));
    // Clears boxes and tones and forces the sound alert on, so the next scan's reaction is
    // measured on its own.
    caixas.clear();
    j->lancamento().AlertaSonoro = true;
    tons.clear();
    bipar(*j, QStringLiteral("124"));
    EXPECT_EQ(caixas.count(), 0) << "a lost connection is not an error box";
    EXPECT_EQ(j->lbMens->text(), QStringLiteral("Entrada estoque realizada com sucesso"));
    // Told once (the error melody), then the posting's own answer.
    EXPECT_EQ(tons.tones(), kMelodiaErro + kMelodiaSucesso);
    // The scan list's top row is 124 with its answer in green, so the scan was recorded as posted,
    // not as an error.
    const QAbstractItemModel* lista = j->dbgBipagens->model();
    EXPECT_EQ(lista->index(0, ListaBipagens::Codigo).data().toString(), QStringLiteral("124"));
    EXPECT_EQ(lista->index(0, ListaBipagens::Resposta).data(Qt::ForegroundRole).value<QBrush>().color(),
              QColor(0, 128, 0));
    // Both scans are counted, 2 pairs, and 124 has exactly one row, so the retry after
    // reconnecting did not post twice.
    EXPECT_EQ(j->ceTotVol->text(), QStringLiteral("2"));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from PROD_ESTOQUE_MOV where CODIGO_CXUNIT_MV = 124")).asInteger(), 1);
}

TEST_F(PostingWindowTest, CodesTypedWhileAScanIsPostedAreAllPostedInOrder)
{
    // Picks 50 boxes that have a product and no entry yet, in code order, so every one can post.
    QStringList codigos;
    db::Query q;
    q.setConnection(consulta.get());
    q.setSql(QStringLiteral("select first 50 C.CODIGO_CX from CODCXUNIT C join PRODUTO P on P.COD_PR = C.PROD_CX"
                            " where not exists (select 1 from PROD_ESTOQUE_MOV M where M.CODIGO_CXUNIT_MV = C.CODIGO_CX"
                            " and M.ENTSAI_MV = 'E') order by C.CODIGO_CX"));
    for (q.open(); !q.eof(); q.next())
        codigos << q.field(0).asString();
    q.close();
    ASSERT_EQ(codigos.size(), 50);

    auto j = entrada();
    // Everything the scanner types is queued before the first posting runs.
    for (const QString& c : codigos) {
        // postEvent queues the keys instead of delivering them, so all 50 codes and their Returns
        // wait before the first posting runs. Each digit's key is Key_0 plus its value.
        for (const QChar ch : c)
            QCoreApplication::postEvent(j->edCodBar, new QKeyEvent(QEvent::KeyPress, Qt::Key_0 + ch.digitValue(),
                                                                   Qt::NoModifier, QString(ch)));
        QCoreApplication::postEvent(j->edCodBar, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier,
                                                               QStringLiteral("\r")));
    }
    QElapsedTimer t;
    t.start();
    // Spins the event loop until 50 pairs are counted or 60 seconds pass.
    while (j->TotalPares() < 50 && t.elapsed() < 60000)
        QCoreApplication::processEvents();
    EXPECT_EQ(j->TotalPares(), 50);
    QStringList postados;
    q.setSql(QStringLiteral("select CODIGO_CXUNIT_MV from PROD_ESTOQUE_MOV where DOCTO_MV = 'BIPENTRA'"
                            " and USUARIO_MV = 'BIPAGEM_EN' order by CODIGO_MV"));
    for (q.open(); !q.eof(); q.next())
        postados << q.field(0).asString();
    // The last 50 entry rows, by CODIGO_MV, match the typed order, so no code was lost, duplicated
    // or reordered.
    EXPECT_EQ(postados.mid(postados.size() - 50), codigos);
}

} // namespace
