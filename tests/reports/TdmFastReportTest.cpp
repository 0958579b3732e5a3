/*
 * Runs the report runner TdmFastReport end to end against the demo database: it picks and runs
 * stored reports, exports them, prints in batches, saves, applies sort orders, calls script
 * functions, loads base templates, sends e-mail and runs each dataset's own SQL. `roteirizar`
 * replaces the runner's window callbacks, so the selection list returns scripted report codes and
 * the preview records each page's text. Tests then check `selecoes`, `previews` and the base
 * fixture's message boxes `caixas`. Movements are inserted into PROD_ESTOQUE_MOV and read back
 * with `GerenciadorRelatorios::MovimentosDoDia`. Exports are read back through pdftotext, unzip
 * and python3, started by `executar`.
 */
#include "RelatorioTestSupport.h"

#include "app/EstacaoFixture.h"
#include "app/GerenciadorRelatorios.h"
#include "reports/ErroRelatorio.h"
#include "reports/ExportadorRelatorio.h"
#include "reports/MedidorTexto.h"
#include "reports/TdmFastReport.h"

#include "db/Query.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace relatorio;

namespace {

// Waits up to 60 seconds. On a timeout or crash it returns a marker text instead of throwing, so
// the calling assertion fails on content. A normal exit with a nonzero code still returns stdout.
QString executar(const QString& programa, const QStringList& args)
{
    QProcess p;
    p.start(programa, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("<falhou %1>").arg(programa);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The runner over a fresh demo database, its windows scripted.
class TdmFastReportTest : public EstacaoFixture
{
protected:
    void SetUp() override
    {
        EstacaoFixture::SetUp();
        // `arquivo` builds every export path inside this directory, so it has to exist.
        ASSERT_TRUE(m_tmp.isValid());
    }

    // Saída movements posted today for three products: 40, 25 and 10 boxes.
    void postarMovimentosDeHoje()
    {
        db::Query q;
        q.setConnection(consulta.get());
        q.setSql(QStringLiteral("insert into PROD_ESTOQUE_MOV (CODIGO_MV, DOCTO_MV, DATA_MV, ENTSAI_MV, PROD_MV, PADRON_MV, MARCA_MV,"
                                " FILIAL_MV, NUMERACAO_MV, GRADE_MV, QTDE_MV, QTPEND_MV, CODIGO_CXUNIT_MV)"
                                " values (0, 'BIPSAIDA', current_timestamp, 'S', :PROD, '001', '01', 1, '39', '', 1, 0, :CX)"));
        // One row per box with box codes counting up from 500000, giving 40 + 25 + 10 = 75 rows,
        // from 500000 to 500074.
        int caixa = 500000;
        for (const auto& [prod, n] : {std::pair{"1001", 40}, {"1002", 25}, {"1003", 10}})
            for (int i = 0; i < n; ++i) {
                q.paramByName(QStringLiteral("PROD")).setAsString(QLatin1String(prod));
                q.paramByName(QStringLiteral("CX")).setAsLargeInt(caixa++);
                q.execSql();
            }
    }

    int codigoDemo(const QString& formulario)
    {
        // PADRAO_RP 1 picks the standard demo report configured for the form.
        return valor(QStringLiteral("select CODIGO_RP from REPORTS where FORMULARIO_RP = '%1' and PADRAO_RP = 1").arg(formulario)).asInteger();
    }

    // Chooses the given codes in turn, then closes the list; keeps the text of every preview.
    void roteirizar(TdmFastReport& r, QList<int> escolhas)
    {
        // The callbacks are reset first, so no script from an earlier use of the same runner stays
        // in place.
        r.janelas = TdmFastReport::Janelas{};
        // `escolhas` is copied and the lambda is mutable, so each call takes the next code. An
        // empty list returns 0, which ends the list. One report then gives `selecoes` 2: the
        // chosen code, then the 0 that closes the list when it comes back.
        r.janelas.selecionar = [this, escolhas](TdmFastReport&) mutable {
            ++selecoes;
            return escolhas.isEmpty() ? 0 : escolhas.takeFirst();
        };
        // Each preview adds one entry holding the text of every prepared page.
        r.janelas.visualizar = [this](TdmFastReport& rr) {
            QStringList paginas;
            for (int i = 0; i < static_cast<int>(rr.preparado().paginas.size()); ++i)
                paginas << rr.preparado().textoPagina(i);
            previews << paginas;
        };
    }

    QString arquivo(const QString& nome) const { return m_tmp.filePath(nome); }

    int selecoes = 0;
    QList<QStringList> previews;
    QTemporaryDir m_tmp;
};

TEST_F(TdmFastReportTest, StoredDemoReportRunsOverTodaysMovementsIntoCheckedPages)
{
    postarMovimentosDeHoje();
    auto movimentos = GerenciadorRelatorios::MovimentosDoDia(QStringLiteral("S"));
    // 75 rows, matching the 75 boxes just posted.
    ASSERT_EQ(movimentos->recordCount(), 75);
    TdmFastReport r;
    roteirizar(r, {codigoDemo(QStringLiteral("frmLancEstProdCxUnit"))});
    r.setDataSet(movimentos.get());
    r.Titulo = QStringLiteral("SAÍDAS DO DIA");
    r.Formulario = QStringLiteral("frmLancEstProdCxUnit");
    r.Executar();
    EXPECT_EQ(selecoes, 2); // the list comes back after the report
    ASSERT_EQ(previews.size(), 1);
    const QStringList& p = previews.front();
    // Two pages are expected. On failure the message shows all page texts, separated.
    ASSERT_EQ(p.size(), 2) << p.join(QStringLiteral("\n---\n")).toStdString();
    EXPECT_TRUE(p[0].startsWith(QStringLiteral("CALÇADOS EXEMPLO INDÚSTRIA E COMÉRCIO LTDA\nSAÍDAS DO DIA\nHora Caixa Padrão"))) << p[0].toStdString();
    EXPECT_TRUE(p[0].contains(QStringLiteral("Total do produto 1001: 40 pares"))) << p[0].toStdString();
    EXPECT_TRUE(p[0].endsWith(QStringLiteral("Página 1 de 2")));
    // The second product's group does not fit below the first and keeps together.
    EXPECT_TRUE(p[1].contains(QStringLiteral("Produto: 1002"))) << p[1].toStdString();
    EXPECT_FALSE(p[0].contains(QStringLiteral("Produto: 1002")));
    EXPECT_TRUE(p[1].contains(QStringLiteral("Total do produto 1002: 25 pares")));
    EXPECT_TRUE(p[1].contains(QStringLiteral("Total do produto 1003: 10 pares")));
    EXPECT_TRUE(p[1].contains(QStringLiteral("Total do dia: 75 pares em 75 caixas")));
    EXPECT_TRUE(p[1].endsWith(QStringLiteral("Página 2 de 2")));
    EXPECT_EQ(caixas.count(), 0);
}

TEST_F(TdmFastReportTest, PdfAndSpreadsheetExportsReadBack)
{
    postarMovimentosDeHoje();
    auto movimentos = GerenciadorRelatorios::MovimentosDoDia(QStringLiteral("S"));
    TdmFastReport r;
    r.setDataSet(movimentos.get());
    r.Titulo = QStringLiteral("SAÍDAS DO DIA");
    // The definition is loaded straight from the stored row, bypassing `Executar` and the list.
    // `DefinirVariaveis` then sets the fixed variables the title and header print.
    r.CarregarRelatorio(r.frxReport(), codigoDemo(QStringLiteral("frmLancEstProdCxUnit")), QString());
    r.DefinirVariaveis();
    const RelatorioPreparado& prep = r.PrepararEGuardar();
    const ExportadorRelatorio exp(prep, r.Titulo);

    exp.pdf(arquivo(QStringLiteral("r.pdf")));
    const QString pdf = executar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo(QStringLiteral("r.pdf")), QStringLiteral("-")});
    // pdftotext ends every page with a form feed, so two of them means two pages.
    EXPECT_EQ(pdf.count(QLatin1Char('\f')), 2) << pdf.toStdString();
    for (const char* t : {"SAÍDAS DO DIA", "Produto: 1001", "Total do produto 1001: 40 pares", "Página 1 de 2", "Página 2 de 2",
                          "Total do dia: 75 pares em 75 caixas", "500000"})
        EXPECT_TRUE(pdf.contains(QString::fromUtf8(t))) << t;

    exp.xlsx(arquivo(QStringLiteral("r.xlsx")));
    // The worksheet part holds the numbers as `<v>` values, while the strings sit in the
    // shared-strings part.
    const QString folha = executar(QStringLiteral("unzip"), {QStringLiteral("-p"), arquivo(QStringLiteral("r.xlsx")), QStringLiteral("xl/worksheets/sheet1.xml")});
    const QString textos = executar(QStringLiteral("unzip"), {QStringLiteral("-p"), arquivo(QStringLiteral("r.xlsx")), QStringLiteral("xl/sharedStrings.xml")});
    EXPECT_TRUE(textos.contains(QStringLiteral("Total do produto 1001: 40 pares"))) << textos.left(500).toStdString();
    EXPECT_TRUE(textos.contains(QStringLiteral("SAÍDAS DO DIA")));
    // The box codes are numbers in their own column.
    EXPECT_TRUE(folha.contains(QStringLiteral("<v>500000</v>"))) << folha.left(800).toStdString();

    exp.csv(arquivo(QStringLiteral("r.csv")));
    QFile csv(arquivo(QStringLiteral("r.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The CSV is written in Windows-1252 and is decoded that way before matching accented text.
    const QString linhas = db::Win1252::decode(csv.readAll());
    // The header keeps the columns of the whole table: the empty ones are where other rows (the totals) start.
    EXPECT_TRUE(linhas.contains(QStringLiteral("Hora;Caixa;;Padrão;Marca;;Número;Filial;Pares\r\n"))) << linhas.left(300).toStdString();

    exp.texto(arquivo(QStringLiteral("r.txt")));
    exp.html(arquivo(QStringLiteral("r.html")));
    exp.rtf(arquivo(QStringLiteral("r.rtf")));
    // The text exports hold the report's rows: read back, not measured.
    QFile txt(arquivo(QStringLiteral("r.txt"))), html(arquivo(QStringLiteral("r.html"))), rtf(arquivo(QStringLiteral("r.rtf")));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly) && html.open(QIODevice::ReadOnly) && rtf.open(QIODevice::ReadOnly));
    const QString t = db::Win1252::decode(txt.readAll()), h = QString::fromUtf8(html.readAll()), f = QString::fromLatin1(rtf.readAll());
    for (const char* linha : {"Total do produto 1001: 40 pares", "Total do dia: 75 pares em 75 caixas", "Página 2 de 2"}) {
        EXPECT_TRUE(t.contains(QString::fromUtf8(linha))) << linha;
        EXPECT_TRUE(h.contains(QStringLiteral(">%1</div>").arg(QString::fromUtf8(linha)))) << linha;
    }
    // A header line starting with "Hora" either opens the file or follows a CRLF.
    EXPECT_TRUE(t.contains(QStringLiteral("\r\nHora  ")) || t.startsWith(QStringLiteral("Hora"))) << t.left(400).toStdString();
    // The RTF marks total lines bold and ends each line with `\par`.
    EXPECT_TRUE(f.contains(QStringLiteral("{\\b Total do produto 1001: 40 pares}\\par"))) << f.left(600).toStdString();
    // One `\page` separates the two pages.
    EXPECT_EQ(f.count(QStringLiteral("\\page")), 1);
    // Paths in a folder that does not exist must surface as ErroRelatorio for both formats.
    EXPECT_THROW(exp.pdf(QStringLiteral("/nao/existe/r.pdf")), ErroRelatorio);
    EXPECT_THROW(exp.xlsx(QStringLiteral("/nao/existe/r.xlsx")), ErroRelatorio);
}

TEST_F(TdmFastReportTest, BatchPrintToPdfPrinterShowsTheDialogOnlyForTheFirstJob)
{
    db::ClientDataSet cds;
    reports_test::preencherMovimentos(cds, 5);
    // The current record is moved before printing so that the test can check it comes back.
    cds.setRecNo(4);
    TdmFastReport r;
    r.janelas = {};
    int dialogos = 0;
    QStringList arquivos;
    // Counts every call and always confirms. The expected count of 1 shows that only the first
    // batch asks.
    r.janelas.dialogoImpressao = [&](QPrinter&) { return ++dialogos > 0; };
    // Each batch is sent to its own PDF, named after the batch number.
    r.janelas.aoImprimirLote = [&](QPrinter& p, int lote) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(arquivo(QStringLiteral("lote%1.pdf").arg(lote)));
        arquivos << p.outputFileName();
    };
    r.setDataSet(&cds);
    r.frxReport().setDefinicao(reports_test::definicaoMovimentos());
    r.DefinirVariaveis();
    // Batches of 2 over 5 rows give three jobs: 1000–1001, 1002–1003 and 1004.
    r.ImprimirEmLotes(2);
    EXPECT_EQ(dialogos, 1);
    ASSERT_EQ(arquivos.size(), 3);
    const QString l1 = executar(QStringLiteral("pdftotext"), {arquivos[0], QStringLiteral("-")});
    const QString l3 = executar(QStringLiteral("pdftotext"), {arquivos[2], QStringLiteral("-")});
    EXPECT_TRUE(l1.contains(QStringLiteral("1000")) && l1.contains(QStringLiteral("1001"))) << l1.toStdString();
    EXPECT_FALSE(l1.contains(QStringLiteral("1002")));
    EXPECT_TRUE(l3.contains(QStringLiteral("1004"))) << l3.toStdString();
    // The last batch holds only row 1004, with quantity 4 % 3 + 1 = 2, so its grand total is 2.
    EXPECT_TRUE(l3.contains(QStringLiteral("Total geral: 2")));
    // The caller's dataset keeps its rows and its record.
    EXPECT_EQ(cds.recordCount(), 5);
    EXPECT_EQ(cds.recNo(), 4);
}

TEST_F(TdmFastReportTest, UnparsableStoredDefinitionIsReportedByNameAndTheListComesBack)
{
    // ARQUIVO_RP holds only an unclosed opening fragment, which cannot be parsed.
    sql(QStringLiteral("insert into REPORTS (CODIGO_RP, DESCRICAO_RP, ARQUIVO_RP, FORMULARIO_RP, PADRAO_RP)"
                       " values (900, 'Relatório quebrado', '<TfrxReport Version=\"6\">', 'frmTeste', 0)"));
    db::ClientDataSet cds;
    reports_test::preencherMovimentos(cds, 3);
    TdmFastReport r;
    roteirizar(r, {900});
    r.setDataSet(&cds);
    r.Formulario = QStringLiteral("frmTeste");
    r.Executar();
    // After the error box the list comes back and receives the closing 0. No preview is made.
    EXPECT_EQ(selecoes, 2);
    EXPECT_TRUE(previews.isEmpty());
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_TRUE(caixas.last().text.startsWith(QStringLiteral("Relatório \"Relatório quebrado\": definição inválida")))
        << caixas.last().text.toStdString();
    caixas.clear();
}

TEST_F(TdmFastReportTest, MissingKeyOrReportsWarnAndEndTheRun)
{
    TdmFastReport r;
    roteirizar(r, {});
    // With no Formulario the run stops with a warning before the list is shown.
    r.Executar();
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, QStringLiteral("DMFastReport: Formulário de origem não informado"));
    // A form name with a single quote gets the same "not configured" warning, with the name
    // repeated unchanged.
    r.Formulario = QStringLiteral("frm'Nada");
    r.Executar();
    ASSERT_EQ(caixas.count(), 2);
    EXPECT_EQ(caixas.last().text, QStringLiteral("DMFastReport: Não existe nenhum relatório configurado para o formulário \"frm'Nada\"."));
    // In neither case is the selection list ever called.
    EXPECT_EQ(selecoes, 0);
    caixas.clear();
}

