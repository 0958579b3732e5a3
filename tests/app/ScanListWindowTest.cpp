/*
 * Parameterised GoogleTest suite that runs every test against both scanning windows, exit and
 * entry, chosen by the Janela value. Each test opens the window through abrir, scans codes with
 * the fixture's bipar or raw key events, and then checks the list model behind dbgBipagens, the
 * pixels actually painted, focus, the pairs counter and the layout. The helpers read model cells
 * and colours. caixasLivres queries the fixture's consulta connection for boxes not yet posted in
 * the current direction. Tests that change settings call parametro before abrir.
 */
#include "EstacaoFixture.h"

#include "app/ListaBipagens.h"
#include "app/TfrmLancEstProdCxUnitEnt.h"
#include "app/TfrmPrinc.h"

#include <QBrush>
#include <QCoreApplication>
#include <QImage>
#include <QScreen>
#include <QWindow>
#include <functional>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <algorithm>

namespace {

// What differs between the two scanning windows for these tests.
struct Janela
{
    // Used as the test-name suffix and printed by PrintTo in failure messages.
    const char* nome;
    // Decides which window abrir builds and which ENTSAI_MV letter the queries use: 'S' for Saida,
    // 'E' otherwise.
    SentidoLancamento sentido;
    // Expected answer text for a successful posting, decoded as UTF-8 before comparing.
    const char* sucesso;
    // Expected answer text when the box was already posted in this direction.
    const char* jaLancada;
};

// GoogleTest calls this to print the parameter, so messages show the window name instead of the
// struct's raw bytes.
void PrintTo(const Janela& j, std::ostream* os)
{
    *os << j.nome;
}

class ScanListWindowTest : public EstacaoFixture, public ::testing::WithParamInterface<Janela>
{
protected:
    // The exit window is the base class and the entry window its subclass, each given its own path
    // constant. The window must be active so that key events and focus reach edCodBar. EXPECT is
    // used because ASSERT cannot be used in a function that returns a value, so the window is
    // returned even if activation fails.
    std::unique_ptr<TfrmLancEstProdCxUnit> abrir()
    {
        std::unique_ptr<TfrmLancEstProdCxUnit> j;
        if (GetParam().sentido == SentidoLancamento::Saida)
            j = std::make_unique<TfrmLancEstProdCxUnit>(nullptr, TfrmPrinc::kCaminhoSaida);
        else
            j = std::make_unique<TfrmLancEstProdCxUnitEnt>(nullptr, TfrmPrinc::kCaminhoEntrada);
        j->show();
        j->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(j.get()));
        return j;
    }

    // Reads the display text of a cell. An index outside the model is invalid and gives an empty
    // string.
    static QString celula(const TfrmLancEstProdCxUnit& j, int linha, int coluna)
    {
        return j.dbgBipagens->model()->index(linha, coluna).data().toString();
    }
    // A row's colour is taken only from the Resposta column's foreground brush.
    static QColor corDaLinha(const TfrmLancEstProdCxUnit& j, int linha)
    {
        return j.dbgBipagens->model()
            ->index(linha, ListaBipagens::Resposta)
            .data(Qt::ForegroundRole)
            .value<QBrush>()
            .color();
    }
    // Compares against the application-wide focus widget, so it also fails if another window holds
    // focus.
    static bool focoNoCodigo(const TfrmLancEstProdCxUnit& j)
    {
        return QApplication::focusWidget() == j.edCodBar;
    }

