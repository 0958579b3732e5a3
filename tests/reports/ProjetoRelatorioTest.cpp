/*
 * Drives the report designer window over report 904, an ordinary report stored in the demo
 * database, and checks what closing, saving, editing and previewing write back to its row. SetUp
 * replaces the designer's static close-prompt and image-picker hooks and the runner's save-options
 * callback with counters, and TearDown puts the hooks back. Each test scripts its answers through
 * `resposta` and `opcao`. `projetar` installs a design callback that builds, shows and hands the
 * designer to a test step, then calls `Projetar(904)`, so every step runs inside the runner's
 * design call. Afterwards `armazenada` reloads the definition from the database to show what was
 * really written.
 */
#include "RelatorioTestSupport.h"

#include "app/EstacaoFixture.h"
#include "reports/ErroRelatorio.h"
#include "reports/TdmFastReport.h"
#include "reports/TfrmPreviewRelatorio.h"
#include "reports/TfrmProjetoRelatorio.h"
#include "reports/VisualizadorRelatorio.h"

#include "db/Query.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace relatorio;

namespace {

// The designer over a stored ordinary report of the demo database.
class ProjetoRelatorioTest : public EstacaoFixture
{
protected:
    // The order matters: the base fixture brings up the database first, and the old hook values
    // are saved before they are replaced so that TearDown can restore them.
    void SetUp() override
    {
        EstacaoFixture::SetUp();
        // `perguntarAoFechar` and `escolherImagem` return static hooks by reference, shared by
        // every designer, so a test that left its lambda in place would leak into the next one.
        m_perguntaAntes = TfrmProjetoRelatorio::perguntarAoFechar();
        m_imagemAntes = TfrmProjetoRelatorio::escolherImagem();
        // The lambda reads `resposta` at call time, so a test can change the answer between two
        // `reject` calls and get a different outcome.
        TfrmProjetoRelatorio::perguntarAoFechar() = [this](QWidget*) {
            ++perguntas;
            return resposta;
        };
        db::Query q;
        q.setConnection(consulta.get());
        // PADRAO_RP 0 makes 904 an ordinary report, which the designer may overwrite. The `:A`
        // parameter carries the serialized movement definition.
        q.setSql(QStringLiteral("insert into REPORTS (CODIGO_RP, DESCRICAO_RP, ARQUIVO_RP, FORMULARIO_RP, PADRAO_RP) values (904, 'Meu', :A, 'frmX', 0)"));
        q.paramByName(QStringLiteral("A")).setValue(db::Value(reports_test::definicaoMovimentos().salvar()));
        q.execSql();
        // Three rows: by the support helper's split, 1000 is kind "E" and 1001 and 1002 are kind
        // "S", with quantities 1, 2 and 3.
        reports_test::preencherMovimentos(cds, 3);
        // The runner reads the company's settings when made: after the database is up.
        m_runner = std::make_unique<TdmFastReport>();
        // All window callbacks are cleared so that only the ones this fixture and its tests set
        // are ever called.
        runner().janelas = {};
        // Counts every call and returns `opcao`. In these tests 0 lets the save go ahead and 2
        // cancels it, leaving the designer open.
        runner().janelas.opcoesSalvar = [this](TdmFastReport&) {
            ++salvamentos;
            return opcao;
        };
        runner().setDataSet(&cds);
        runner().Formulario = QStringLiteral("frmX");
        runner().Titulo = QStringLiteral("Título");
    }
    // Valid only between SetUp and TearDown, because `m_runner` is null outside that span.
    TdmFastReport& runner() { return *m_runner; }

    void TearDown() override
    {
        TfrmProjetoRelatorio::perguntarAoFechar() = m_perguntaAntes;
        TfrmProjetoRelatorio::escolherImagem() = m_imagemAntes;
        // The runner is released before the base fixture tears down, the reverse of the order
        // SetUp built them in.
        m_runner.reset();
        EstacaoFixture::TearDown();
    }

    // Opens report 904 in the designer and hands the window to the step.
    void projetar(const std::function<void(TfrmProjetoRelatorio&)>& passo)
    {
        // `passo` is captured by reference, so this callback must only run while `projetar` is
        // still on the stack. `Projetar` below calls it within this call.
        runner().janelas.projetar = [&](TdmFastReport& r) {
            // The designer lives on the stack of the callback and is destroyed when the step
            // returns, even if the step left it visible.
            TfrmProjetoRelatorio d(r);
            d.show();
            passo(d);
        };
        runner().Projetar(904);
    }