TEST_F(TdmFastReportTest, OnlyTheFixedVariablesAndTheCallersSurvive)
{
    TdmFastReport r;
    DefinicaoRelatorio d = reports_test::definicaoMovimentos();
    // A variable that belongs only to the definition must be removed by `DefinirVariaveis`.
    d.variaveis.append({QStringLiteral("PROPRIA"), QStringLiteral("'da definição'")});
    r.frxReport().setDefinicao(d);
    r.Titulo = QStringLiteral("Pedidos d'Ávila");
    r.CodigoRelatorio = 7;
    r.Variaveis.append({QStringLiteral("FILTRO"), QStringLiteral("de 'a' a 'z'")});
    r.DefinirVariaveis();
    QStringList nomes;
    for (const auto& v : r.frxReport().variaveis())
        nomes << v.first;
    // The four fixed variables come first, in this order, followed by the caller's.
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("TITULO_RELATORIO"), QStringLiteral("NOME_EMPRESA"), QStringLiteral("COD_EMPRESA"),
                                  QStringLiteral("CODIGO_RELATORIO"), QStringLiteral("FILTRO")}));
    // The value is stored as a quoted expression with the inner apostrophe doubled: `Pedidos
    // d'Ávila` becomes `'Pedidos d''Ávila'`.
    EXPECT_EQ(r.frxReport().variavel(QStringLiteral("TITULO_RELATORIO")), QStringLiteral("'Pedidos d''Ávila'"));
    db::ClientDataSet cds;
    reports_test::preencherMovimentos(cds, 1);
    r.setDataSet(&cds);
    // Prepared, the doubled apostrophe prints as one.
    EXPECT_TRUE(r.Preparar().textoPagina(0).startsWith(QStringLiteral("Pedidos d'Ávila\n")));
}

