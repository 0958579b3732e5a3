/*
 * Tests the exporter's column-shaped outputs and the page layout used for printing. A CSV export
 * of a small dataset is read back with Python's csv module to prove that every row keeps its three
 * cells, including quoted separators and embedded line breaks. An xlsx export past Excel's row
 * limit or cell-size limit must fail, name the limit in its message and leave an existing file
 * untouched. PintorRelatorio::layoutPagina must map millimetre sizes to named paper sizes and
 * orientations.
 */
#include "RelatorioTestSupport.h"

#include "reports/ErroRelatorio.h"
#include "reports/ExportadorRelatorio.h"
#include "reports/FonteClientDataSet.h"
#include "reports/MotorRelatorio.h"
#include "reports/PintorRelatorio.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace relatorio;

namespace {

// The file as Python's csv module reads it (";", Windows-1252), one list of cells per row.
QList<QStringList> lerCsvComPython(const QString& arquivo)
{
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import csv, json, sys\n"
                            "with open(sys.argv[1], encoding='cp1252', newline='') as f:\n"
                            "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n"),
             arquivo});
    // Waits up to 60 seconds. On a timeout or a non-zero exit, Python's stderr is reported and an
    // empty list is returned, so the comparison below fails and shows the raw file.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return {};
    }
    QList<QStringList> r;
    // The script prints one JSON array of arrays; each inner array becomes one QStringList of
    // cells.
    for (const auto& linha : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList celulas;
        for (const auto& c : linha.toArray())
            celulas << c.toString();
        r << celulas;
    }
    return r;
}

TEST(ExportacaoColunasTest, CsvKeepsEveryCellOfEveryRowAndLineBreaksInsideOneQuotedCell)
{
    using db::FieldType;
    db::ClientDataSet cds;
    cds.createDataSet({reports_test::campo("COD", FieldType::String, 5), reports_test::campo("DESC", FieldType::String, 50),
                       reports_test::campo("QTDE", FieldType::Integer)});
    const struct
    {
        const char *cod, *desc;
        int qtde;
    } linhas[] = {{"001", "BOTA", 3},         {"002", "", 5},       {"003", "LINHA1\nLINHA2", 7},
                  {"004", "SAPATO; SOCIAL", 9}, {"005", "A\r\nB", 1}, {"006", "C\rD", 2}};
    for (const auto& l : linhas) {
        cds.append();
        cds.fieldByName(QStringLiteral("COD")).setAsString(QLatin1String(l.cod));
        cds.fieldByName(QStringLiteral("DESC")).setAsString(QLatin1String(l.desc));
        cds.fieldByName(QStringLiteral("QTDE")).setAsInteger(l.qtde);
        cds.post();
    }
    FonteClientDataSet fonte(QStringLiteral("T"), &cds);
    DefinicaoRelatorio d;
    d.nome = QStringLiteral("Colunas");
    PaginaRelatorio p;
    p.bandas.append({TipoBanda::CabecalhoPagina, QStringLiteral("PH"), 6, {}, {}, false, false,
                     {reports_test::texto(QStringLiteral("mmCabCod"), 0, 20, QStringLiteral("Código")),
                      reports_test::texto(QStringLiteral("mmCabDesc"), 30, 60, QStringLiteral("Descrição")),
                      reports_test::texto(QStringLiteral("mmCabQtde"), 100, 20, QStringLiteral("Qtde"))}});
    ObjetoRelatorio desc = reports_test::texto(QStringLiteral("mmDesc"), 30, 60, QStringLiteral("[T.\"DESC\"]"));
    // Stretching lets the multi-line descriptions take their full height in the band.
    desc.esticar = true;
    // Hidden on one row: its cell stays, empty.
    ObjetoRelatorio qtde = reports_test::texto(QStringLiteral("mmQtde"), 100, 20, QStringLiteral("[T.\"QTDE\"]"));
    qtde.visivel = QStringLiteral("T.\"QTDE\" <> 9");
    // The data objects use the same x positions as the headers (0, 30 and 100), so each header
    // sits over its data column.
    p.bandas.append({TipoBanda::DadosMestre, QStringLiteral("MD"), 5, QStringLiteral("T"), {}, false, false,
                     {reports_test::texto(QStringLiteral("mmCod"), 0, 20, QStringLiteral("[T.\"COD\"]")), desc, qtde}});
    d.paginas << p;
    MotorRelatorio motor;
    motor.setDefinicao(d);
    motor.registrarFonte(&fonte);
    const RelatorioPreparado r = motor.preparar();
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("colunas.csv"));
    ExportadorRelatorio(r).csv(arquivo);
    const QList<QStringList> lido = lerCsvComPython(arquivo);
    const QList<QStringList> esperado{{QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Qtde")},
                                      {QStringLiteral("001"), QStringLiteral("BOTA"), QStringLiteral("3")},
                                      {QStringLiteral("002"), QString(), QStringLiteral("5")},
                                      {QStringLiteral("003"), QStringLiteral("LINHA1\nLINHA2"), QStringLiteral("7")},
                                      {QStringLiteral("004"), QStringLiteral("SAPATO; SOCIAL"), QString()},
                                      {QStringLiteral("005"), QStringLiteral("A\nB"), QStringLiteral("1")},
                                      {QStringLiteral("006"), QStringLiteral("C\nD"), QStringLiteral("2")}};
    QFile bruto(arquivo);
    EXPECT_TRUE(bruto.open(QIODevice::ReadOnly));
    EXPECT_EQ(lido, esperado) << bruto.readAll().toStdString();
    // Checked separately so that an unquoted ';' splitting a row into four cells is named in the
    // failure.
    for (const QStringList& l : lido)
        EXPECT_EQ(l.size(), 3) << l.join(QLatin1Char('|')).toStdString();
    // The cells hold what the preview shows on the page.
    const QString pagina = r.textoPagina(0);
    // mid(1) skips the header row; each exported code must also appear in the text of the prepared
    // page.
    for (const QStringList& l : lido.mid(1))
        EXPECT_TRUE(pagina.contains(l[0])) << l[0].toStdString();
}

