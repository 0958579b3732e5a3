/*
 * Tests TfrmParametrosFormulario, the panel that lists the PARAM rows of a window, shows each
 * value in a combo or a line edit, filters the panels by a search and saves. EstacaoFixture
 * supplies the database, the system object and the captured message boxes. SetUp registers the
 * panel and logs in a user, whose name appears in the audit rows. Tests open the panel from the
 * exit window's menu or directly by window name, then check the stored PARAM values, the
 * LOG_ALTERACOES rows written for changed values only, and the Erro boxes shown when reading or
 * writing fails.
 */
#include "app/EstacaoFixture.h"
#include "app/TfrmPrinc.h"
#include "framework/AuditoriaTestSupport.h"
#include "framework/TParamItem.h"
#include "framework/TParametro.h"
#include "framework/TfrmParametrosFormulario.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

namespace {

class ParametrosFormularioTest : public EstacaoFixture
{
protected:
    void SetUp() override
    {
        EstacaoFixture::SetUp();
        TfrmParametrosFormulario::Registrar();
        // The menu entry depends on this user: the test that blanks the user finds it hidden.
        Sistema()->setUsuarioLogado(QStringLiteral("ZELVAR"));
    }

    std::unique_ptr<TfrmLancEstProdCxUnit> saida()
    {
        // A shown exit window that the caller owns.
        auto j = std::make_unique<TfrmLancEstProdCxUnit>(nullptr, TfrmPrinc::kCaminhoSaida);
        j->show();
        return j;
    }

    // The panel for the exit window, shown without blocking.
    std::unique_ptr<TfrmParametrosFormulario> painel(QWidget* dono, const QString& janela)
    {
        // Shown with show rather than a modal run, so the test keeps control and drives the panel
        // directly.
        auto p = std::make_unique<TfrmParametrosFormulario>(dono, janela);
        p->show();
        return p;
    }

    static TParamItem* item(TfrmParametrosFormulario& p, const QString& nome)
    {
        // Panels are matched on their parameter's Nome, exactly. A missing one fails the test and
        // returns nullptr, which callers check before use.
        for (TParamItem* i : p.Itens())
            if (i->Parametro()->Nome == nome) return i;
        ADD_FAILURE() << "no panel " << nome.toStdString();
        return nullptr;
    }

    // The names of the visible panels, top to bottom as the user sees them.
    static QStringList visiveis(TfrmParametrosFormulario& p)
    {
        // Pending events are processed first, so visibility and layout changes from a search apply
        // before the y positions are read.
        QApplication::processEvents();
        QList<TParamItem*> itens;
        for (TParamItem* i : p.Itens())
            if (i->isVisibleTo(&p)) itens.append(i);
        // Sorting by y gives the order on screen, whatever the order of Itens().
        std::sort(itens.begin(), itens.end(), [](TParamItem* a, TParamItem* b) { return a->y() < b->y(); });
        QStringList nomes;
        for (TParamItem* i : itens)
            nomes.append(i->Parametro()->Nome);
        return nomes;
    }

    static void pesquisar(TfrmParametrosFormulario& p, int modo, const QString& texto)
    {
        // modo is an index into cbTipoPesq, and -1 selects no mode. The window is activated and
        // the field focused so the key clicks reach it, and Return runs the search.
        p.cbTipoPesq->setCurrentIndex(modo);
        p.activateWindow();
        p.edPesq->setFocus();
        p.edPesq->clear();
        QTest::keyClicks(p.edPesq, texto);
        QTest::keyClick(p.edPesq, Qt::Key_Return);
    }

    QString param(const QString& nome)
    {
        // Reads PARAM directly, not through the panel; the name goes into the literal as given.
        return valor(
                   QStringLiteral("select VALOR_PA from PARAM where GRUPO_PA = 'GAVINET' and PARAM_PA = '%1'")
                       .arg(nome))
            .asString();
    }