TEST_F(TdmFastReportTest, SaveAsNewOverwriteAndStandardReportsNeverOverwritten)
{
    const int padrao = codigoDemo(QStringLiteral("frmLancEstProdCxUnit"));
    const QByteArray original = valor(QStringLiteral("select ARQUIVO_RP from REPORTS where CODIGO_RP = %1").arg(padrao)).asBytes();
    Sistema()->setUsuarioLogado(QStringLiteral("MARIA"));
    TdmFastReport r;
    r.janelas = {};
    // One answer per save, in order: 0 on the standard report still creates a new one, 0 on the
    // new one overwrites it, and 2 cancels.
    QList<int> opcoes{0, 0, 2};
    QString descricaoOferecida;
    r.janelas.opcoesSalvar = [&](TdmFastReport&) { return opcoes.takeFirst(); };
    // Records the description offered to the user and answers with a new one.
    r.janelas.descricao = [&](TdmFastReport&, const QString& atual) -> std::optional<QString> {
        descricaoOferecida = atual;
        return QStringLiteral("Minhas saídas");
    };
    QString titulo = QStringLiteral("Título mudado");
    QList<bool> resultados;
    // Each design session edits the title and saves through `SalvarRelatorio`, collecting its
    // result. `Projetando` is true only inside the session.
    r.janelas.projetar = [&](TdmFastReport& rr) {
        DefinicaoRelatorio d = rr.frxReport().definicao();
        d.objeto(QStringLiteral("mmTitulo"))->texto = titulo;
        EXPECT_TRUE(rr.Projetando);
        resultados << rr.SalvarRelatorio(d);
    };
    r.Formulario = QStringLiteral("frmLancEstProdCxUnit");
    db::ClientDataSet cds;
    reports_test::preencherMovimentos(cds, 1);
    r.setDataSet(&cds);

    // "Salvar Relatório" on a standard report makes a new one.
    r.Projetar(padrao);
    EXPECT_FALSE(r.Projetando);
    ASSERT_EQ(resultados, QList<bool>{true});
    // The offered description is the standard report's own description.
    EXPECT_EQ(descricaoOferecida, QStringLiteral("Movimentos do dia - Saídas"));
    // The standard row's bytes are left untouched.
    EXPECT_EQ(valor(QStringLiteral("select ARQUIVO_RP from REPORTS where CODIGO_RP = %1").arg(padrao)).asBytes(), original);
    const int novo = r.CodigoRelatorio;
    EXPECT_NE(novo, padrao);
    // The new row's fields are joined into one string so that they can be compared at once:
    // description, PADRAO_RP 0, the form, SISTEMA_RP and the logged user.
    EXPECT_EQ(valor(QStringLiteral("select DESCRICAO_RP || '|' || PADRAO_RP || '|' || FORMULARIO_RP || '|' || SISTEMA_RP || '|' || USUARIO_RP"
                                   " from REPORTS where CODIGO_RP = %1").arg(novo)).asString(),
              QStringLiteral("Minhas saídas|0|frmLancEstProdCxUnit|5|MARIA"));

    // Saving the new (ordinary) report overwrites it in place.
    titulo = QStringLiteral("Segunda versão");
    // An unchanged row count shows that the second save overwrote the row in place.
    const int linhasAntes = valor(QStringLiteral("select count(*) from REPORTS")).asInteger();
    r.Projetar(novo);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from REPORTS")).asInteger(), linhasAntes);
    const DefinicaoRelatorio lida = DefinicaoRelatorio::carregar(
        valor(QStringLiteral("select ARQUIVO_RP from REPORTS where CODIGO_RP = %1").arg(novo)).asBytes(), QStringLiteral("x"));
    // In the stored demo report, the edited title is the second object of the title band.
    EXPECT_EQ(lida.paginas[0].bandas[0].objetos[1].texto, QStringLiteral("Segunda versão"));

    // "Cancelar" stores nothing.
    r.Projetar(novo);
    // The third session's answer of 2 makes `SalvarRelatorio` return false.
    EXPECT_EQ(resultados, (QList<bool>{true, true, false}));
}