// Builds a prepared report directly, without the engine: one default style and one 210 by 297 page
// holding linhas items. Each item is 50 wide and 1 high, they are stacked 1 unit apart from y 10,
// and all carry the same text. The row-limit case relies on each item becoming its own row.
RelatorioPreparado umaColuna(qsizetype linhas, const QString& texto)
{
    RelatorioPreparado r;
    r.estilos.push_back(EstiloItem{});
    r.paginas.emplace_back();
    r.paginas.back().tamanho = QSizeF(210, 297);
    // reserve avoids repeated reallocation when linhas is over a million.
    r.paginas.back().itens.reserve(static_cast<size_t>(linhas));
    for (qsizetype i = 0; i < linhas; ++i) {
        ItemPreparado it;
        it.area = QRectF(10, 10 + static_cast<double>(i), 50, 1);
        it.texto = texto;
        r.paginas.back().itens.push_back(std::move(it));
    }
    return r;
}

TEST(ExportacaoColunasTest, XlsxPastExcelsLimitsFailsNamingTheLimitAndWritesNothing)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("limite.xlsx"));
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // An existing file whose content must survive every failed export.
        f.write("anterior");
    }
    const struct
    {
        const char* caso;
        qsizetype linhas;
        qsizetype caracteres;
        const char* limite;
    } casos[] = {{"a cell of 40,000 characters", 2, 40000, "32.767 caracteres"},
                 {"1,048,577 rows", ExportadorRelatorio::kMaxLinhasXlsx + 1, 1, "1.048.576 linhas"}};
    for (const auto& c : casos) {
        const RelatorioPreparado r = umaColuna(c.linhas, QString(c.caracteres, QLatin1Char('x')));
        try {
            ExportadorRelatorio(r).xlsx(arquivo);
            ADD_FAILURE() << c.caso << ": exported";
        } catch (const ErroRelatorio& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.limite))) << c.caso << ": " << e.message().toStdString();
        }
        // The file that was there is left as it was, and no part of a workbook is left beside it.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("anterior")) << c.caso;
        // Only limite.xlsx may remain in the directory, so a failed export leaves no temporary or
        // partial file beside it.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("limite.xlsx")}) << c.caso;
    }
    // At the limit of a cell the export goes through and replaces the file.
    ExportadorRelatorio(umaColuna(2, QString(ExportadorRelatorio::kMaxCaracteresCelula, QLatin1Char('y')))).xlsx(arquivo);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // PK is the zip signature that an xlsx package starts with, so this shows the earlier content
    // was replaced.
    EXPECT_TRUE(f.readAll().startsWith("PK"));
}

TEST(ExportacaoColunasTest, StandardPapersAreAskedForByNameInTheirOrientation)
{
    const struct
    {
        QSizeF mm;
        QPageSize::PageSizeId id;
        QPageLayout::Orientation orientacao;
    } casos[] = {{{297, 210}, QPageSize::A4, QPageLayout::Landscape},
                 {{210, 297}, QPageSize::A4, QPageLayout::Portrait},
                 {{420, 297}, QPageSize::A3, QPageLayout::Landscape},
                 {{200, 100}, QPageSize::Custom, QPageLayout::Portrait}};
    for (const auto& c : casos) {
        const QPageLayout l = PintorRelatorio::layoutPagina(c.mm);
        EXPECT_EQ(l.pageSize().id(), c.id) << c.mm.width() << "x" << c.mm.height();
        EXPECT_EQ(l.orientation(), c.orientacao) << c.mm.width() << "x" << c.mm.height();
        // The full rect is compared with a 0.5 mm tolerance, because a named size may differ
        // slightly from the requested millimetres.
        const QSizeF mm = l.fullRect(QPageLayout::Millimeter).size();
        EXPECT_NEAR(mm.width(), c.mm.width(), 0.5);
        EXPECT_NEAR(mm.height(), c.mm.height(), 0.5);
    }
}

} // namespace