    DefinicaoRelatorio armazenada()
    {
        // Parses the bytes currently in ARQUIVO_RP, so the result reflects only what a save
        // actually stored, never the designer's in-memory state.
        return DefinicaoRelatorio::carregar(valor(QStringLiteral("select ARQUIVO_RP from REPORTS where CODIGO_RP = 904")).asBytes(), QStringLiteral("x"));
    }

    static void digitar(TfrmProjetoRelatorio& d, const char* campo, const QString& texto)
    {
        // Looks the editor up by object name. A failed ASSERT here ends only `digitar`, so the
        // calling step carries on.
        auto* e = d.findChild<QLineEdit*>(QLatin1String(campo));
        ASSERT_NE(e, nullptr) << campo;
        // Selecting first makes the typed text replace the whole old value. For an empty text, one
        // Backspace deletes the selection.
        e->selectAll();
        if (texto.isEmpty())
            QTest::keyClick(e, Qt::Key_Backspace);
        else // typed as one key event carrying the whole text, accents included
            QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, texto, Qt::NoModifier);
    }

    // `setDataSet` points the runner at this dataset, so it must stay alive as long as `m_runner`
    // does.
    db::ClientDataSet cds;
    std::unique_ptr<TdmFastReport> m_runner;
    TfrmProjetoRelatorio::PerguntaFechar m_perguntaAntes;
    TfrmProjetoRelatorio::EscolhaImagem m_imagemAntes;
    // With the default answer of Voltar, closing an edited designer leaves it open unless a test
    // chooses otherwise.
    TfrmProjetoRelatorio::AoFechar resposta = TfrmProjetoRelatorio::AoFechar::Voltar;
    int perguntas = 0, salvamentos = 0, opcao = 0;
};