TEST_F(TdmFastReportTest, OrderingRowsAreWrittenAppliedAndRestored)
{
    DefinicaoRelatorio d = reports_test::definicaoMovimentos();
    // With the `cbListaDB` combo added to the ordering page, the mode becomes "TD", as checked
    // after the run.
    d.dialogos.append({QStringLiteral("dpOrdenacao"), QStringLiteral("Ordenação"),
                       {{QStringLiteral("ListBox"), QStringLiteral("listDisp"), {}}, {QStringLiteral("ListBox"), QStringLiteral("listSelec"), {}},
                        {QStringLiteral("SpeedButton"), QStringLiteral("sbUp"), {}}, {QStringLiteral("SpeedButton"), QStringLiteral("sbDown"), {}},
                        {QStringLiteral("ComboBox"), QStringLiteral("cbListaDB"), {}}}});
    db::Query q;
    q.setConnection(consulta.get());
    // ORDEM_RP stores the order PROD_MV descending for report 901.
    q.setSql(QStringLiteral("insert into REPORTS (CODIGO_RP, DESCRICAO_RP, ARQUIVO_RP, FORMULARIO_RP, PADRAO_RP, ORDEM_RP)"
                            " values (901, 'Ordenado', :A, 'frmOrdem', 0, 'PROD_MV @DESC')"));
    q.paramByName(QStringLiteral("A")).setValue(db::Value(d.salvar()));
    q.execSql();

    db::ClientDataSet cds;
    reports_test::preencherMovimentos(cds, 6);
    // The caller's own sort, which must be back in place after the run.
    cds.setIndexFieldNames(QStringLiteral("ENTSAI_MV"));
    TdmFastReport r;
    roteirizar(r, {901});
    QString indice;
    r.janelas.visualizar = [&](TdmFastReport& rr) {
        // The index name is read during the preview, while the report's temporary sort is still
        // active.
        indice = rr.NomeIndice(&cds);
        previews << QStringList{rr.preparado().textoPagina(0)};
    };
    r.setDataSet(&cds);
    r.Formulario = QStringLiteral("frmOrdem");
    r.Executar();
    ASSERT_EQ(previews.size(), 1);
    EXPECT_EQ(r.ModoOrdenacao, QStringLiteral("TD"));
    EXPECT_TRUE(indice.startsWith(QStringLiteral("idxRelatorio_"))) << indice.toStdString();
    // Sorted by product, descending, while the report ran; put back afterwards.
    EXPECT_TRUE(previews[0][0].contains(QStringLiteral("Tipo: S\n1005"))) << previews[0][0].toStdString();
    EXPECT_EQ(cds.indexFieldNames(), QStringLiteral("ENTSAI_MV"));
    ASSERT_EQ(r.ordenacoes.size(), 1u);
    EXPECT_EQ(r.ordenacoes[0].frxUserName, QStringLiteral("frxDBDataset1"));
    EXPECT_EQ(r.ordenacoes[0].ordenacao, QStringLiteral("PROD_MV @DESC"));

    // Saving as a new report copies the ordering rows to it; overwriting updates them.
    r.janelas.opcoesSalvar = [](TdmFastReport&) { return 1; };
    r.janelas.descricao = [](TdmFastReport&, const QString&) -> std::optional<QString> { return QStringLiteral("Ordenado 2"); };
    r.janelas.projetar = [&](TdmFastReport& rr) { rr.SalvarRelatorio(rr.frxReport().definicao()); };
    r.Projetar(901);
    const int novo = r.CodigoRelatorio;
    EXPECT_EQ(valor(QStringLiteral("select ORDENACAO_RO from REPORTS_ORDENACAO where COD_REPORTS_RO = %1").arg(novo)).asString(),
              QStringLiteral("PROD_MV @DESC"));
    // Option 0 overwrites. The order is changed before the save, so the stored row must follow it.
    r.janelas.opcoesSalvar = [](TdmFastReport&) { return 0; };
    r.janelas.projetar = [&](TdmFastReport& rr) {
        rr.ordenacoes[0].ordenacao = QStringLiteral("QTDE_MV;PROD_MV");
        rr.SalvarRelatorio(rr.frxReport().definicao());
    };
    r.Projetar(novo);
    // The count and the maximum are joined into one text: exactly one ordering row, holding the
    // new value.
    EXPECT_EQ(valor(QStringLiteral("select count(*) || '|' || max(ORDENACAO_RO) from REPORTS_ORDENACAO where COD_REPORTS_RO = %1").arg(novo)).asString(),
              QStringLiteral("1|QTDE_MV;PROD_MV"));

    // A stored order naming a missing field is reported and dropped; the report still runs.
    sql(QStringLiteral("update REPORTS_ORDENACAO set ORDENACAO_RO = 'NAO_EXISTE' where COD_REPORTS_RO = %1").arg(novo));
    roteirizar(r, {novo});
    r.Executar();
    ASSERT_EQ(caixas.count(), 1);
    // One error box names the order text and the dataset. The run goes on to a second preview.
    EXPECT_EQ(caixas.last().text, QStringLiteral("Erro ao ordernar os campos \"NAO_EXISTE\" do \"frxDBDataset1\"."));
    EXPECT_EQ(previews.size(), 2);
    caixas.clear();
}

TEST_F(TdmFastReportTest, ApplyOrderSortsByEveryFieldDescending)
{
    db::ClientDataSet cds;
    reports_test::preencherMovimentos(cds, 6);
    TdmFastReport r;
    // A non-empty order returns the name of the index it built.
    EXPECT_TRUE(r.AplicarOrdem(cds, QStringLiteral("QTDE_MV;PROD_MV @DESC")).startsWith(QStringLiteral("idxRelatorio_")));
    QStringList ordem;
    for (cds.first(); !cds.eof(); cds.next())
        ordem << cds.fieldByName(QStringLiteral("QTDE_MV")).asString() + QLatin1Char('/') + cds.fieldByName(QStringLiteral("PROD_MV")).asString();
    // Quantity descending, then product descending: quantity 3 on 1005 and 1002, 2 on 1004 and
    // 1001, 1 on 1003 and 1000, so `@DESC` applies to both fields.
    EXPECT_EQ(ordem.join(QLatin1Char(' ')), QStringLiteral("3/1005 3/1002 2/1004 2/1001 1/1003 1/1000"));
    // An empty order builds no index and returns an empty name.
    EXPECT_TRUE(r.AplicarOrdem(cds, QString()).isEmpty());
    // An order naming an unknown field throws.
    EXPECT_THROW(r.AplicarOrdem(cds, QStringLiteral("NAO_EXISTE")), std::exception);
}

TEST_F(TdmFastReportTest, ScriptFunctionsOfTheSuite)
{
    TdmFastReport r;
    // Six script functions are registered, and the first one's category is checked.
    ASSERT_EQ(r.frxReport().funcoes().size(), 6);
    EXPECT_EQ(r.frxReport().funcoes()[0].categoria, QStringLiteral("QTX - Funções"));
    EXPECT_EQ(r.FuncaoUsuario(QStringLiteral("SUBSTITUICARACTERSTRING"), {QStringLiteral("a.b.c"), QStringLiteral("."), QStringLiteral("-")}),
              QVariant(QStringLiteral("a-b-c")));
    EXPECT_EQ(r.FuncaoUsuario(QStringLiteral("REMOVECARACTERSTRING"), {QStringLiteral("aAa"), QStringLiteral("a")}), QVariant(QStringLiteral("A")));
    // Fourteen digits are formatted in the CNPJ pattern.
    EXPECT_EQ(r.FuncaoUsuario(QStringLiteral("FORMATARCPFCNPJ"), {QStringLiteral("11222333000181")}).toString(), QStringLiteral("11.222.333/0001-81"));
    EXPECT_TRUE(r.FuncaoUsuario(QStringLiteral("EXTENSOMOEDA"), {1.0}).toString().contains(QStringLiteral("Real")));
    // A negative value passed to EXTENSO is refused with ErroRelatorio.
    EXPECT_THROW(r.FuncaoUsuario(QStringLiteral("EXTENSO"), {-1.0}), ErroRelatorio);
}