    // Boxes of products with a pattern that this direction has never posted.
    QStringList caixasLivres(int quantas)
    {
        // The same letter convention as ENTSAI_MV in PROD_ESTOQUE_MOV.
        const char sentido = GetParam().sentido == SentidoLancamento::Saida ? 'S' : 'E';
        QStringList codigos;
        db::Query q;
        q.setConnection(consulta.get());
        // The joins keep only boxes whose product and pattern rows exist. Ordering by code makes
        // the pick repeatable: quantas 6 gives the six lowest free codes.
        q.setSql(
            QStringLiteral(
                "select first %1 C.CODIGO_CX from CODCXUNIT C join PRODUTO P on P.COD_PR = C.PROD_CX"
                " join PADRONIZ_PRODUTO PP on PP.PROD_PP = C.PROD_CX and PP.PADRONIZ_PP = C.PADRON_CX"
                " where not exists (select 1 from PROD_ESTOQUE_MOV M where M.CODIGO_CXUNIT_MV = C.CODIGO_CX"
                " and M.ENTSAI_MV = '%2') order by C.CODIGO_CX")
                .arg(quantas)
                .arg(QLatin1Char(sentido)));
        // Can return fewer than quantas, so every caller asserts the size.
        for (q.open(); !q.eof(); q.next())
            codigos << q.field(0).asString();
        return codigos;
    }
};

