/*
 * Exercises ExportadorRelatorio on a report that the engine prepares from a two-row dataset. The
 * dataset holds a code that looks like a number, an integer, a masked price, a date and a long
 * description that wraps. The xlsx test unzips the workbook with the unzip tool and inspects the
 * sheet, shared strings and styles XML. The second test writes CSV, plain text, HTML and RTF from
 * one exporter and checks that each holds the rows the preview shows. SetUp prepares the report
 * once, and each test only exports r into the fixture's temporary directory.
 */
#include "RelatorioTestSupport.h"

#include "reports/ExportadorRelatorio.h"
#include "reports/FonteClientDataSet.h"
#include "reports/MotorRelatorio.h"

#include "db/Win1252.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace relatorio;

namespace {

QString executar(const QString& programa, const QStringList& args)
{
    QProcess p;
    p.start(programa, args);
    // A timeout or crash returns a marker that names the program, so the later contains checks
    // fail visibly instead of running on empty text; a non-zero exit code still returns stdout.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("<falhou %1>").arg(programa);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QByteArray ler(const QString& arquivo)
{
    QFile f(arquivo);
    // A file that cannot be opened reads as empty bytes, so the failure shows up in the
    // comparisons instead of here.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A code that looks like a number, a quantity, a price with its mask, a date and a
// description that wraps, under a header row of plain texts.
class ExportadorRelatorioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        using db::FieldType;
        cds.createDataSet({reports_test::campo("COD", FieldType::String, 5), reports_test::campo("QTDE", FieldType::Integer),
                           reports_test::campo("PRECO", FieldType::Float), reports_test::campo("DATA", FieldType::Date),
                           reports_test::campo("DESC", FieldType::String, 200)});
        const struct
        {
            const char *cod, *desc;
            int qtde;
            double preco;
        } linhas[] = {{"001", "BOTA", 3, 1234.5}, {"002", "SAPATO SOCIAL MASCULINO EM COURO LEGITIMO COM SOLADO DE BORRACHA", 12, 99.9}};
        for (const auto& l : linhas) {
            cds.append();
            cds.fieldByName(QStringLiteral("COD")).setAsString(QLatin1String(l.cod));
            cds.fieldByName(QStringLiteral("QTDE")).setAsInteger(l.qtde);
            cds.fieldByName(QStringLiteral("PRECO")).setAsFloat(l.preco);
            // Both rows share one fixed date, so its serial number and its dd/mm/yyyy text are the
            // same for every row.
            cds.fieldByName(QStringLiteral("DATA")).setAsDateTime(QDateTime(QDate(2026, 12, 13), QTime(0, 0)));
            cds.fieldByName(QStringLiteral("DESC")).setAsString(QLatin1String(l.desc));
            cds.post();
        }
        DefinicaoRelatorio d;
        d.nome = QStringLiteral("Tipos");
        PaginaRelatorio p;
        p.nome = QStringLiteral("Page1");
        BandaRelatorio cab;
        cab.tipo = TipoBanda::CabecalhoPagina;
        cab.nome = QStringLiteral("PH");
        // The header objects use the same x positions and widths as the data objects below, one
        // per column.
        cab.objetos = {reports_test::texto(QStringLiteral("h1"), 0, 20, QStringLiteral("Código")),
                       reports_test::texto(QStringLiteral("h2"), 20, 20, QStringLiteral("Qtde")),
                       reports_test::texto(QStringLiteral("h3"), 40, 30, QStringLiteral("Preço")),
                       reports_test::texto(QStringLiteral("h4"), 70, 30, QStringLiteral("Data")),
                       reports_test::texto(QStringLiteral("h5"), 100, 40, QStringLiteral("Descrição"))};
        BandaRelatorio md;
        md.tipo = TipoBanda::DadosMestre;
        md.nome = QStringLiteral("MD");
        md.dataset = QStringLiteral("T");
        ObjetoRelatorio preco = reports_test::texto(QStringLiteral("m3"), 40, 30, QStringLiteral("[T.\"PRECO\"]"), Alinhamento::Direita);
        // The mask #,##0.00 turns 1234.5 into 1.234,50 in the text exports, while the xlsx keeps
        // the raw number.
        preco.formato = QStringLiteral("#,##0.00");
        ObjetoRelatorio desc = reports_test::texto(QStringLiteral("m5"), 100, 40, QStringLiteral("[T.\"DESC\"]"));
        // The description both wraps and stretches, so the second row's long text is broken into
        // lines on the prepared page.
        desc.esticar = desc.quebraLinha = true;
        md.objetos = {reports_test::texto(QStringLiteral("m1"), 0, 20, QStringLiteral("[T.\"COD\"]")),
                      reports_test::texto(QStringLiteral("m2"), 20, 20, QStringLiteral("[T.\"QTDE\"]")), preco,
                      reports_test::texto(QStringLiteral("m4"), 70, 30, QStringLiteral("[T.\"DATA\"]")), desc};
        p.bandas = {cab, md};
        d.paginas.append(p);
        motor.setDefinicao(d);
        motor.registrarFonte(&fonte);
        r = motor.preparar();
        ASSERT_TRUE(tmp.isValid());
    }
    QString arquivo(const char* nome) const { return tmp.filePath(QLatin1String(nome)); }

    db::ClientDataSet cds;
    // Takes the address of cds, which is declared above it and so is constructed first.
    FonteClientDataSet fonte{QStringLiteral("T"), &cds};
    MotorRelatorio motor;
    RelatorioPreparado r;
    QTemporaryDir tmp;
};

TEST_F(ExportadorRelatorioTest, SpreadsheetCellsTakeTheirTypeFromTheirField)
{
    ExportadorRelatorio(r).xlsx(arquivo("t.xlsx"));
    const QString folha = executar(QStringLiteral("unzip"), {QStringLiteral("-p"), arquivo("t.xlsx"), QStringLiteral("xl/worksheets/sheet1.xml")});
    const QString textos = executar(QStringLiteral("unzip"), {QStringLiteral("-p"), arquivo("t.xlsx"), QStringLiteral("xl/sharedStrings.xml")});
    const QString estilos = executar(QStringLiteral("unzip"), {QStringLiteral("-p"), arquivo("t.xlsx"), QStringLiteral("xl/styles.xml")});
    // Row 2: the code stays text, the quantity and price are numbers, the date is a date serial.
    const auto celula = [&](const char* ref) {
        // Captures the attributes and the body of one cell. They are joined with '|', so endsWith
        // can check that the body is a bare value with nothing else in it.
        const QRegularExpression re(QStringLiteral("<c r=\"%1\"([^>]*)>(.*?)</c>").arg(QLatin1String(ref)));
        const auto m = re.match(folha);
        return m.hasMatch() ? m.captured(1) + QLatin1Char('|') + m.captured(2) : QString();
    };
    EXPECT_TRUE(celula("A2").contains(QStringLiteral("t=\"s\""))) << celula("A2").toStdString();
    EXPECT_TRUE(textos.contains(QStringLiteral("<t>001</t>"))) << textos.toStdString();
    EXPECT_TRUE(celula("B2").endsWith(QStringLiteral("|<v>3</v>"))) << celula("B2").toStdString();
    EXPECT_TRUE(celula("C2").endsWith(QStringLiteral("|<v>1234.5</v>"))) << celula("C2").toStdString();
    // The expected serial is the number of days from the base date given to daysTo up to the row's
    // date.
    const qint64 serial = QDate(1899, 12, 30).daysTo(QDate(2026, 12, 13));
    EXPECT_TRUE(celula("D2").endsWith(QStringLiteral("|<v>%1</v>").arg(serial))) << celula("D2").toStdString();
    // A style attribute on the price cell carries the mask into the spreadsheet.
    EXPECT_TRUE(celula("C2").contains(QStringLiteral(" s=\""))) << "the price keeps its mask";
    EXPECT_TRUE(estilos.contains(QStringLiteral("formatCode=\"dd/mm/yyyy\""))) << estilos.toStdString();
    // The wrapped description is one cell with its words.
    EXPECT_TRUE(textos.contains(QStringLiteral("<t>SAPATO SOCIAL MASCULINO EM COURO LEGITIMO COM SOLADO DE BORRACHA</t>"))) << textos.toStdString();
}

TEST_F(ExportadorRelatorioTest, TextExportsHoldTheRowsThePreviewShows)
{
    // The second argument is the title; its & must appear escaped in the HTML title.
    const ExportadorRelatorio e(r, QStringLiteral("Tipos & códigos"));
    e.csv(arquivo("t.csv"));
    e.texto(arquivo("t.txt"));
    e.html(arquivo("t.html"));
    e.rtf(arquivo("t.rtf"));
    const QString csv = db::Win1252::decode(ler(arquivo("t.csv")));
    // The text is decoded as Windows-1252. Values appear formatted as on the page, fields are
    // separated by ';' and lines end with CR LF. Only the codes, which look like numbers, are in
    // quotes; the headers, the descriptions and the numbers are not.
    EXPECT_EQ(csv, QStringLiteral("Código;Qtde;Preço;Data;Descrição\r\n\"001\";3;1.234,50;13/12/2026;BOTA\r\n"
                                  "\"002\";12;99,90;13/12/2026;SAPATO SOCIAL MASCULINO EM COURO LEGITIMO COM SOLADO DE BORRACHA\r\n"));
    const QStringList txt = db::Win1252::decode(ler(arquivo("t.txt"))).split(QStringLiteral("\r\n"));
    ASSERT_GE(txt.size(), 3);
    EXPECT_TRUE(txt[0].startsWith(QStringLiteral("Código"))) << txt[0].toStdString();
    // Columns in the text file are separated by runs of spaces; the regex fixes the first data row
    // from start to end.
    EXPECT_TRUE(txt[1].contains(QRegularExpression(QStringLiteral("^001 +3 +1\\.234,50 +13/12/2026 +BOTA$")))) << txt[1].toStdString();
    EXPECT_TRUE(txt[2].contains(QStringLiteral("SAPATO SOCIAL MASCULINO EM COURO LEGITIMO COM SOLADO DE BORRACHA"))) << txt[2].toStdString();
    const QString html = QString::fromUtf8(ler(arquivo("t.html")));
    EXPECT_TRUE(html.contains(QStringLiteral("<title>Tipos &amp; códigos</title>")));
    for (const char* t : {">001</div>", ">1.234,50</div>", ">13/12/2026</div>", ">Descrição</div>"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(t))) << t;
    // The lines the engine broke are the lines the page shows.
    EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral(">SAPATO SOCIAL[A-Z ]*<br>[A-Z ]+<br>")))) << html.toStdString();
    const QString rtf = QString::fromLatin1(ler(arquivo("t.rtf")));
    EXPECT_TRUE(rtf.startsWith(QStringLiteral("{\\rtf1\\ansi")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("{001}\\tab {3}\\tab {1.234,50}\\tab {13/12/2026}\\tab {BOTA}\\par"))) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains(QStringLiteral("C\\u243?digo"))) << rtf.toStdString();
    EXPECT_TRUE(rtf.trimmed().endsWith(QLatin1Char('}')));
}

} // namespace