TEST_F(TdmFastReportTest, BaseTemplateComesFromTheCompanysBaseReport)
{
    // The base report carries the page footer; the child names another base, which is ignored.
    DefinicaoRelatorio base;
    base.nome = QStringLiteral("Base");
    PaginaRelatorio pb;
    pb.nome = QStringLiteral("Page1");
    pb.bandas.append({TipoBanda::RodapePagina, QStringLiteral("PageFooter1"), 6, {}, {}, false, false,
                      {reports_test::texto(QStringLiteral("mmRodape"), 0, 190, QStringLiteral("[NOME_EMPRESA] - [TITULO_RELATORIO]"))}});
    base.paginas.append(pb);
    DefinicaoRelatorio filho = reports_test::definicaoMovimentos();
    // The child's own base path is ignored in favour of the company's base report.
    filho.base = QStringLiteral("C:\\Relatorios\\OutraBase.fr3");
    // The last band is the page footer, so the footer printed on the page can only come from the
    // base.
    filho.paginas[0].bandas.removeLast(); // its own page footer
    db::Query q;
    q.setConnection(consulta.get());
    // Row 902 stores the base definition under the file name RelatorioBase2.fr3.
    q.setSql(QStringLiteral("insert into REPORTS (CODIGO_RP, DESCRICAO_RP, NOMEARQUIVO_RP, ARQUIVO_RP) values (902, 'Base', :N, :A)"));
    q.paramByName(QStringLiteral("N")).setAsString(QStringLiteral("RelatorioBase2.fr3"));
    q.paramByName(QStringLiteral("A")).setValue(db::Value(base.salvar()));
    q.execSql();

    db::ClientDataSet cds;
    reports_test::preencherMovimentos(cds, 2);
    TdmFastReport r;
    // The freshly made runner already holds that file name as its base.
    EXPECT_EQ(r.RelatorioBase, QStringLiteral("RelatorioBase2.fr3"));
    r.setDataSet(&cds);
    r.Titulo = QStringLiteral("Título");
    r.frxReport().setDefinicao(filho);
    r.DefinirVariaveis();
    // The base's footer, filled with the company name and the title, ends the page.
    EXPECT_TRUE(r.Preparar().textoPagina(0).endsWith(QStringLiteral("CALÇADOS EXEMPLO INDÚSTRIA E COMÉRCIO LTDA - Título")));

    // Loading by a base name that has no row leaves the target as it was.
    MotorRelatorio alvo;
    alvo.setDefinicao(filho);
    // An unknown base name leaves the target's definition unchanged.
    r.CarregarRelatorio(alvo, 0, QStringLiteral("NaoExiste.fr3"));
    EXPECT_EQ(alvo.definicao().nome, QStringLiteral("Movimentos"));
    // A Windows path whose file name matches still loads the row, so only the file-name part is
    // looked up.
    r.CarregarRelatorio(alvo, 0, QStringLiteral("C:\\Pasta\\RelatorioBase2.fr3"));
    EXPECT_EQ(alvo.definicao().nome, QStringLiteral("Base"));
}

TEST_F(TdmFastReportTest, EmailRoutesExportPdfAndHtmlBesideTheProgram)
{
    db::ClientDataSet cds;
    reports_test::preencherMovimentos(cds, 3);
    // The setting is written before the runner is made, since the runner reads it then and sets
    // `EmailPadrao`.
    parametro(QStringLiteral("CONFIG_RELATORIOS"), QStringLiteral("EMAIL_PADRAO"), QStringLiteral("S"));
    TdmFastReport r;
    ASSERT_TRUE(r.EmailPadrao);
    r.janelas = {};
    QStringList janela, desktop;
    r.janelas.janelaEmail = [&](const QString& assunto, const QString& mensagem, const QString& anexo) { janela << assunto << mensagem << anexo; };
    // The desktop route throws, so the test can check that the failure becomes a message box and
    // not an exception.
    r.janelas.emailDesktop = [&](const QString& assunto, const QString& corpo, const QString& anexo) {
        desktop << assunto << corpo << anexo;
        throw std::runtime_error("o programa de e-mail falhou");
    };
    r.setDataSet(&cds);
    r.Titulo = QStringLiteral("Relatório por e-mail");
    r.frxReport().setDefinicao(reports_test::definicaoMovimentos());
    r.DefinirVariaveis();
    r.PrepararEGuardar();
    r.EnviarEmail();
    // The attachment is exported to `Email/export.pdf` under the program's folder.
    const QString anexo = QDir(m_dir.path()).filePath(QStringLiteral("Email/export.pdf"));
    EXPECT_EQ(janela, (QStringList{QStringLiteral("Enviar Relatório"), QStringLiteral("Relatório em Anexo..."), anexo}));
    EXPECT_TRUE(executar(QStringLiteral("pdftotext"), {anexo, QStringLiteral("-")}).contains(QStringLiteral("Relatório por e-mail")));
    EXPECT_TRUE(QFileInfo::exists(QDir(m_dir.path()).filePath(QStringLiteral("Email/export.html"))));

    // The desktop route: the HTML export becomes the body; its failure is told, not thrown.
    r.EmailPadrao = false;
    r.AssuntoEmail = QStringLiteral("Assunto");
    EXPECT_NO_THROW(r.EnviarEmail());
    ASSERT_EQ(desktop.size(), 3);
    EXPECT_EQ(desktop[0], QStringLiteral("Assunto"));
    EXPECT_TRUE(desktop[1].contains(QStringLiteral("Relatorio por e-mail"))) << desktop[1].left(300).toStdString();
    EXPECT_EQ(desktop[2], anexo);
    ASSERT_EQ(caixas.count(), 1);
    // A warning box reports the failure, and its text continues with the exception's message.
    EXPECT_EQ(caixas.last().kind, MessageBoxes::Kind::Warning);
    EXPECT_TRUE(caixas.last().text.startsWith(
        QStringLiteral("O relatório não foi entregue a um programa de email deste computador: o programa de e-mail falhou\n")))
        << caixas.last().text.toStdString();
    caixas.clear();
}

TEST_F(TdmFastReportTest, DatasetsWithTheirOwnQueryReadTheDatabase)
{
    DefinicaoRelatorio d;
    d.nome = QStringLiteral("Filiais");
    // The SQL includes a newline, and the dataset reads the database with it.
    d.datasets.append({QStringLiteral("Filiais"), QStringLiteral("select COD_FI, NOME_FI from FILIAL\norder by COD_FI"), {}, {}});
    PaginaRelatorio p;
    p.bandas.append({TipoBanda::DadosMestre, QStringLiteral("MasterData1"), 5, QStringLiteral("Filiais"), {}, false, false,
                     {reports_test::texto(QStringLiteral("mmFilial"), 0, 100, QStringLiteral("[Filiais.\"COD_FI\"] - [Filiais.\"NOME_FI\"]"))}});
    d.paginas.append(p);
    TdmFastReport r;
    r.frxReport().setDefinicao(d);
    r.DefinirVariaveis();
    const QString texto = r.Preparar().textoPagina(0);
    EXPECT_TRUE(texto.startsWith(QStringLiteral("1 - MATRIZ\n2 - FILIAL NOVA SERRANA\n100 - LOJA DE F"))) << texto.toStdString();
    // Three branches print as three lines, so the text holds two newlines.
    EXPECT_EQ(texto.count(QLatin1Char('\n')), 2);

    // The definition is edited in place through the reference `definicao()` returns.
    r.frxReport().definicao().datasets[0].sql = QStringLiteral("select NAO_EXISTE from FILIAL");
    try {
        r.Preparar();
        FAIL() << "sem erro";
    } catch (const ErroRelatorio& e) {
        // The message names the report and the dataset before the database's own error, which
        // mentions the bad column.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Relatório \"Filiais\": dataset \"Filiais\": "))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("NAO_EXISTE")));
    }
}

TEST_F(TdmFastReportTest, OverwritingAReportAnotherStationDeletedIsAnError)
{
    db::Query q;
    q.setConnection(consulta.get());
    q.setSql(QStringLiteral("insert into REPORTS (CODIGO_RP, DESCRICAO_RP, ARQUIVO_RP, FORMULARIO_RP, PADRAO_RP) values (903, 'Meu', :A, 'frmX', 0)"));
    q.paramByName(QStringLiteral("A")).setValue(db::Value(reports_test::definicaoMovimentos().salvar()));
    q.execSql();
    TdmFastReport r;
    r.janelas = {};
    r.janelas.opcoesSalvar = [](TdmFastReport&) { return 0; };
    std::optional<QString> erro;
    r.janelas.projetar = [&](TdmFastReport& rr) {
        // The row is deleted while its designer is open, the case of another station removing it.
        sql(QStringLiteral("delete from REPORTS where CODIGO_RP = 903"));
        try {
            rr.SalvarRelatorio(rr.frxReport().definicao());
        } catch (const ErroRelatorio& e) {
            erro = e.message();
        }
    };
    r.Formulario = QStringLiteral("frmX");
    r.Projetar(903);
    ASSERT_TRUE(erro.has_value()) << "saved as if the row were there";
    EXPECT_EQ(*erro, QStringLiteral("O relatório \"Meu\" não existe mais no banco de dados (outra estação o excluiu). Salve-o como um novo relatório."));
    // The failed overwrite must not insert the row again.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from REPORTS where CODIGO_RP = 903")).asInteger(), 0);
}