    // The audit rows as the helper formats them, read on the fixture's consulta connection.
    std::vector<std::string> auditoria() { return auditoria_teste::linhasLog(consulta.get()); }
};

// The exit window's three parameters in name order, as the panel shows them when no search hides
// any.
const QStringList kOrdemSaida{QStringLiteral("ALERTA_SONORO"), QStringLiteral("FILIAL_ESTOQUE"),
                              QStringLiteral("TIPO_MOVIMENTO")};

TEST_F(ParametrosFormularioTest, TheExitWindowsMenuOpensItsThreeParametersInNameOrder)
{
    // A lower-case s is stored first, so the test can check that the combo selects S and that
    // closing without saving keeps s.
    parametro(QStringLiteral("GAVINET"), QStringLiteral("ALERTA_SONORO"), QStringLiteral("s"));
    auto j = saida();
    ASSERT_FALSE(j->CriacaoFalhou());
    j->AtualizarMenu();
    QAction* entrada = j->pmMenu()->findChild<QAction*>(QStringLiteral("mmParametro"));
    ASSERT_TRUE(entrada);
    EXPECT_TRUE(entrada->isVisible());
    EXPECT_EQ(entrada->text(), QStringLiteral("Parâmetros da Tela"));

    bool aberto = false;
    QString titulo, nomeFormulario, caminho, alertaTexto, filial, tipo;
    QStringList ordem, opcoes, dica;
    // The menu opens the panel modally, so trigger() returns only after it closes. This timer runs
    // inside that modal loop, reads the panel and closes it with WQButton1.
    QTimer::singleShot(0, j.get(), [&] {
        auto* p = qobject_cast<TfrmParametrosFormulario*>(QApplication::activeModalWidget());
        if (!p) return;
        aberto = true;
        titulo = p->windowTitle();
        nomeFormulario = p->NomeFormulario();
        caminho = p->CaminhoTela();
        ordem = visiveis(*p);
        // The cbValor and edValor checks also fix the kind of editor: a combo for ALERTA_SONORO
        // and a line edit for the other two.
        if (TParamItem* a = item(*p, QStringLiteral("ALERTA_SONORO")); a && a->cbValor && !a->edValor) {
            for (int i = 0; i < a->cbValor->count(); ++i)
                opcoes.append(a->cbValor->itemText(i));
            alertaTexto = a->cbValor->currentText();
            dica.append(a->lbNome->toolTip());
        }
        if (TParamItem* f = item(*p, QStringLiteral("FILIAL_ESTOQUE")); f && f->edValor && !f->cbValor)
            filial = f->edValor->text();
        if (TParamItem* t = item(*p, QStringLiteral("TIPO_MOVIMENTO")); t && t->edValor && !t->cbValor)
            tipo = t->edValor->text();
        p->WQButton1->click();
    });
    // Returns only after the timer's callback has closed the panel.
    entrada->trigger();

    ASSERT_TRUE(aberto);
    EXPECT_EQ(titulo, QStringLiteral("Parametros do Fomulário"));
    EXPECT_EQ(nomeFormulario, QStringLiteral("FRMLANCESTPRODCXUNIT"));
    EXPECT_EQ(caminho, QStringLiteral("/Parametros"));
    EXPECT_EQ(ordem, kOrdemSaida);
    EXPECT_EQ(opcoes, (QStringList{QStringLiteral("S"), QStringLiteral("N")}));
    EXPECT_EQ(alertaTexto, QStringLiteral("S")) << "a lower-case s selects S";
    EXPECT_EQ(dica, QStringList{QStringLiteral("Grupo: GAVINET")});
    // The values already stored for these two: 1 and BP.
    EXPECT_EQ(filial, QStringLiteral("1"));
    EXPECT_EQ(tipo, QStringLiteral("BP"));
    // Closed with "Fechar": the panel is gone and nothing was stored.
    EXPECT_TRUE(j->findChildren<TfrmParametrosFormulario*>().isEmpty());
    EXPECT_EQ(param(QStringLiteral("ALERTA_SONORO")), QStringLiteral("s"));
    EXPECT_TRUE(auditoria().empty());
}

TEST_F(ParametrosFormularioTest, TheMenuEntryIsForTheSupportUserOnly)
{
    Sistema()->setUsuarioLogado(QString());
    auto j = saida();
    j->AtualizarMenu();
    // With no user logged in, the entry exists but is hidden.
    EXPECT_FALSE(j->pmMenu()->findChild<QAction*>(QStringLiteral("mmParametro"))->isVisible());
}

TEST_F(ParametrosFormularioTest, SavingWritesEveryValueAndAuditsOnlyTheChangedOnes)
{
    // Neither S nor N: the list shows nothing, and the value must survive an untouched save.
    parametro(QStringLiteral("GAVINET"), QStringLiteral("ALERTA_SONORO"), QStringLiteral("X"));
    auto j = saida();
    auto p = painel(j.get(), j->objectName());
    TParamItem* alerta = item(*p, QStringLiteral("ALERTA_SONORO"));
    TParamItem* tipo = item(*p, QStringLiteral("TIPO_MOVIMENTO"));
    ASSERT_TRUE(alerta && tipo);
    // X matches neither option, so nothing is selected and the index is -1.
    EXPECT_EQ(alerta->cbValor->currentIndex(), -1);

    // 120 characters, 60 of them non-ASCII, longer than the 100 kept in the audit row.
    const QString longo = QStringLiteral("M").repeated(60) + QStringLiteral("Ç").repeated(60);
    tipo->edValor->selectAll();
    // The selection makes the typed text replace BP.
    QTest::keyClicks(tipo->edValor, longo);
    // Hidden by a search, the edited value is still saved.
    pesquisar(*p, TParametro::tpNome, QStringLiteral("alerta"));
    ASSERT_EQ(visiveis(*p), QStringList{QStringLiteral("ALERTA_SONORO")});

    QTest::mouseClick(p->btnGravar, Qt::LeftButton);

    EXPECT_FALSE(p->isVisible());
    // X comes through unchanged, although the combo showed nothing, and the untouched
    // FILIAL_ESTOQUE is written back as 1.
    EXPECT_EQ(param(QStringLiteral("ALERTA_SONORO")), QStringLiteral("X"));
    EXPECT_EQ(param(QStringLiteral("FILIAL_ESTOQUE")), QStringLiteral("1"));
    EXPECT_EQ(param(QStringLiteral("TIPO_MOVIMENTO")), longo) << "the value goes whole to PARAM";
    // Only TIPO_MOVIMENTO changed, so there is one audit row: old value BP, new value cut to its
    // first 100 characters.
    const std::vector<std::string> esperado{
        (QStringLiteral("GAVINET ; PARAM ; TIPO_MOVIMENTO ; ZELVAR ; BP ; ") + longo.left(100))
            .toStdString()};
    EXPECT_EQ(auditoria(), esperado);
}

TEST_F(ParametrosFormularioTest, PickingAnOptionStoresItAndAuditsTheChange)
{
    auto j = saida();
    auto p = painel(j.get(), j->objectName());
    TParamItem* alerta = item(*p, QStringLiteral("ALERTA_SONORO"));
    ASSERT_TRUE(alerta);
    // Index 1 is N in the list S, N, so the stored S becomes N.
    alerta->cbValor->setCurrentIndex(1);
    p->btnGravarClick();
    EXPECT_EQ(param(QStringLiteral("ALERTA_SONORO")), QStringLiteral("N"));
    EXPECT_EQ(auditoria(), std::vector<std::string>{"GAVINET ; PARAM ; ALERTA_SONORO ; ZELVAR ; S ; N"});
}

TEST_F(ParametrosFormularioTest, AParameterWithoutARowIsReadEmptyAndInsertedOnSave)
{
    // Without its row the parameter is still listed, with an empty value. Saving inserts the row,
    // and the audit row's empty old value leaves two blanks between its separators.
    sql(QStringLiteral("delete from PARAM where GRUPO_PA = 'GAVINET' and PARAM_PA = 'FILIAL_ESTOQUE'"));
    auto p = painel(nullptr, QStringLiteral("frmLancEstProdCxUnitEnt"));
    TParamItem* filial = item(*p, QStringLiteral("FILIAL_ESTOQUE"));
    ASSERT_TRUE(filial);
    EXPECT_TRUE(filial->edValor->text().isEmpty());
    QTest::keyClicks(filial->edValor, QStringLiteral("7"));
    p->btnGravarClick();
    EXPECT_EQ(param(QStringLiteral("FILIAL_ESTOQUE")), QStringLiteral("7"));
    EXPECT_EQ(auditoria(), std::vector<std::string>{"GAVINET ; PARAM ; FILIAL_ESTOQUE ; ZELVAR ;  ; 7"});
}

// One search case: the mode index for cbTipoPesq, the typed text and the panels expected to stay
// visible, top to bottom.
struct CasoPesquisaTela
{
    int modo;
    const char* texto;
    QStringList visiveis;
};

class PesquisaNaTelaTest : public ParametrosFormularioTest,
                           public ::testing::WithParamInterface<CasoPesquisaTela>
{
};

TEST_P(PesquisaNaTelaTest, ShowsThePanelsWhoseTextHoldsTheSearch)
{
    auto p = painel(nullptr, QStringLiteral("frmLancEstProdCxUnit"));
    pesquisar(*p, GetParam().modo, QString::fromUtf8(GetParam().texto));
    EXPECT_EQ(visiveis(*p), GetParam().visiveis);
    // A search is active only for non-empty text.
    EXPECT_EQ(p->PesquisaAtiva(), *GetParam().texto != '\0');
    EXPECT_EQ(QApplication::focusWidget(), p->edPesq) << "Enter runs the search and stays in the field";
    EXPECT_EQ(p->edPesq->text(), QString::fromUtf8(GetParam().texto).toUpper())
        << "the search text is upper case";
}

// Mode 0 finds sonoro and ORODEFINE only in ALERTA_SONORO and finds nothing for SOM. For estoque,
// mode 1 keeps FILIAL_ESTOQUE while mode 2 also keeps TIPO_MOVIMENTO. Mode -1 shows nothing, and
// an empty text shows all three.
INSTANTIATE_TEST_SUITE_P(
    Tela, PesquisaNaTelaTest,
    ::testing::Values(CasoPesquisaTela{0, "sonoro", {QStringLiteral("ALERTA_SONORO")}},
                      CasoPesquisaTela{0, "ORODEFINE", {QStringLiteral("ALERTA_SONORO")}},
                      CasoPesquisaTela{0, "SOM", {}},
                      CasoPesquisaTela{1, "estoque", {QStringLiteral("FILIAL_ESTOQUE")}},
                      CasoPesquisaTela{
                          2, "estoque", {QStringLiteral("FILIAL_ESTOQUE"), QStringLiteral("TIPO_MOVIMENTO")}},
                      CasoPesquisaTela{-1, "A", {}}, CasoPesquisaTela{0, "", kOrdemSaida}));

TEST_F(ParametrosFormularioTest, SearchingTwiceDiscardsUnsavedEdits)
{
    auto p = painel(nullptr, QStringLiteral("frmLancEstProdCxUnit"));
    TParamItem* filial = item(*p, QStringLiteral("FILIAL_ESTOQUE"));
    ASSERT_TRUE(filial);
    filial->edValor->selectAll();
    QTest::keyClicks(filial->edValor, QStringLiteral("99"));

    pesquisar(*p, 0, QStringLiteral("FILIAL"));
    // The first search keeps the typed 99.
    EXPECT_EQ(item(*p, QStringLiteral("FILIAL_ESTOQUE"))->edValor->text(), QStringLiteral("99"));
    EXPECT_EQ(visiveis(*p), QStringList{QStringLiteral("FILIAL_ESTOQUE")});

    pesquisar(*p, 0, QString());
    EXPECT_FALSE(p->PesquisaAtiva());
    EXPECT_EQ(visiveis(*p), kOrdemSaida);
    // Clearing the search reloads the values from PARAM, so 99 is lost and the save writes 1 with
    // no audit row.
    EXPECT_EQ(item(*p, QStringLiteral("FILIAL_ESTOQUE"))->edValor->text(), QStringLiteral("1"));

    p->btnGravarClick();
    EXPECT_EQ(param(QStringLiteral("FILIAL_ESTOQUE")), QStringLiteral("1"));
    EXPECT_TRUE(auditoria().empty());
}

TEST_F(ParametrosFormularioTest, AWindowWithoutParametersOpensEmptyAndSavingJustCloses)
{
    // This window has no PARAM rows: the panel has no items, and saving closes it without changing
    // PARAM or showing a box.
    auto p = painel(nullptr, QStringLiteral("frmLogAtuAplic"));
    EXPECT_TRUE(p->Itens().isEmpty());
    const int linhas = valor(QStringLiteral("select count(*) from PARAM")).asInteger();
    QTest::mouseClick(p->btnGravar, Qt::LeftButton);
    EXPECT_FALSE(p->isVisible());
    EXPECT_EQ(valor(QStringLiteral("select count(*) from PARAM")).asInteger(), linhas);
    EXPECT_TRUE(caixas.shown().isEmpty());
}

TEST_F(ParametrosFormularioTest, DoubleClickingANameCopiesItsReference)
{
    auto p = painel(nullptr, QStringLiteral("frmLancEstProdCxUnit"));
    TParamItem* filial = item(*p, QStringLiteral("FILIAL_ESTOQUE"));
    ASSERT_TRUE(filial);
    QApplication::clipboard()->clear();
    // The double click copies the group, the name and the description to the clipboard and turns
    // the label blue.
    QTest::mouseDClick(filial->lbNome, Qt::LeftButton);
    EXPECT_EQ(
        QApplication::clipboard()->text(),
        QStringLiteral("Parâmetro Grupo: GAVINET Param: FILIAL_ESTOQUE que Define a Filial do Estoque do "
                       "Produto Acabado."));
    EXPECT_EQ(filial->lbNome->palette().color(QPalette::WindowText), QColor(0, 0, 255));
}

TEST_F(ParametrosFormularioTest, AFailingWriteStopsAtThatEntryAndKeepsTheWindowOpen)
{
    // The trigger raises the exception only on an update of FILIAL_ESTOQUE, so that write fails
    // after TIPO_MOVIMENTO's has already gone through.
    sql(QStringLiteral("create exception E_PARAM_TESTE 'gravacao recusada pelo teste'"));
    sql(QStringLiteral("create trigger PARAM_TESTE for PARAM before update as begin "
                       "if (new.PARAM_PA = 'FILIAL_ESTOQUE') then exception E_PARAM_TESTE; end"));
    auto p = painel(nullptr, QStringLiteral("frmLancEstProdCxUnit"));
    // Only line-edit panels get 2, so the combo of ALERTA_SONORO is left untouched.
    for (TParamItem* i : p->Itens())
        if (i->edValor) {
            i->edValor->selectAll();
            QTest::keyClicks(i->edValor, QStringLiteral("2"));
        }
    // Saving goes in creation order: TIPO_MOVIMENTO, then FILIAL_ESTOQUE fails.
    QTest::mouseClick(p->btnGravar, Qt::LeftButton);

    EXPECT_TRUE(p->isVisible());
    ASSERT_FALSE(caixas.shown().isEmpty());
    EXPECT_EQ(caixas.last().title, QStringLiteral("Erro"));
    EXPECT_TRUE(caixas.last().text.contains(QStringLiteral("gravacao recusada pelo teste")))
        << caixas.last().text.toStdString();
    // TIPO_MOVIMENTO, written first, keeps 2, while FILIAL_ESTOQUE keeps 1.
    EXPECT_EQ(param(QStringLiteral("TIPO_MOVIMENTO")), QStringLiteral("2"));
    EXPECT_EQ(param(QStringLiteral("FILIAL_ESTOQUE")), QStringLiteral("1"));
    // The refused change leaves no audit entry behind.
    EXPECT_EQ(auditoria(), std::vector<std::string>{"GAVINET ; PARAM ; TIPO_MOVIMENTO ; ZELVAR ; BP ; 2"});
}

TEST_F(ParametrosFormularioTest, AFailingReadOpensNoWindow)
{
    // A bare TfMdiChild given the exit window's name, so mmParametroClick reads that window's
    // parameters.
    TfMdiChild dono(nullptr, QStringLiteral("/Teste"));
    dono.setObjectName(QStringLiteral("frmLancEstProdCxUnit"));
    // With PARAM dropped, the read fails before any panel is built.
    sql(QStringLiteral("drop table PARAM"));
    dono.mmParametroClick();

    EXPECT_TRUE(dono.findChildren<TfrmParametrosFormulario*>().isEmpty());
    ASSERT_GE(caixas.count(), 2);
    // The first box is the fixed message about opening PARAM, with a carriage return between its
    // two sentences; the last is an Erro box carrying the database error.
    EXPECT_EQ(caixas.shown().at(0).text,
              QStringLiteral("Erro ao abrir a tabela PARAM\rVerifique a Conexão com o Banco de Dados."));
    EXPECT_EQ(caixas.last().title, QStringLiteral("Erro"));
    EXPECT_TRUE(caixas.last().text.contains(QStringLiteral("PARAM"))) << caixas.last().text.toStdString();
}

} // namespace