TEST_F(ProjetoRelatorioTest, ClosingWithChangesAsksToSaveDiscardOrGoBack)
{
    projetar([&](TfrmProjetoRelatorio& d) {
        // With no edits, `reject` closes the window without calling the prompt hook.
        d.reject();
        EXPECT_EQ(perguntas, 0) << "nothing changed, nothing to ask";
        // The previous `reject` hid the window, so it is shown again before editing.
        d.show();
        ASSERT_TRUE(d.Selecionar(QStringLiteral("mmTitulo")));
        digitar(d, "edTexto", QStringLiteral("Novo título"));
        // With an unsaved change, the prompt runs once and the Voltar answer cancels the close.
        d.reject();
        EXPECT_EQ(perguntas, 1);
        EXPECT_TRUE(d.isVisible()) << "\"Voltar\" keeps the designer open with the change";
        resposta = TfrmProjetoRelatorio::AoFechar::Salvar;
        opcao = 2; // the save itself is cancelled: the designer stays
        d.reject();
        EXPECT_TRUE(d.isVisible());
        opcao = 0;
        // Now the save options return 0, the save goes through and the designer closes.
        d.reject();
        EXPECT_FALSE(d.isVisible());
    });
    // The text typed in the first session is what the row now holds.
    EXPECT_EQ(armazenada().objeto(QStringLiteral("mmTitulo"))->texto, QStringLiteral("Novo título"));
    projetar([&](TfrmProjetoRelatorio& d) {
        ASSERT_TRUE(d.Selecionar(QStringLiteral("mmTitulo")));
        digitar(d, "edTexto", QStringLiteral("Descartado"));
        // Descartar closes without writing, so the stored title stays at the first session's
        // value.
        resposta = TfrmProjetoRelatorio::AoFechar::Descartar;
        d.reject();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(armazenada().objeto(QStringLiteral("mmTitulo"))->texto, QStringLiteral("Novo título"));
}

TEST_F(ProjetoRelatorioTest, ADefinitionThatWouldNotLoadIsRefusedBeforeSavingNamingTheObject)
{
    const QByteArray antes = valor(QStringLiteral("select ARQUIVO_RP from REPORTS where CODIGO_RP = 904")).asBytes();
    // In each case the test selects an item, types a value that leaves the definition unloadable,
    // and gives the text the single error box must contain to name the culprit.
    const struct
    {
        const char* selecionar;
        const char* campo;
        const char* texto;
        const char* nomeado;
    } casos[] = {
        {"MasterData1", "edDataset", "", "banda \"MasterData1\": banda de dados sem dataset"},
        {"mmQtde", "edTexto", "[frxDBDataset1.\"QTDE_MV\" +", "objeto \"mmQtde\""},
        {"GroupHeader1", "edCondicao", "SUM(frxDBDataset1.\"QTDE_MV\")", "banda \"GroupHeader1\""},
        {"mmCabQtde", "edVisivelObjeto", "IIF(", "objeto \"mmCabQtde\""},
    };
    for (const auto& c : casos) {
        projetar([&](TfrmProjetoRelatorio& d) {
            ASSERT_TRUE(d.Selecionar(QLatin1String(c.selecionar)));
            digitar(d, c.campo, QString::fromUtf8(c.texto));
            // `Salvar` reports the refusal by returning false, and no save takes place.
            EXPECT_FALSE(d.Salvar()) << c.selecionar;
            // The edit is discarded so that the close does not try to save again.
            resposta = TfrmProjetoRelatorio::AoFechar::Descartar;
            d.reject();
        });
        // Exactly one message box per case, counted in the base fixture's `caixas`.
        ASSERT_EQ(caixas.count(), 1) << c.selecionar;
        EXPECT_TRUE(caixas.last().text.contains(QString::fromUtf8(c.nomeado))) << caixas.last().text.toStdString();
        // The list is cleared so that the next case counts from zero.
        caixas.clear();
    }
    // A count of zero proves the check runs before the save-options callback is ever called.
    EXPECT_EQ(salvamentos, 0) << "refused before the save options are asked";
    // The stored bytes are compared whole, so any partial write would show.
    EXPECT_EQ(valor(QStringLiteral("select ARQUIVO_RP from REPORTS where CODIGO_RP = 904")).asBytes(), antes);
}

TEST_F(ProjetoRelatorioTest, PreviewAfterASaveKeepsTheFixedVariables)
{
    projetar([&](TfrmProjetoRelatorio& d) {
        ASSERT_TRUE(d.Selecionar(QStringLiteral("mmTitulo")));
        // Both names are fixed variables, which the runner has to set again for a preview made
        // after the save.
        digitar(d, "edTexto", QStringLiteral("[NOME_EMPRESA] / [TITULO_RELATORIO]"));
        ASSERT_TRUE(d.Salvar());
        const RelatorioPreparado& r = runner().PrepararEGuardar();
        // The page starts with the company name and the runner's `Titulo`, so both variables still
        // held values once the save was done.
        EXPECT_TRUE(r.textoPagina(0).startsWith(QStringLiteral("CALÇADOS EXEMPLO INDÚSTRIA E COMÉRCIO LTDA / Título\n"))) << r.textoPagina(0).toStdString();
    });
    EXPECT_EQ(caixas.count(), 0);
}

TEST_F(ProjetoRelatorioTest, EditingOnePropertyLeavesEveryOtherAsItWas)
{
    // Values a rounding or clamping field would change.
    DefinicaoRelatorio d = reports_test::definicaoMovimentos();
    ObjetoRelatorio& o = *d.objeto(QStringLiteral("mmPreco"));
    o.x = 90.1234;
    o.y = 0.0625;
    o.largura = 2500.5;
    o.fonte.tamanho = 10.25;
    o.espessura = 0.125;
    d.paginas[0].bandas[3].altura = 4.2345;
    d.paginas[0].margemEsquerda = 7.125;
    // Row 904 is rewritten with these awkward values before the designer opens, so the designer
    // loads them from storage.
    db::Query q;
    q.setConnection(consulta.get());
    q.setSql(QStringLiteral("update REPORTS set ARQUIVO_RP = :A where CODIGO_RP = 904"));
    q.paramByName(QStringLiteral("A")).setValue(db::Value(d.salvar()));
    q.execSql();
    projetar([&](TfrmProjetoRelatorio& w) {
        ASSERT_TRUE(w.Selecionar(QStringLiteral("mmPreco")));
        // Three edits on three different selections: the object's number format, the master band's
        // split flag and the page's right margin.
        digitar(w, "edFormato", QStringLiteral("#,##0.000"));
        ASSERT_TRUE(w.Selecionar(QStringLiteral("MasterData1")));
        w.findChild<QCheckBox*>(QStringLiteral("cbDividir"))->setChecked(true);
        ASSERT_TRUE(w.Selecionar(QStringLiteral("Page1")));
        w.findChild<QDoubleSpinBox*>(QStringLiteral("sbMargemDireita"))->setValue(12);
        ASSERT_TRUE(w.Salvar());
    });
    // The expected result is the stored definition plus exactly those three edits. Any other
    // difference means a field the designer rewrote.
    DefinicaoRelatorio esperado = d;
    esperado.objeto(QStringLiteral("mmPreco"))->formato = QStringLiteral("#,##0.000");
    esperado.paginas[0].bandas[3].dividir = true;
    esperado.paginas[0].margemDireita = 12;
    DefinicaoRelatorio lida = armazenada();
    // The name is copied over so that it is left out of the comparison.
    lida.nome = esperado.nome;
    // The serialized texts are compared, so a single drifted value shows as a difference in the
    // text.
    EXPECT_EQ(QString::fromUtf8(lida.salvar()), QString::fromUtf8(esperado.salvar()));
}

TEST_F(ProjetoRelatorioTest, TheDesignerEditsPagesBandsObjectsAndData)
{
    projetar([&](TfrmProjetoRelatorio& d) {
        // A second page in landscape with narrower margins, run by a subreport from the summary.
        d.NovaPagina();
        // Orientation index 1 is stored as a 297 by 210 page, as the checks after the designer
        // closes show.
        d.findChild<QComboBox*>(QStringLiteral("cbOrientacao"))->setCurrentIndex(1);
        d.findChild<QDoubleSpinBox*>(QStringLiteral("sbMargemSuperior"))->setValue(5);
        // The new data band on the new page is stored as MasterData2, since page 1 already holds
        // MasterData1.
        d.NovaBanda(TipoBanda::DadosMestre);
        digitar(d, "edDataset", QStringLiteral("Filiais"));
        // `NovoTexto` adds a text object to the band just created, and the editors that follow act
        // on that object.
        d.NovoTexto();
        digitar(d, "edTexto", QStringLiteral("[Filiais.\"NOME_FI\"]"));
        d.findChild<QCheckBox*>(QStringLiteral("cbEsticar"))->setChecked(true);
        d.findChild<QCheckBox*>(QStringLiteral("cbQuebraLinha"))->setChecked(true);
        ASSERT_TRUE(d.Selecionar(QStringLiteral("ReportSummary1")));
        digitar(d, "edVisivelBanda", QStringLiteral("COUNT() > 0"));
        // A subreport in the summary band that points at Page2 makes page 2 print inside page 1
        // after the grand total.
        d.NovoObjeto(TipoObjeto::Subrelatorio);
        digitar(d, "edPaginaSubrelatorio", QStringLiteral("Page2"));
        d.findChild<QDoubleSpinBox*>(QStringLiteral("sbY"))->setValue(6);
        // A picture in the title, from a file.
        ASSERT_TRUE(d.Selecionar(QStringLiteral("ReportTitle1")));
        d.NovoObjeto(TipoObjeto::Imagem);
        QImage logo(8, 8, QImage::Format_RGB32);
        logo.fill(Qt::red);
        const QString arquivoLogo = QDir(m_dir.path()).filePath(QStringLiteral("logo.png"));
        ASSERT_TRUE(logo.save(arquivoLogo));
        // Replaces the file dialog with the path just written. TearDown restores the old hook.
        TfrmProjetoRelatorio::escolherImagem() = [&](QWidget*) { return arquivoLogo; };
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btCarregarImagem")), Qt::LeftButton);
        ASSERT_TRUE(d.Selecionar(QStringLiteral("PageHeader1")));
        d.findChild<QCheckBox*>(QStringLiteral("cbPrimeiraPagina"))->setChecked(false);
        ASSERT_TRUE(d.Selecionar(QStringLiteral("GroupHeader1")));
        d.findChild<QCheckBox*>(QStringLiteral("cbReimprimir"))->setChecked(true);
        // Its dataset reads the branches.
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btNovoDataset")), Qt::LeftButton);
        auto* t = d.findChild<QTableWidget*>(QStringLiteral("twDatasets"));
        ASSERT_EQ(t->rowCount(), 2);
        t->item(1, 0)->setText(QStringLiteral("Filiais"));
        t->item(1, 1)->setText(QStringLiteral("select NOME_FI from FILIAL order by COD_FI"));
        ASSERT_TRUE(d.Salvar());
        const QString texto = runner().PrepararEGuardar().textoPagina(0);
        // The grand total sums the quantities 1, 2 and 3 of the three rows, giving 6. The branch
        // names printed by the subreport follow it.
        EXPECT_TRUE(texto.contains(QStringLiteral("Total geral: 6\nMATRIZ\nFILIAL"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("\nLOJA DE F"))) << texto.toStdString();
    });
    // The indexes follow the band order of the movement definition: 0 title, 1 page header, 2
    // group header and 5 summary.
    const DefinicaoRelatorio lida = armazenada();
    ASSERT_EQ(lida.paginas.size(), 2);
    EXPECT_EQ(lida.paginas[1].largura, 297);
    EXPECT_EQ(lida.paginas[1].altura, 210);
    EXPECT_EQ(lida.paginas[1].margemSuperior, 5);
    ASSERT_EQ(lida.paginas[1].bandas.size(), 1);
    EXPECT_EQ(lida.paginas[1].bandas[0].nome, QStringLiteral("MasterData2"));
    EXPECT_EQ(lida.paginas[1].bandas[0].dataset, QStringLiteral("Filiais"));
    EXPECT_TRUE(lida.paginas[1].bandas[0].objetos[0].esticar);
    EXPECT_EQ(lida.paginas[0].bandas[5].visivel, QStringLiteral("COUNT() > 0"));
    EXPECT_EQ(lida.paginas[0].bandas[5].objetos.last().tipo, TipoObjeto::Subrelatorio);
    EXPECT_FALSE(lida.paginas[0].bandas[1].primeiraPagina);
    EXPECT_TRUE(lida.paginas[0].bandas[2].reimprimir);
    EXPECT_EQ(lida.datasets[1].sql, QStringLiteral("select NOME_FI from FILIAL order by COD_FI"));
    // The check keeps an empty title band from calling `last()` on an empty list. An empty band
    // fails the ASSERT that follows instead.
    const ObjetoRelatorio* figura = lida.paginas[0].bandas[0].objetos.isEmpty() ? nullptr : &lida.paginas[0].bandas[0].objetos.last();
    ASSERT_NE(figura, nullptr);
    EXPECT_EQ(figura->tipo, TipoObjeto::Imagem);
    // Decoding the stored bytes and reading one pixel shows that the file's red image, and not
    // only a file name, was saved.
    EXPECT_EQ(QImage::fromData(figura->imagem).pixel(3, 3), QColor(Qt::red).rgb());
}

TEST_F(ProjetoRelatorioTest, ReSortingFromThePreviewMarksTheDesignChangedAndShowsTheNewOrder)
{
    // The stored report with an ordering page of every control: mode "OP".
    DefinicaoRelatorio def = reports_test::definicaoMovimentos();
    // Two list boxes and two speed buttons with no `cbListaDB` combo give ordering mode "OP",
    // which is asserted inside the step.
    def.dialogos.append({QStringLiteral("dpOrdenacao"),
                         QStringLiteral("Ordem"),
                         {{QStringLiteral("ListBox"), QStringLiteral("listDisp"), {}},
                          {QStringLiteral("ListBox"), QStringLiteral("listSelec"), {}},
                          {QStringLiteral("SpeedButton"), QStringLiteral("sbUp"), {}},
                          {QStringLiteral("SpeedButton"), QStringLiteral("sbDown"), {}}}});
    db::Query q;
    q.setConnection(consulta.get());
    q.setSql(QStringLiteral("update REPORTS set ARQUIVO_RP = :A where CODIGO_RP = 904"));
    q.paramByName(QStringLiteral("A")).setValue(db::Value(def.salvar()));
    q.execSql();
    Sistema()->setUsuarioLogado(QStringLiteral("ZELVAR"));
    // The scripted ordering dialog returns dataset frxDBDataset1 and the order PROD_MV descending.
    runner().janelas.dialogoOrdenacao = [](TdmFastReport&) {
        return std::optional<std::pair<QString, QString>>({QStringLiteral("frxDBDataset1"), QStringLiteral("PROD_MV @DESC")});
    };
    projetar([&](TfrmProjetoRelatorio& d) {
        ASSERT_EQ(runner().ModoOrdenacao, QStringLiteral("OP"));
        // The report is prepared first so that the preview has pages to draw.
        runner().PrepararEGuardar();
        TfrmPreviewRelatorio preview(runner(), &d);
        preview.show();
        auto* v = preview.findChild<VisualizadorRelatorio*>();
        ASSERT_NE(v, nullptr);
        QApplication::processEvents();
        // The grab is taken before the click so that the redraw can be compared with it.
        const QImage antes = v->grab().toImage();
        EXPECT_FALSE(d.Modificado());
        // A click on the product object leads to the scripted ordering dialog, which sets the new
        // order.
        emit v->objetoClicado(QStringLiteral("mmProduto"));
        QApplication::processEvents();
        EXPECT_EQ(runner().Ordenacao, QStringLiteral("PROD_MV @DESC"));
        // With three rows only 1000 is "E", so the "S" group holds 1001 and 1002. Sorted by
        // product descending, 1002 comes first under "Tipo: S".
        EXPECT_TRUE(runner().preparado().textoPagina(0).contains(QStringLiteral("Tipo: S\n1002"))) << runner().preparado().textoPagina(0).toStdString();
        EXPECT_TRUE(d.Modificado()) << "the new order is a change to save";
        EXPECT_NE(v->grab().toImage(), antes) << "the preview shows the pages in the new order";
    });
    EXPECT_EQ(caixas.count(), 0);
}

} // namespace