TEST_F(TdmFastReportTest, ADatasetsOwnStatementCannotChangeTheDatabase)
{
    const int filiais = valor(QStringLiteral("select count(*) from FILIAL")).asInteger();
    const QString nomes = valor(QStringLiteral("select list(NOME_FI) from FILIAL")).asString();
    // Each statement writes, locks rows or runs a block, and the last has leading spaces. Every
    // one must fail to prepare with an error naming the report and the dataset.
    for (const char* sqlTexto : {"delete from FILIAL", "update FILIAL set NOME_FI = 'X'", "select * from FILIAL with lock",
                                 "select * from FILIAL for update", "execute block returns (N integer) as begin delete from FILIAL; suspend; end",
                                 "  insert into FILIAL (COD_FI, NOME_FI) values (77, 'NOVA')"}) {
        DefinicaoRelatorio d;
        d.nome = QStringLiteral("Intruso");
        d.datasets.append({QStringLiteral("Filiais"), QLatin1String(sqlTexto), {}, {}});
        PaginaRelatorio p;
        p.bandas.append({TipoBanda::DadosMestre, QStringLiteral("MasterData1"), 5, QStringLiteral("Filiais"), {}, false, false,
                         {reports_test::texto(QStringLiteral("mm"), 0, 100, QStringLiteral("x"))}});
        d.paginas.append(p);
        TdmFastReport r;
        r.frxReport().setDefinicao(d);
        r.DefinirVariaveis();
        try {
            r.Preparar();
            ADD_FAILURE() << sqlTexto;
        } catch (const ErroRelatorio& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Relatório \"Intruso\": dataset \"Filiais\": "))) << e.message().toStdString();
        }
    }
    // Both the count and the names must be unchanged after all six attempts.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from FILIAL")).asInteger(), filiais);
    EXPECT_EQ(valor(QStringLiteral("select list(NOME_FI) from FILIAL")).asString(), nomes);
}

TEST_F(TdmFastReportTest, TheCallersOrderComesBackAsItWasWhateverTheOrderingMode)
{
    const QList<ControleDialogo> controles{{QStringLiteral("ListBox"), QStringLiteral("listDisp"), {}},
                                           {QStringLiteral("ListBox"), QStringLiteral("listSelec"), {}},
                                           {QStringLiteral("SpeedButton"), QStringLiteral("sbUp"), {}},
                                           {QStringLiteral("SpeedButton"), QStringLiteral("sbDown"), {}}};
    const struct
    {
        const char* modo;
        bool dialogo, lista;
    } modos[] = {{"SO", false, false}, {"OP", true, false}, {"TD", true, true}};
    // A new report code and form for each of the six combinations: 910 to 915.
    int codigo = 910;
    for (const auto& m : modos)
        for (const bool nomeado : {false, true}) {
            DefinicaoRelatorio d = reports_test::definicaoMovimentos();
            if (m.dialogo) {
                d.dialogos.append({QStringLiteral("dpOrdenacao"), QStringLiteral("Ordem"), controles});
                if (m.lista)
                    d.dialogos[0].controles.append({QStringLiteral("ComboBox"), QStringLiteral("cbListaDB"), {}});
            }
            db::Query q;
            q.setConnection(consulta.get());
            q.setSql(QStringLiteral("insert into REPORTS (CODIGO_RP, DESCRICAO_RP, ARQUIVO_RP, FORMULARIO_RP, PADRAO_RP, ORDEM_RP)"
                                    " values (:C, 'Ordem', :A, :F, 0, 'QTDE_MV')"));
            q.paramByName(QStringLiteral("C")).setAsInteger(codigo);
            q.paramByName(QStringLiteral("A")).setValue(db::Value(d.salvar()));
            q.paramByName(QStringLiteral("F")).setAsString(QStringLiteral("frmOrdem%1").arg(codigo));
            q.execSql();

            // The caller sorts by kind, then by product from high to low, or through a named index.
            db::ClientDataSet cds;
            reports_test::preencherMovimentos(cds, 6);
            if (nomeado) {
                // Sorted by kind, then by product, with the product descending.
                cds.addIndex(QStringLiteral("idxChamador"), QStringLiteral("ENTSAI_MV;PROD_MV"), QStringLiteral("PROD_MV"));
                cds.setIndexName(QStringLiteral("idxChamador"));
            } else {
                cds.setIndexFieldNames(QStringLiteral("ENTSAI_MV;PROD_MV"), QStringLiteral("PROD_MV"));
            }
            const auto linhas = [&] {
                QStringList r;
                for (cds.first(); !cds.eof(); cds.next())
                    r << cds.fieldByName(QStringLiteral("PROD_MV")).asString();
                return r.join(QLatin1Char(' '));
            };
            // The "E" rows 1002, 1001, 1000, then the "S" rows 1005, 1004, 1003.
            ASSERT_EQ(linhas(), QStringLiteral("1002 1001 1000 1005 1004 1003"));
            TdmFastReport r;
            roteirizar(r, {codigo});
            r.setDataSet(&cds);
            r.Formulario = QStringLiteral("frmOrdem%1").arg(codigo);
            r.Executar();
            ASSERT_EQ(previews.size(), 1) << m.modo;
            if (!m.dialogo) {
                // Without an ordering page the report walks the rows in the caller's order.
                EXPECT_TRUE(previews[0][0].contains(QStringLiteral("Tipo: E\n1002 3"))) << previews[0][0].toStdString();
            }
            // Whatever the mode, the rows, the index fields, the descending fields and the index
            // name must all come back to the caller's.
            EXPECT_EQ(linhas(), QStringLiteral("1002 1001 1000 1005 1004 1003")) << m.modo << " " << nomeado;
            EXPECT_EQ(cds.indexFieldNames(), QStringLiteral("ENTSAI_MV;PROD_MV")) << m.modo;
            EXPECT_EQ(cds.descIndexFields(), QStringLiteral("PROD_MV")) << m.modo;
            EXPECT_EQ(cds.indexName(), nomeado ? QStringLiteral("idxChamador") : QString()) << m.modo;
            previews.clear();
            ++codigo;
        }
}

