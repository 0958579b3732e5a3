// Report engine figures: a 10,000-row report, with a description that stretches over one
// to four lines on every row, prepared and exported to PDF, against
// QPdfWriter painting the same texts at the same places with no engine; and the peak
// memory per prepared page as the page count grows tenfold.
#include "BenchTimer.h"

#include "db/ClientDataSet.h"
#include "reports/ExportadorRelatorio.h"
#include "reports/FonteClientDataSet.h"
#include "reports/MotorRelatorio.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <sys/resource.h>

using namespace relatorio;

namespace {

db::FieldDef campo(const char* nome, db::FieldType tipo, int tamanho = 0)
{
    db::FieldDef f;
    f.name = QLatin1String(nome);
    f.type = tipo;
    f.size = tamanho;
    return f;
}

// Product codes change every 50 rows (rows 0 to 49 get 1000, row 50 gets 1001), which drives the
// group band on PROD_MV. The description repeats its text 1 + i % 4 times, so row 6 gets "CALÇADO
// MODELO 106" three times. Box codes are 7891234000000 + i, one per row.
void preencher(db::ClientDataSet& cds, int linhas)
{
    std::vector<std::vector<db::Value>> rows;
    rows.reserve(static_cast<size_t>(linhas));
    // A fixed timestamp keeps every run's rows and formatted dates identical.
    const QDateTime data(QDate(2026, 12, 13), QTime(8, 30));
    for (int i = 0; i < linhas; ++i) {
        // A description of one to four lines in its column.
        QStringList desc;
        for (int l = 0; l <= i % 4; ++l)
            desc << QStringLiteral("CALÇADO MODELO %1").arg(100 + i % 900);
        rows.push_back({db::Value(QString::number(1000 + i / 50)), db::Value(QString::number(7891234000000LL + i)),
                        db::Value(i % 3 + 1), db::Value(1234.5 + i), db::Value(data), db::Value(desc.join(QLatin1Char(' ')))});
    }
    cds.setData({campo("PROD_MV", db::FieldType::String, 8), campo("CAIXA_MV", db::FieldType::String, 18),
                 campo("QTDE_MV", db::FieldType::Integer), campo("PRECO_MV", db::FieldType::Float),
                 campo("DATA_MV", db::FieldType::DateTime), campo("DESC_MV", db::FieldType::String, 200)},
                std::move(rows));
}

// Every text object is 5 mm high; taller rows come only from the stretching memo.
ObjetoRelatorio texto(const QString& nome, double x, double largura, const QString& t, Alinhamento a = Alinhamento::Esquerda,
                      const QString& formato = {})
{
    ObjetoRelatorio o;
    o.nome = nome;
    o.x = x;
    o.largura = largura;
    o.altura = 5;
    o.texto = t;
    o.alinhamento = a;
    o.formato = formato;
    return o;
}

// The memo that stretches on every row.
ObjetoRelatorio descricao(const QString& t)
{
    // At x 70 with width 38, the memo sits between the box column (30 to 70) and the date (from
    // 110).
    ObjetoRelatorio o = texto(QStringLiteral("m6"), 70, 38, t);
    o.esticar = true;
    o.quebraLinha = true;
    return o;
}

DefinicaoRelatorio definicao()
{
    DefinicaoRelatorio d;
    d.nome = QStringLiteral("Bench");
    PaginaRelatorio p;
    p.nome = QStringLiteral("Page1");
    const auto c = [](const char* f) { return QStringLiteral("[frxDBDataset1.\"%1\"]").arg(QLatin1String(f)); };
    p.bandas.append({TipoBanda::CabecalhoPagina, QStringLiteral("PageHeader1"), 6, {}, {}, false, false,
                     {texto(QStringLiteral("h1"), 0, 30, QStringLiteral("Produto")), texto(QStringLiteral("h2"), 30, 50, QStringLiteral("Caixa")),
                      texto(QStringLiteral("h3"), 80, 30, QStringLiteral("Data")), texto(QStringLiteral("h4"), 120, 20, QStringLiteral("Qtde")),
                      texto(QStringLiteral("h5"), 150, 40, QStringLiteral("Preço"))}});
    // The group header's condition is the product field, so a new group opens whenever PROD_MV
    // changes, which is every 50 rows here.
    p.bandas.append({TipoBanda::CabecalhoGrupo, QStringLiteral("GroupHeader1"), 6, {}, QStringLiteral("frxDBDataset1.\"PROD_MV\""), false, false,
                     {texto(QStringLiteral("g"), 0, 100, QStringLiteral("Produto ") + c("PROD_MV"))}});
    p.bandas.append({TipoBanda::DadosMestre, QStringLiteral("MasterData1"), 5, QStringLiteral("frxDBDataset1"), {}, false, false,
                     {texto(QStringLiteral("m1"), 0, 30, c("PROD_MV")), texto(QStringLiteral("m2"), 30, 40, c("CAIXA_MV")),
                      descricao(c("DESC_MV")),
                      texto(QStringLiteral("m3"), 110, 20, QStringLiteral("[FormatDateTime('dd/mm/yyyy', frxDBDataset1.\"DATA_MV\")]")),
                      texto(QStringLiteral("m4"), 130, 20, c("QTDE_MV"), Alinhamento::Direita),
                      texto(QStringLiteral("m5"), 150, 40, c("PRECO_MV"), Alinhamento::Direita, QStringLiteral("#,##0.00"))}});
    p.bandas.append({TipoBanda::RodapeGrupo, QStringLiteral("GroupFooter1"), 6, {}, {}, false, false,
                     {texto(QStringLiteral("gf"), 0, 190, QStringLiteral("Total: [SUM(frxDBDataset1.\"QTDE_MV\")]"), Alinhamento::Direita)}});
    p.bandas.append({TipoBanda::RodapePagina, QStringLiteral("PageFooter1"), 6, {}, {}, false, false,
                     {texto(QStringLiteral("pf"), 100, 90, QStringLiteral("Página [Page#] de [TotalPages#]"), Alinhamento::Direita)}});
    d.paginas.append(p);
    return d;
}

RelatorioPreparado preparar(db::ClientDataSet& cds)
{
    // The source is registered under the name the bands' expressions use. The source and the
    // engine live only within this call, and the prepared report is returned by value.
    FonteClientDataSet fonte(QStringLiteral("frxDBDataset1"), &cds);
    MotorRelatorio motor;
    motor.setDefinicao(definicao());
    motor.registrarFonte(&fonte);
    return motor.preparar();
}

// The same texts at the same places, painted straight to a PDF writer.
void pintarDireto(const RelatorioPreparado& r, const QString& arquivo)
{
    QPdfWriter w(arquivo);
    w.setResolution(300);
    // Every page takes the first prepared page's size, in millimetres.
    w.setPageSize(QPageSize(r.paginas.front().tamanho, QPageSize::Millimeter));
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&w);
    // This is dots per millimetre at 300 dpi, about 11.81, so an item 5 mm high becomes a
    // rectangle about 59 dots tall.
    const double s = 300 / 25.4;
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(10);
    p.setFont(f);
    // One font and top-left alignment serve every item; none of the engine's per-object formatting
    // or alignment is applied here.
    for (size_t i = 0; i < r.paginas.size(); ++i) {
        // newPage is called only between pages, since the writer already has the first page open.
        if (i > 0)
            w.newPage();
        for (const ItemPreparado& it : r.paginas[i].itens)
            p.drawText(QRectF(it.area.x() * s, it.area.y() * s, it.area.width() * s, it.area.height() * s), Qt::AlignTop | Qt::AlignLeft,
                       it.texto);
    }
}