TEST_P(ScanListWindowTest, APostingARefusalAndAnUnknownCodeGiveThreeRowsNewestOnTop)
{
    auto j = abrir();
    // Reading through the view is then the same as reading the window's own list.
    ASSERT_EQ(j->dbgBipagens->model(), &j->bipagens());
    EXPECT_EQ(j->dbgBipagens->model()->rowCount(), 0) << "the list starts empty";
    ASSERT_TRUE(focoNoCodigo(*j));

    // The edit fields are captured right after the successful scan, because later scans change
    // them; they become the expected posted row.
    bipar(*j, QStringLiteral("123"));
    const QString produto = j->edProd->text();
    const QString padronizacao = j->edPadron->text();
    const QString marca = j->edMarca->text();
    const QString tamanho = j->edTam->text();
    bipar(*j, QStringLiteral("1002"));
    bipar(*j, QStringLiteral("999"));
    // Clicking the list leaves the next code to the barcode field.
    QTest::mouseClick(j->dbgBipagens->viewport(), Qt::LeftButton, {},
                      j->dbgBipagens->visualRect(j->dbgBipagens->model()->index(1, 2)).center());

    // Newest on top: row 0 is the last scan (999), row 2 the first (123).
    ASSERT_EQ(j->dbgBipagens->model()->rowCount(), 3);
    EXPECT_EQ(celula(*j, 0, ListaBipagens::Codigo), QStringLiteral("999"));
    EXPECT_EQ(celula(*j, 0, ListaBipagens::Resposta), QStringLiteral("Código não localizado"));
    EXPECT_TRUE(celula(*j, 0, ListaBipagens::Produto).isEmpty());
    EXPECT_EQ(corDaLinha(*j, 0), QColor(Qt::red));
    EXPECT_EQ(celula(*j, 1, ListaBipagens::Codigo), QStringLiteral("1002"));
    EXPECT_EQ(celula(*j, 1, ListaBipagens::Resposta), QString::fromUtf8(GetParam().jaLancada));
    EXPECT_FALSE(celula(*j, 1, ListaBipagens::Produto).isEmpty());
    EXPECT_EQ(corDaLinha(*j, 1), QColor(Qt::red));
    // Indexed by c - Codigo, so this relies on the columns from Codigo to Resposta being
    // consecutive and in this order.
    const QStringList lancada = {
        QStringLiteral("123"), produto, padronizacao, marca, tamanho, QString::fromUtf8(GetParam().sucesso)};
    for (int c = ListaBipagens::Codigo; c <= ListaBipagens::Resposta; ++c)
        EXPECT_EQ(celula(*j, 2, c), lancada[c - ListaBipagens::Codigo]) << "column " << c;
    EXPECT_EQ(corDaLinha(*j, 2), QColor(0, 128, 0));
    // The Hora cell must parse as a clock time in HH:mm:ss.
    EXPECT_TRUE(QTime::fromString(celula(*j, 2, ListaBipagens::Hora), QStringLiteral("HH:mm:ss")).isValid());

    // What the operator sees: the answers painted in their colours.
    const auto pintado = [&](int linha, const std::function<bool(const QColor&)>& daCor) {
        const QRect celula = j->dbgBipagens->visualRect(j->dbgBipagens->model()->index(linha, ListaBipagens::Resposta));
        const QImage img = j->dbgBipagens->viewport()->grab(celula).toImage();
        int pontos = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                pontos += daCor(img.pixelColor(x, y)) ? 1 : 0;
        return pontos;
    };
    // The two predicates cannot both match a pixel: red needs red above 180, green needs red below
    // 60.
    const auto vermelho = [](const QColor& c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; };
    const auto verde = [](const QColor& c) { return c.green() > 90 && c.red() < 60 && c.blue() < 60; };
    // More than 20 matching pixels means coloured text was drawn, not a stray antialiased edge.
    EXPECT_GT(pintado(1, vermelho), 20);
    EXPECT_EQ(pintado(1, verde), 0);
    EXPECT_GT(pintado(2, verde), 20);
    EXPECT_EQ(pintado(2, vermelho), 0);

    // Only the scan of 123 was posted, so the counter reads 1.
    EXPECT_EQ(j->ceTotVol->text(), QStringLiteral("1")) << "the pairs counter counts postings only";
    EXPECT_TRUE(focoNoCodigo(*j));
    // Without focus or edit triggers the view cannot take the keyboard from the barcode field.
    EXPECT_EQ(j->dbgBipagens->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(j->dbgBipagens->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_P(ScanListWindowTest, TheSameBoxPostedThenRefusedShowsItsCellsInEachRowsColours)
{
    // The product, pattern, brand and size are the same texts in both rows: each row's cells
    // must still be painted on its own background and in its own colour.
    auto j = abrir();
    // The same box scanned twice: the first scan posts it (row 1, green), the second is refused
    // (row 0, red).
    bipar(*j, QStringLiteral("123"));
    bipar(*j, QStringLiteral("123"));
    // Lets the pending paint run before the viewport is grabbed.
    QCoreApplication::processEvents();
    ASSERT_EQ(j->dbgBipagens->model()->rowCount(), 2);
    ASSERT_EQ(corDaLinha(*j, 0), QColor(Qt::red));
    ASSERT_EQ(corDaLinha(*j, 1), QColor(0, 128, 0));
    // Converting to RGB32 makes pixel() return plain RGB that compares directly with the colours
    // read from the model.
    const QImage tela = j->dbgBipagens->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor base = j->dbgBipagens->palette().color(QPalette::Base);
    const QColor fundoRecusa = j->dbgBipagens->model()->index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color();
    // If the refused background equalled the palette base, the background check below could not
    // tell the rows apart.
    ASSERT_NE(fundoRecusa, base);
    for (int c = ListaBipagens::Produto; c <= ListaBipagens::Resposta; ++c) {
        ASSERT_EQ(celula(*j, 0, c).isEmpty(), false);
        if (c != ListaBipagens::Resposta) {
            ASSERT_EQ(celula(*j, 0, c), celula(*j, 1, c));
        }
        for (int linha = 0; linha < 2; ++linha) {
            const QRect r = j->dbgBipagens->visualRect(j->dbgBipagens->model()->index(linha, c));
            // Just inside the cell's right edge, clear of the grid and of the text.
            EXPECT_EQ(QColor(tela.pixel(r.right() - 2, r.center().y())), linha == 0 ? fundoRecusa : base)
                << "row " << linha << " column " << c;
            int vermelhos = 0, verdes = 0;
            // The loops stop short of r.bottom() and r.right(), leaving out the cell's last row
            // and column of pixels.
            for (int y = r.top(); y < r.bottom(); ++y)
                for (int x = r.left(); x < r.right(); ++x) {
                    const QColor p(tela.pixel(x, y));
                    vermelhos += p.red() > 180 && p.green() < 90 && p.blue() < 90;
                    verdes += p.green() > 90 && p.red() < 60 && p.blue() < 60;
                }
            // Each cell needs more than 5 pixels of its own row's colour and none of the other
            // row's.
            EXPECT_GT(linha == 0 ? vermelhos : verdes, 5) << "row " << linha << " column " << c;
            EXPECT_EQ(linha == 0 ? verdes : vermelhos, 0) << "row " << linha << " column " << c;
        }
    }
}

// The scanner types a code in a few milliseconds: its keys start a hold, so they are painted
// together, and once the frame is over what was typed is on screen.
TEST_P(ScanListWindowTest, TypedKeysArePaintedTogetherWhenTheirFrameEnds)
{
    // A steady cursor, so the field on screen can be compared with a new paint of it.
    const int piscar = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    auto j = abrir();
    QCoreApplication::processEvents();
    // Nothing is held before any key is typed.
    EXPECT_FALSE(j->PinturaRetida());
    QTest::keyClicks(j->edCodBar, QStringLiteral("12"));
    EXPECT_TRUE(j->PinturaRetida()) << "a typed key was painted on its own";
    // The hold must end by itself within 5000 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !j->PinturaRetida(); }, 5000));
    naTelaComoPintadoDeNovo(j->edCodBar, "the code field");
    EXPECT_EQ(j->edCodBar->text(), QStringLiteral("12"));
    // Restores the saved flash time so later tests start with it.
    QApplication::setCursorFlashTime(piscar);
}

// Answers of a run of codes are painted together, once a frame: an answer with more codes
// behind it keeps the window's paint held, and the last one is painted at once. With the
// melody on, each answer's message is painted before its melody, so none is held.
TEST_P(ScanListWindowTest, AnswersOfARunArePaintedTogetherAndTheLastAtOnce)
{
    // Six boxes, three per pass: mid(0,3) and then mid(3,3), so the melody pass never rescans a
    // box the first pass posted.
    const QStringList livres = caixasLivres(6);
    ASSERT_EQ(livres.size(), 6);
    for (const bool melodia : {false, true}) {
        parametro(QStringLiteral("GAVINET"), QStringLiteral("ALERTA_SONORO"),
                  melodia ? QStringLiteral("S") : QStringLiteral("N"));
        const QStringList codigos = livres.mid(melodia ? 3 : 0, 3);
        auto j = abrir();
        // For each answered row, records its code and whether paint was held at the moment the
        // answer arrived.
        QList<std::pair<QString, bool>> retidaAoResponder;
        QObject::connect(j->dbgBipagens->model(), &QAbstractItemModel::dataChanged,
                         [&](const QModelIndex& de, const QModelIndex&) {
                             const ListaBipagens::Bipagem& b = j->bipagens().bipagem(de.row());
                             // dataChanged also fires for rows still waiting; only answered rows
                             // are recorded.
                             if (b.situacao != ListaBipagens::Situacao::Aguardando)
                                 retidaAoResponder.append({b.codigo, j->PinturaRetida()});
                         });
        // All three are queued before the loop takes the first answer.
        for (const QString& c : codigos) {
            QTest::keyClicks(j->edCodBar, c);
            QTest::keyClick(j->edCodBar, Qt::Key_Return);
        }
        ASSERT_TRUE(j->AguardarFila());
        // Without the melody, the first two answers have codes behind them and are held; the last
        // never is. With the melody, none is held.
        const QList<std::pair<QString, bool>> esperado{
            {codigos[0], !melodia}, {codigos[1], !melodia}, {codigos[2], false}};
        EXPECT_EQ(retidaAoResponder, esperado) << (melodia ? "with the melody" : "without it");
        // Row 0 is the newest, codigos[2].
        EXPECT_EQ(j->bipagens().bipagem(0).resposta, QString::fromUtf8(GetParam().sucesso));
        // Painted with the next pass of the loop, not a frame later.
        listaNaTelaComoPintadaDeNovo(*j);
    }
}

TEST_P(ScanListWindowTest, ThePairsCounterLooksAsAReadOnlyLineEdit)
{
    auto j = abrir();
    // A real read-only, centred QLineEdit with the counter's style, font and palette is the
    // reference look.
    QLineEdit modelo;
    modelo.setReadOnly(true);
    modelo.setAlignment(Qt::AlignCenter);
    modelo.setStyle(j->ceTotVol->style());
    modelo.setFont(j->ceTotVol->font());
    modelo.setPalette(j->ceTotVol->palette());
    EXPECT_EQ(j->ceTotVol->sizeHint(), modelo.sizeHint());
    EXPECT_EQ(j->ceTotVol->minimumSizeHint(), modelo.minimumSizeHint());
    // Matching sizes make the two grabs the same dimensions, so the images can be compared whole.
    modelo.resize(j->ceTotVol->size());
    const auto igual = [&] {
        // Copies the counter's current text before each comparison.
        modelo.setText(j->ceTotVol->text());
        return j->ceTotVol->grab().toImage().convertToFormat(QImage::Format_RGB32) ==
               modelo.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    EXPECT_TRUE(igual()) << "with " << j->ceTotVol->text().toStdString();
    bipar(*j, QStringLiteral("123"));
    ASSERT_EQ(j->ceTotVol->text(), QStringLiteral("1"));
    EXPECT_TRUE(igual()) << "with 1";
    // Values are set directly to cover wider, dotted numbers that one scan cannot reach.
    for (const char* numero : {"10", "1.234", "98.765"}) {
        j->ceTotVol->setText(QString::fromLatin1(numero));
        EXPECT_TRUE(igual()) << "with " << numero;
    }
}

TEST_P(ScanListWindowTest, TheTwentyFirstScanDropsTheOldestRow)
{
    auto j = abrir();
    // Codes 990001 to 990021; the row count caps at 20, so scan 21 still leaves 20 rows.
    for (int n = 1; n <= 21; ++n) {
        bipar(*j, QString::number(990000 + n));
        QCoreApplication::processEvents(); // painted after each scan, as at a station
        ASSERT_TRUE(focoNoCodigo(*j)) << "after scan " << n;
        ASSERT_EQ(j->dbgBipagens->model()->rowCount(), std::min(n, 20));
    }
    listaNaTelaComoPintadaDeNovo(*j);
    // A taller window shows every row with room below, where the oldest row leaves; a
    // shorter one hides some. The scans after each still look right.
    int proxima = 990022;
    // Both heights come from the size before any resize: 300 taller, then 150 shorter than the
    // original.
    for (const int altura : {j->height() + 300, j->height() - 150}) {
        j->resize(j->width(), altura);
        QCoreApplication::processEvents();
        for (int n = 0; n < 3; ++n) {
            bipar(*j, QString::number(proxima++));
            QCoreApplication::processEvents();
        }
        listaNaTelaComoPintadaDeNovo(*j);
    }
    // 21 + 6 scans end at 990027 in row 0; row 19 is 990027 - 19 = 990008.
    EXPECT_EQ(celula(*j, 0, ListaBipagens::Codigo), QStringLiteral("990027"));
    EXPECT_EQ(celula(*j, 19, ListaBipagens::Codigo), QStringLiteral("990008"));
}

TEST_P(ScanListWindowTest, FiftyCodesTypedBackToBackPostFiftyAndListTheLastTwenty)
{
    // Negative stock is allowed so that no posting is refused for stock.
    parametro(QStringLiteral("PROD_ESTOQUE"), QStringLiteral("PERMITIR_BAIXAR_EST_NEGATIVO"),
              QStringLiteral("S"));
    const QStringList codigos = caixasLivres(50);
    ASSERT_EQ(codigos.size(), 50);
    auto j = abrir();
    // Everything the scanner types is queued before the first posting runs.
    for (const QString& c : codigos) {
        // Key codes are built from digitValue, which holds only for all-digit codes. postEvent
        // takes ownership of each heap-allocated event.
        for (const QChar ch : c)
            QCoreApplication::postEvent(
                j->edCodBar,
                new QKeyEvent(QEvent::KeyPress, Qt::Key_0 + ch.digitValue(), Qt::NoModifier, QString(ch)));
        QCoreApplication::postEvent(j->edCodBar, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return,
                                                               Qt::NoModifier, QStringLiteral("\r")));
    }
    // The postings run on the window's worker; their answers come through the loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return j->TotalPares() >= 50; }, 60000));
    ASSERT_TRUE(j->AguardarFila());

    EXPECT_EQ(j->TotalPares(), 50);
    // Counts the movement rows for exactly these codes in this direction; the codes are joined
    // with commas into the in-list.
    EXPECT_EQ(
        valor(QStringLiteral(
                  "select count(*) from PROD_ESTOQUE_MOV where CODIGO_CXUNIT_MV in (%1) and ENTSAI_MV = '%2'")
                  .arg(codigos.join(QLatin1Char(',')))
                  .arg(QLatin1Char(GetParam().sentido == SentidoLancamento::Saida ? 'S' : 'E')))
            .asInteger(),
        50);
    ASSERT_EQ(j->dbgBipagens->model()->rowCount(), 20);
    for (int l = 0; l < 20; ++l) {
        // Newest first: row 0 holds codigos[49] and row 19 holds codigos[30].
        EXPECT_EQ(celula(*j, l, ListaBipagens::Codigo), codigos[49 - l]) << "row " << l;
        EXPECT_EQ(celula(*j, l, ListaBipagens::Resposta), QString::fromUtf8(GetParam().sucesso));
        EXPECT_EQ(corDaLinha(*j, l), QColor(0, 128, 0));
    }
    EXPECT_TRUE(focoNoCodigo(*j));
    // Several scans between two paints: the rows moved together, still painted right.
    listaNaTelaComoPintadaDeNovo(*j);
}

TEST_P(ScanListWindowTest, TheListGrowsWithTheWindowBelowAMessageThatStaysPut)
{
    // A closed period: the longest message.
    parametro(QStringLiteral("GAVINET"), QStringLiteral("FILIAL_ESTOQUE"), QStringLiteral("2"));
    auto j = abrir();
    // A widget's rectangle in window coordinates, so widgets with different parents can be
    // compared.
    const auto geometria = [&](QWidget* w) { return QRect(w->mapTo(j.get(), QPoint(0, 0)), w->size()); };
    // The menu button must not overlap the caption, must fit inside the window and must sit to the
    // right of the caption.
    const auto semSobrepor = [&] {
        EXPECT_FALSE(geometria(j->cpbLogSis()).intersects(geometria(j->lbTitulo)))
            << "menu button over the caption at width " << j->width();
        EXPECT_TRUE(j->rect().contains(geometria(j->cpbLogSis())));
        EXPECT_GT(geometria(j->cpbLogSis()).left(), geometria(j->lbTitulo).right())
            << "the button keeps to the corner";
    };
    semSobrepor();
    const QRect mensagem = geometria(j->lbMens);
    const QRect contador = geometria(j->ceTotVol);
    const QRect lista = geometria(j->dbgBipagens);
    // The list starts at or below the bottom of the message.
    EXPECT_GE(lista.top(), mensagem.bottom());

    // The first message, a long one, moves nothing.
    bipar(*j, QStringLiteral("123"));
    ASSERT_EQ(j->lbMens->text(), QStringLiteral("Fechado o movimento ESTOQUE - PROD. ACAB. para o período"));
    EXPECT_EQ(geometria(j->lbMens), mensagem);
    EXPECT_EQ(geometria(j->dbgBipagens), lista);

    // After the resize, the counter and the message keep their place and size, and all of the
    // extra 200 pixels of height go to the list.
    j->resize(j->width() + 300, j->height() + 200);
    semSobrepor();
    EXPECT_EQ(geometria(j->ceTotVol).topLeft(), contador.topLeft());
    EXPECT_EQ(geometria(j->lbMens).top(), mensagem.top());
    EXPECT_EQ(geometria(j->lbMens).height(), mensagem.height());
    EXPECT_EQ(geometria(j->dbgBipagens).height(), lista.height() + 200);
}

// The name generator returns nome, so each test runs once as Exit and once as Entry.
INSTANTIATE_TEST_SUITE_P(
    Windows, ScanListWindowTest,
    ::testing::Values(Janela{"Exit", SentidoLancamento::Saida, "Saída estoque realizada com sucesso",
                             "Código já baixado no estoque"},
                      Janela{"Entry", SentidoLancamento::Entrada, "Entrada estoque realizada com sucesso",
                             "Código já inserido no estoque"}),
    [](const ::testing::TestParamInfo<Janela>& i) { return std::string(i.param.nome); });

} // namespace