TEST_F(TdmFastReportTest, MovementsByProductWrapDescriptionsAndTotalEveryPageInThePreviewPdfAndSpreadsheet)
{
    // Product 1001 in two patterns (one of a single box), 1002 and 1003 in one each: a few pages.
    db::Query q;
    q.setConnection(consulta.get());
    q.setSql(QStringLiteral("insert into PROD_ESTOQUE_MOV (CODIGO_MV, DOCTO_MV, DATA_MV, ENTSAI_MV, PROD_MV, PADRON_MV, MARCA_MV,"
                            " FILIAL_MV, NUMERACAO_MV, GRADE_MV, QTDE_MV, QTPEND_MV, CODIGO_CXUNIT_MV)"
                            " values (0, 'BIPSAIDA', current_timestamp, 'S', :PROD, :PAD, '01', 1, '39', '', 1, 0, :CX)"));
    // 60 + 1 + 35 + 20 = 116 boxes, coded from 600000 up.
    int caixa = 600000;
    for (const auto& [prod, pad, n] : {std::tuple{"1001", "001", 60}, {"1001", "002", 1}, {"1002", "003", 35}, {"1003", "002", 20}})
        for (int i = 0; i < n; ++i) {
            q.paramByName(QStringLiteral("PROD")).setAsString(QLatin1String(prod));
            q.paramByName(QStringLiteral("PAD")).setAsString(QLatin1String(pad));
            q.paramByName(QStringLiteral("CX")).setAsLargeInt(caixa++);
            q.execSql();
        }
    auto movimentos = GerenciadorRelatorios::MovimentosDoDia(QStringLiteral("S"));
    TdmFastReport r;
    // The demo report is found by its description instead of by a form.
    const int codigo = valor(QStringLiteral("select CODIGO_RP from REPORTS where DESCRICAO_RP = 'Movimentos por produto - Saídas'")).asInteger();
    ASSERT_GT(codigo, 0);
    roteirizar(r, {codigo});
    r.janelas.visualizar = [&](TdmFastReport& rr) {
        const RelatorioPreparado& prep = rr.preparado();
        QStringList paginas;
        for (int i = 0; i < static_cast<int>(prep.paginas.size()); ++i)
            paginas << prep.textoPagina(i);
        previews << paginas;
        // Every page's footer totals the pairs printed on it; every description is whole and wrapped.
        int paginasComDescricaoQuebrada = 0;
        for (const auto& pagina : prep.paginas) {
            int pares = 0;
            QString rodape;
            bool quebrada = false;
            for (const auto& it : pagina.itens) {
                // `nomesObjetos` maps each printed item back to the name of the object it came
                // from.
                const QString nome = prep.nomesObjetos.value(it.objeto);
                if (nome == QLatin1String("mmQtde"))
                    pares += it.texto.toInt();
                if (nome == QLatin1String("mmParesPagina"))
                    rodape = it.texto;
                if (nome == QLatin1String("mmDescricao")) {
                    EXPECT_TRUE(QStringList({QStringLiteral("SAPATO SOCIAL MASCULINO EM COURO"), QStringLiteral("BOTA FEMININA CANO MÉDIO"),
                                             QStringLiteral("SANDÁLIA RASTEIRA TRANÇADA")})
                                    .contains(QString(it.texto).replace(QLatin1Char('\n'), QLatin1Char(' '))))
                        << it.texto.toStdString();
                    quebrada = quebrada || it.texto.contains(QLatin1Char('\n'));
                }
            }
            EXPECT_EQ(rodape, QStringLiteral("Pares nesta página: %1").arg(pares));
            // No group header is left alone at the foot of a page.
            const ItemPreparado* ultimo = nullptr;
            // Finds the lowest item on the page, leaving out the footer objects. On equal tops the
            // later item wins.
            for (const auto& it : pagina.itens) {
                const QString nome = prep.nomesObjetos.value(it.objeto);
                if (nome != QLatin1String("mmData") && nome != QLatin1String("mmParesPagina") && nome != QLatin1String("mmPagina") &&
                    (!ultimo || it.area.top() >= ultimo->area.top()))
                    ultimo = &it;
            }
            ASSERT_NE(ultimo, nullptr);
            // If the lowest item is a product or pattern header, a group header was left alone at
            // the page foot.
            EXPECT_FALSE(QStringList({QStringLiteral("mmProduto"), QStringLiteral("mmPadrao")}).contains(prep.nomesObjetos.value(ultimo->objeto)))
                << ultimo->texto.toStdString();
            paginasComDescricaoQuebrada += quebrada;
        }
        EXPECT_GT(paginasComDescricaoQuebrada, 0);
        const ExportadorRelatorio exp(prep, rr.Titulo);
        exp.pdf(arquivo(QStringLiteral("produto.pdf")));
        exp.xlsx(arquivo(QStringLiteral("produto.xlsx")));
    };
    r.setDataSet(movimentos.get());
    r.Titulo = QStringLiteral("SAÍDAS DO DIA");
    r.Formulario = QStringLiteral("frmLancEstProdCxUnit");
    r.Executar();
    ASSERT_EQ(previews.size(), 1);
    const QStringList& p = previews.front();
    const int n = static_cast<int>(p.size());
    ASSERT_GE(n, 2) << p.join(QStringLiteral("\n---\n")).toStdString();
    const QString tudo = p.join(QLatin1Char('\n'));
    EXPECT_TRUE(p[0].startsWith(QStringLiteral("CALÇADOS EXEMPLO INDÚSTRIA E COMÉRCIO LTDA\nSAÍDAS DO DIA\nMovimentos por produto\nHora Caixa"))) << p[0].toStdString();
    EXPECT_TRUE(tudo.contains(QStringLiteral("Subtotal do padrão 001: 60 pares\nPadrão 002 - MARROM CAFÉ\n"))) << tudo.toStdString();
    EXPECT_FALSE(tudo.contains(QStringLiteral("Subtotal do padrão 002: 1 pares"))) << "a single box has no subtotal";
    EXPECT_TRUE(tudo.contains(QStringLiteral("Total do produto 1001: 61 pares em 61 caixas")));
    EXPECT_TRUE(tudo.contains(QStringLiteral("Total do produto 1002: 35 pares em 35 caixas")));
    EXPECT_TRUE(tudo.contains(QStringLiteral("Subtotal do padrão 002: 20 pares\nTotal do produto 1003: 20 pares em 20 caixas")));
    EXPECT_TRUE(p[n - 1].contains(QStringLiteral("Total do dia: 116 pares em 116 caixas"))) << p[n - 1].toStdString();
    // A group going on on the next page shows its product again under the page header.
    EXPECT_TRUE(p[1].startsWith(QStringLiteral("Hora Caixa Descrição Número Marca Filial Pares\nProduto 100"))) << p[1].toStdString();

    // The PDF and the spreadsheet hold what the preview showed.
    const QString pdf = executar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo(QStringLiteral("produto.pdf")), QStringLiteral("-")});
    // The PDF text is split at form feeds with empty parts dropped, giving one entry per page.
    const QStringList paginasPdf = pdf.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(paginasPdf.size(), n) << pdf.toStdString();
    for (int i = 0; i < n; ++i) {
        const QRegularExpression total(QStringLiteral("Pares nesta página: \\d+"));
        // The footer total is taken from the preview page and must appear on the matching PDF
        // page.
        const QString noPreview = total.match(p[i]).captured(0);
        EXPECT_FALSE(noPreview.isEmpty());
        EXPECT_TRUE(paginasPdf[i].contains(noPreview)) << noPreview.toStdString() << "\n" << paginasPdf[i].toStdString();
        EXPECT_TRUE(paginasPdf[i].contains(QStringLiteral("Página %1 de %2").arg(i + 1).arg(n)));
    }
    for (const char* t : {"Total do produto 1001: 61 pares em 61 caixas", "Subtotal do padrão 001: 60 pares", "Total do dia: 116 pares em 116 caixas",
                          "SAPATO SOCIAL", "MASCULINO"})
        EXPECT_TRUE(pdf.contains(QString::fromUtf8(t))) << t;
    const QString textos = executar(QStringLiteral("unzip"), {QStringLiteral("-p"), arquivo(QStringLiteral("produto.xlsx")), QStringLiteral("xl/sharedStrings.xml")});
    const QString folha = executar(QStringLiteral("unzip"), {QStringLiteral("-p"), arquivo(QStringLiteral("produto.xlsx")), QStringLiteral("xl/worksheets/sheet1.xml")});
    for (const char* t : {"Total do produto 1001: 61 pares em 61 caixas", "SAPATO SOCIAL MASCULINO EM COURO", "Total do dia: 116 pares em 116 caixas",
                          "Pares nesta página: "})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(t))) << t;
    // The box code is stored as a numeric cell value.
    EXPECT_TRUE(folha.contains(QStringLiteral("<v>600000</v>"))) << "the box code is a number, as its field";
    EXPECT_EQ(caixas.count(), 0);
}

// The words of a text, sorted: two renderings of one page hold the same words however
// their columns are spaced and their wrapped lines ordered.
QStringList palavras(const QString& texto)
{
    // Splits on any run of whitespace, so different spacing and line breaks give the same list.
    QStringList r = texto.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    r.sort();
    return r;
}