// ru_maxrss is the process's peak resident size, in kilobytes on Linux; it never falls, so only
// growth between two reads can be charged to what ran between them.
double picoKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss);
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is set unconditionally, so the run needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString pdfMotor = dir.filePath(QStringLiteral("motor.pdf")), pdfDireto = dir.filePath(QStringLiteral("direto.pdf"));

    // Memory first, while the process is small: peak growth per page at N and 10 N rows.
    const double base = picoKb();
    double paginasPequeno = 0, paginasGrande = 0, picoPequeno = 0, picoGrande = 0;
    {
        db::ClientDataSet cds;
        preencher(cds, 1000);
        // The peak is read after filling, so the dataset's own pages are not charged to the
        // report.
        const double comDados = picoKb();
        const RelatorioPreparado r = preparar(cds);
        paginasPequeno = static_cast<double>(r.paginas.size());
        // Example: a peak of 42000 kB after filling and 45000 kB after preparing charges 3000 kB
        // to the report.
        picoPequeno = picoKb() - std::max(base, comDados);
    }
    {
        db::ClientDataSet cds;
        preencher(cds, 10000);
        const double comDados = picoKb();
        const RelatorioPreparado r = preparar(cds);
        paginasGrande = static_cast<double>(r.paginas.size());
        // The baseline is the peak after filling, which already includes whatever the 1,000-row
        // run reached.
        picoGrande = picoKb() - comDados;
    }
    report("report_pages_1k_rows", paginasPequeno);
    report("report_pages_10k_rows", paginasGrande);
    // Example: 3000 kB over 60 pages gives 50 kB a page.
    report("report_peak_kb_per_page_1k_rows", std::max(0.0, picoPequeno) / paginasPequeno);
    report("report_peak_kb_per_page_10k_rows", std::max(0.0, picoGrande) / paginasGrande);

    db::ClientDataSet cds;
    preencher(cds, 10000);
    // GAVINET_BENCH_RUNS replaces the default of 5 runs, and each median below gets one warm-up
    // run.
    const int runs = qEnvironmentVariableIntValue("GAVINET_BENCH_RUNS") > 0 ? qEnvironmentVariableIntValue("GAVINET_BENCH_RUNS") : 5;
    // The engine figure covers preparation plus PDF export, for comparison with direct painting of
    // an already prepared report.
    const double motor = medianMicros(runs, [&] {
        const RelatorioPreparado r = preparar(cds);
        ExportadorRelatorio(r).pdf(pdfMotor);
    }, 1);
    // The report is prepared once outside the timing, so the direct figure counts painting alone.
    const RelatorioPreparado pronto = preparar(cds);
    const double direto = medianMicros(runs, [&] { pintarDireto(pronto, pdfDireto); }, 1);
    // Preparation alone, timed last, splits the engine figure into its prepare and export shares.
    const double preparo = medianMicros(runs, [&] { preparar(cds); }, 1);
    report("report_10k_rows_prepare_ms", preparo / 1000);
    report("report_10k_rows_prepare_and_pdf_ms", motor / 1000);
    report("report_10k_rows_direct_qpdfwriter_ms", direto / 1000);
    // Above 1 means the engine is slower than direct painting; for example, 900 ms against 300 ms
    // gives 3.
    report("report_10k_rows_engine_to_direct_ratio", motor / direto);
    return 0;
}