// Reads the CSV with Python's csv module, as Windows-1252 with ';' as the separator, and gets one
// list of cells per row. A timeout or a nonzero exit returns an empty list.
QList<QStringList> lerCsvComPython(const QString& arquivo)
{
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import csv, json, sys\n"
                            "with open(sys.argv[1], encoding='cp1252', newline='') as f:\n"
                            "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n"),
             arquivo});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QList<QStringList> r;
    for (const auto& linha : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList celulas;
        for (const auto& c : linha.toArray())
            celulas << c.toString();
        r << celulas;
    }
    return r;
}

// Every demo report over movements of both kinds, one box of an 18-digit code among them:
// the PDF holds the words of the preview page by page, Python's csv module reads back a
// table whose rows of movements all have the same cells and whose cells hold the preview's
// words, and the box code shows whole in its column. With GAVINET_EVIDENCIA set, the three
// texts of each report are written there.
TEST_F(TdmFastReportTest, EveryDemoReportShowsTheSameInThePreviewThePdfAndTheCsv)
{
    db::Query q;
    q.setConnection(consulta.get());
    q.setSql(QStringLiteral("insert into PROD_ESTOQUE_MOV (CODIGO_MV, DOCTO_MV, DATA_MV, ENTSAI_MV, PROD_MV, PADRON_MV, MARCA_MV,"
                            " FILIAL_MV, NUMERACAO_MV, GRADE_MV, QTDE_MV, QTPEND_MV, CODIGO_CXUNIT_MV)"
                            " values (0, 'BIP', current_timestamp, :ES, :PROD, :PAD, '01', 1, '39', '', 1, 0, :CX)"));
    // 30 + 1 + 25 + 12 = 68 boxes per kind. The first box of product 1001, pattern 001 in each
    // kind gets the 18-digit code, so the counter goes up by 67 per kind.
    qint64 caixa = 700000;
    for (const char* es : {"E", "S"})
        for (const auto& [prod, pad, n] : {std::tuple{"1001", "001", 30}, {"1001", "002", 1}, {"1002", "003", 25}, {"1003", "002", 12}})
            for (int i = 0; i < n; ++i) {
                q.paramByName(QStringLiteral("ES")).setAsString(QLatin1String(es));
                q.paramByName(QStringLiteral("PROD")).setAsString(QLatin1String(prod));
                q.paramByName(QStringLiteral("PAD")).setAsString(QLatin1String(pad));
                // The first box of each kind carries a code of 18 digits.
                q.paramByName(QStringLiteral("CX")).setAsLargeInt(i == 0 && QLatin1String(prod) == QLatin1String("1001") && QLatin1String(pad) == QLatin1String("001")
                                                                       ? Q_INT64_C(123456789012345678)
                                                                       : caixa++);
                q.execSql();
            }
    const QString evidencia = qEnvironmentVariable("GAVINET_EVIDENCIA");
    const struct
    {
        int codigo;
        const char* formulario;
        const char* es;
    } relatorios[] = {{1, "frmLancEstProdCxUnit", "S"}, {2, "frmLancEstProdCxUnitEnt", "E"}, {3, "frmLancEstProdCxUnit", "S"}, {4, "frmLancEstProdCxUnitEnt", "E"}};
    for (const auto& rel : relatorios) {
        const QString descricao = valor(QStringLiteral("select DESCRICAO_RP from REPORTS where CODIGO_RP = %1").arg(rel.codigo)).asString();
        SCOPED_TRACE(descricao.toStdString());
        auto movimentos = GerenciadorRelatorios::MovimentosDoDia(QLatin1String(rel.es));
        // Each kind was given 68 boxes.
        ASSERT_EQ(movimentos->recordCount(), 68);
        TdmFastReport r;
        roteirizar(r, {rel.codigo});
        const QString pdf = arquivo(QStringLiteral("demo%1.pdf").arg(rel.codigo)), csv = arquivo(QStringLiteral("demo%1.csv").arg(rel.codigo));
        QStringList paginas;
        bool codigoInteiro = false;
        r.janelas.visualizar = [&](TdmFastReport& rr) {
            const RelatorioPreparado& prep = rr.preparado();
            for (int i = 0; i < static_cast<int>(prep.paginas.size()); ++i)
                paginas << prep.textoPagina(i);
            for (const auto& pagina : prep.paginas)
                for (const auto& it : pagina.itens)
                    if (it.texto == QLatin1String("123456789012345678")) {
                        // The code counts as printed whole only if its width in the item's font
                        // fits the cell less the indent on both sides.
                        const MedidorTexto medidor(prep.estilos[it.estilo].fonte);
                        codigoInteiro = medidor.largura(it.texto) <= it.area.width() - 2 * MedidorTexto::kRecuoMm;
                        EXPECT_TRUE(codigoInteiro) << medidor.largura(it.texto) << " mm in " << it.area.width() << " mm";
                    }
            const ExportadorRelatorio exp(prep, rr.Titulo);
            exp.pdf(pdf);
            exp.csv(csv);
        };
        r.setDataSet(movimentos.get());
        r.Titulo = QStringLiteral("MOVIMENTOS DO DIA");
        r.Formulario = QLatin1String(rel.formulario);
        r.Executar();
        ASSERT_GE(paginas.size(), 2);
        EXPECT_TRUE(codigoInteiro) << "the 18-digit box code is printed whole";

        const QString textoPdf = executar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        const QStringList paginasPdf = textoPdf.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        ASSERT_EQ(paginasPdf.size(), paginas.size()) << textoPdf.toStdString();
        // Compares the sorted words of each page, so column spacing and the order of wrapped lines
        // do not matter.
        for (int i = 0; i < paginas.size(); ++i)
            EXPECT_EQ(palavras(paginasPdf[i]), palavras(paginas[i])) << "page " << i + 1 << "\n" << paginasPdf[i].toStdString() << "\n--\n" << paginas[i].toStdString();

        const QList<QStringList> tabela = lerCsvComPython(csv);
        ASSERT_FALSE(tabela.isEmpty());
        QStringList celulas;
        int linhasMovimento = 0;
        qsizetype colunasMovimento = -1;
        for (const QStringList& l : tabela) {
            celulas << l;
            // A movement's row starts with its time.
            if (QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d$")).match(l.value(0)).hasMatch()) {
                ++linhasMovimento;
                if (colunasMovimento < 0)
                    colunasMovimento = l.size();
                EXPECT_EQ(l.size(), colunasMovimento) << l.join(QLatin1Char('|')).toStdString();
            }
        }
        EXPECT_EQ(linhasMovimento, 68);
        EXPECT_TRUE(celulas.contains(QStringLiteral("123456789012345678")));
        // Every word of the CSV, and no other, appears in the preview.
        EXPECT_EQ(palavras(celulas.join(QLatin1Char(' '))), palavras(paginas.join(QLatin1Char('\n'))));

        if (!evidencia.isEmpty()) {
            QDir().mkpath(evidencia);
            const QString base = QDir(evidencia).filePath(QStringLiteral("relatorio%1").arg(rel.codigo));
            const auto escrever = [](const QString& nome, const QString& texto) {
                QFile f(nome);
                if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    f.write(texto.toUtf8());
            };
            escrever(base + QStringLiteral("-preview.txt"), descricao + QStringLiteral("\n\n") + paginas.join(QStringLiteral("\n\f\n")));
            escrever(base + QStringLiteral("-pdftotext.txt"), textoPdf);
            QString linhasCsv;
            for (const QStringList& l : tabela)
                linhasCsv += QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(l)).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
            escrever(base + QStringLiteral("-csv-python.txt"), linhasCsv);
            // The old copy is removed first, since QFile::copy does not overwrite an existing
            // file.
            QFile::remove(base + QStringLiteral(".csv"));
            QFile::copy(csv, base + QStringLiteral(".csv"));
        }
    }
    // None of the four runs may raise a message box.
    EXPECT_EQ(caixas.count(), 0);
}

} // namespace
