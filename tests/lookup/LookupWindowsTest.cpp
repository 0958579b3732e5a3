// The lookup windows on the demo database: every search code, every registry entry
// opened from a combo edit, typed quotes and SQL fragments, the combo edit's keys.
#include "LookupTestFixture.h"

#include "lookup/ClassesJanela.h"
#include "lookup/CodigosPesquisa.h"
#include "lookup/ComboPesquisaSql.h"
#include "lookup/ModeloGradePesquisa.h"
#include "lookup/TGradePesquisa.h"
#include "lookup/TWQComboEditPesq.h"
#include "lookup/TWQDBComboEditPesq.h"
#include "lookup/TfrmFind.h"
#include "lookup/TfrmPesquisa.h"
#include "lookup/TfrmPesquisaNegocio.h"
#include "lookup/TfrmPesquisaPadrao.h"

#include "controls/TWQButton.h"
#include "db/ClientDataSet.h"
#include "framework/TWQConfigPesq.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// LookupWindowsTest adds two helpers to LookupTestFixture. Each test below builds its windows on
// the stack and closes them with done or reject, so no window outlives its case.
class LookupWindowsTest : public LookupTestFixture
{
protected:
    // Types the text into the edit and presses Enter, as the user does.
    static void digitarEPesquisar(QWidget* janela, QLineEdit* edit, const QString& texto)
    {
        // Focus goes to the edit first so the key events reach it as a user's would. The edit is
        // cleared because several tests reuse one edit for a series of searches, and each search
        // must see only the new text.
        edit->setFocus();
        edit->clear();
        Digitar(edit, texto);
        QTest::keyClick(edit, Qt::Key_Return);
        // The window argument is not read by the body; Q_UNUSED keeps the compiler quiet about it.
        Q_UNUSED(janela);
    }

    // Returns the named field's value in every record, in record order, as strings. An empty data
    // set gives an empty list.
    static QStringList coluna(db::ClientDataSet* ds, const QString& campo)
    {
        QStringList valores;
        for (int i = 0; i < ds->recordCount(); ++i)
            valores.append(ds->value(i, ds->fieldIndex(campo)).asString());
        return valores;
    }
};

// For every registered search code, PesquisarAoMostrar makes the window search as it shows. The
// caption must equal the code's registry caption, at least one demo row must appear, and the total
// edit must show that row count.
TEST_F(LookupWindowsTest, EverySearchCodeOpensAndListsDemoRows)
{
    for (int codigo : CodigosPesquisa::Codigos()) {
        TfrmFind f;
        f.edtCodPesquisa->setText(QString::number(codigo));
        f.PesquisarAoMostrar = true;
        Mostrar(&f);
        EXPECT_EQ(f.windowTitle(), CodigosPesquisa::Obter(codigo, {}).caption) << codigo;
        // On failure the message prints the last SQL the window ran, joined into one line.
        EXPECT_GT(f.cdsProcura->recordCount(), 0) << codigo << ": " << f.UltimoSQL().join(' ').toStdString();
        EXPECT_EQ(f.edtTotReg->text(), QString::number(f.cdsProcura->recordCount())) << codigo;
        // Each column's own search with an empty text runs too (only the order changes).
        for (int item = 0; item < f.cboProcura->count(); ++item) {
            // The combo item chooses the column that btnProcuraClick searches and orders by.
            // edtProcura is still empty, so every row qualifies.
            f.cboProcura->setCurrentIndex(item);
            f.btnProcuraClick();
            EXPECT_GT(f.cdsProcura->recordCount(), 0) << codigo << " item " << item;
        }
        // Closing with Rejected ends the window before f is destroyed at the end of the iteration.
        f.done(QDialog::Rejected);
    }
}

TEST_F(LookupWindowsTest, TypedSearchesFindTheRightRows)
{
    // In each case, codigo is the search code and item is the cboProcura index. texto is the typed
    // text, sub sets the substring check box, and linhas is the expected row count.
    struct Caso
    {
        int codigo;
        int item;
        const char* texto;
        bool sub;
        int linhas;
    };
    const Caso casos[] = {
        {11, 0, "são", false, 2},  // SÃO JOÃO DEL REI, SÃO PAULO (upper-cased accents)
        {11, 0, "oeste", true, 1}, // SANTA BÁRBARA D'OESTE
        {18, 0, "forma q", false, 1},
        {29, 1, "12", false, 1},
        {8, 0, "240", false, 3},   // grouped: three lots, each once
        {20, 1, "", false, 2},     // MARIA's branches 1 and 100
        {15, 0, "", false, 3},     // accounts of branches 1 and 100
        {13, 0, "MA", false, 1},   // users, from the access database
        {0, 5, "3", false, 1},
    };
    // Each case opens a new window, so the column choice and the check box never carry over from
    // the previous case.
    for (const Caso& c : casos) {
        TfrmFind f;
        f.edtCodPesquisa->setText(QString::number(c.codigo));
        Mostrar(&f);
        f.cboProcura->setCurrentIndex(c.item);
        f.cbProcura->setChecked(c.sub);
        // The literals are UTF-8 because some carry accents. Digitar sends those characters as
        // text, not as key codes.
        digitarEPesquisar(&f, f.edtProcura, QString::fromUtf8(c.texto));
        EXPECT_EQ(f.cdsProcura->recordCount(), c.linhas) << c.codigo << " " << c.texto << ": "
                                                         << f.UltimoSQL().join(' ').toStdString();
        f.done(QDialog::Rejected);
    }
}

// Quotes inside typed text must match as plain characters. Strings that would close a quoted
// literal, or act as LIKE wildcards, must find nothing. This is checked in the generic search, the
// general-table, field-list and business windows, and in the combo edit.
TEST_F(LookupWindowsTest, TypedQuotesAndSqlFragmentsFindOnlyWhatTheyContain)
{
    // Generic search window.
    TfrmFind f;
    f.edtCodPesquisa->setText(QStringLiteral("0"));
    Mostrar(&f);
    // With the substring box checked, "D'AVILA" is found inside "CALÇADOS D'AVILA LTDA". That
    // shows the quote is compared as a character.
    f.cbProcura->setChecked(true);
    digitarEPesquisar(&f, f.edtProcura, QStringLiteral("D'AVILA"));
    ASSERT_EQ(f.cdsProcura->recordCount(), 1);
    EXPECT_EQ(f.cdsProcura->fieldByName(QStringLiteral("NOME_CL")).asString(), QStringLiteral("CALÇADOS D'AVILA LTDA"));
    // Each string in ataque must return zero rows. If a quote ended the literal, or if % or _
    // acted as a wildcard, rows would come back.
    for (const char* ataque : {"x' or '1'='1", "' or 1=1 --", "%", "_"}) {
        digitarEPesquisar(&f, f.edtProcura, QString::fromUtf8(ataque));
        EXPECT_EQ(f.cdsProcura->recordCount(), 0) << ataque;
    }
    f.done(QDialog::Rejected);

    // General-table window, list 06.
    TfrmPesquisa p;
    // General list 06 holds three rows in the demo database. The accented, quoted search below
    // narrows it to code "03".
    p.edtCodTabela->setText(QStringLiteral("06"));
    Mostrar(&p);
    EXPECT_EQ(p.cdsPesq->recordCount(), 3);
    digitarEPesquisar(&p, p.edPesq, QStringLiteral("D'ÁGUA"));
    ASSERT_EQ(p.cdsPesq->recordCount(), 1);
    EXPECT_EQ(p.cdsPesq->fieldByName(QStringLiteral("COD_TA")).asString(), QStringLiteral("03"));
    digitarEPesquisar(&p, p.edPesq, QStringLiteral("x' or '1'='1"));
    EXPECT_EQ(p.cdsPesq->recordCount(), 0);
    p.reject();

    // Field-list window, with an equality column.
    TfrmPesquisaPadrao pp;
    // Pesquisa() returns a reference. Filling q therefore sets up pp itself, and this must happen
    // before Mostrar shows the window.
    PesquisaPadrao& q = pp.Pesquisa();
    q.Campos = {TCampoPesquisa{QStringLiteral("COD_CL"), QStringLiteral("Código"), true, true, 6, false, false},
                TCampoPesquisa{QStringLiteral("NOME_CL"), QStringLiteral("Nome"), false, false, 40, false, false}};
    q.LinhasSelect = QStringList{QStringLiteral("select COD_CL, NOME_CL")};
    q.LinhasFrom = QStringList{QStringLiteral("from CLIENTE")};
    q.LinhasOrdem = QStringList{QStringLiteral("order by NOME_CL")};
    Mostrar(&pp);
    // Index 1 searches NOME_CL by the typed name.
    pp.cbPesquisaPor->setCurrentIndex(1);
    digitarEPesquisar(&pp, pp.edPesquisa, QStringLiteral("D'AVILA"));
    EXPECT_EQ(pp.cdsPesquisa->recordCount(), 1);
    digitarEPesquisar(&pp, pp.edPesquisa, QStringLiteral("x' or '1'='1"));
    EXPECT_EQ(pp.cdsPesquisa->recordCount(), 0);
    // Index 0 is COD_CL. The expected where line shows the column cast to text and the whole typed
    // string kept as one quoted literal, so "1 or 1=1" matches no code.
    pp.cbPesquisaPor->setCurrentIndex(0);
    digitarEPesquisar(&pp, pp.edPesquisa, QStringLiteral("1 or 1=1"));
    EXPECT_EQ(pp.cdsPesquisa->recordCount(), 0);
    // value(2) is the third SQL line, the where clause. It gives an empty string if the SQL has
    // fewer lines.
    EXPECT_EQ(pp.UltimoSQL().value(2), QStringLiteral("where CAST(COD_CL AS VARCHAR(8191)) = '1 or 1=1'"));
    // Plain digits still find the one client whose code is 2.
    digitarEPesquisar(&pp, pp.edPesquisa, QStringLiteral("2"));
    EXPECT_EQ(pp.cdsPesquisa->recordCount(), 1);
    pp.reject();

    // A business lookup window, opened by its registered class name.
    std::unique_ptr<QDialog> janelaCliente(ClassesJanela::Criar(QStringLiteral("TfrmFindCliente"), nullptr));
    auto* clientes = qobject_cast<TfrmPesquisaNegocio*>(janelaCliente.get());
    // The test stops here if the registered name did not give a TfrmPesquisaNegocio.
    ASSERT_NE(clientes, nullptr);
    Mostrar(clientes);
    EXPECT_EQ(clientes->cdsConsulta->recordCount(), 5);
    // The lower-case "d'avila" finds the client, so this window's search ignores case.
    digitarEPesquisar(clientes, clientes->edPesquisa, QStringLiteral("d'avila"));
    EXPECT_EQ(clientes->cdsConsulta->recordCount(), 1);
    digitarEPesquisar(clientes, clientes->edPesquisa, QStringLiteral("x' or '1'='1"));
    EXPECT_EQ(clientes->cdsConsulta->recordCount(), 0);
    clientes->reject();

    // Combo edit: description and validation of a hostile code.
    QWidget janela;
    auto* desc = new QLineEdit(&janela);
    auto* outro = new QLineEdit(&janela);
    auto* ce = new TWQComboEditPesq(&janela);
    // tpTabelas with ltMarca points the combo at general list 70, as ComboEditByKeys checks
    // through CodigoTabela.
    ce->setTabelas(tpTabelas);
    ce->setTabelasGerais(ltMarca);
    ce->setSqlConnection(Sistema()->connPrincipal());
    ce->setDescricao_Ativar(true);
    ce->setDescricao_ValidarCodigo(true);
    ce->setDescricao_Tabela(QStringLiteral("TABELA"));
    ce->setDescricao_CampoPesquisa(QStringLiteral("COD_TA"));
    ce->setDescricao_CampoRetorno(QStringLiteral("DESC_TA"));
    ce->setDescricao_Edit(desc);
    Mostrar(&janela);
    ce->setFocus();
    // The typed text matches no code, so the description edit stays empty.
    Digitar(ce, QStringLiteral("x' or '1'='1"));
    EXPECT_EQ(desc->text(), QString());
    // Leaving the combo makes it validate the code. The rejection shows up as the last box
    // recorded in m_boxes.
    outro->setFocus();
    EXPECT_EQ(m_boxes.last().text, ComboPesquisaSql::kMensagemCodigoInvalido);
    // CodigosSQL wraps the code in quotes and doubles each quote inside it. For example, x' or
    // '1'='1 becomes 'x'' or ''1''=''1'.
    EXPECT_EQ(ce->CodigosSQL(), QStringLiteral("'x'' or ''1''=''1'"));
}

// Drives the combo edit by keys: a valid code fills the description as it is typed, and an unknown
// code is refused on leaving. F4 and Alt+Down open the general-table search.
TEST_F(LookupWindowsTest, ComboEditByKeys)
{
    QWidget janela;
    auto* desc = new QLineEdit(&janela);
    auto* outro = new QLineEdit(&janela);
    auto* ce = new TWQComboEditPesq(&janela);
    ce->setObjectName(QStringLiteral("ceMarca"));
    ce->setTabelas(tpTabelas);
    ce->setTabelasGerais(ltMarca);
    EXPECT_EQ(ce->CodigoTabela(), QStringLiteral("70"));
    ce->setConfigPesquisa(m_dm->wqConfigPesquisa());
    // The system services bind the control to the main connection with its window.
    Sistema()->AtribuirConexao(&janela);
    EXPECT_EQ(ce->SqlConnection(), Sistema()->connPrincipal());
    ce->setDescricao_Ativar(true);
    ce->setDescricao_ValidarCodigo(true);
    ce->setDescricao_Tabela(QStringLiteral("TABELA"));
    ce->setDescricao_CampoPesquisa(QStringLiteral("COD_TA"));
    ce->setDescricao_CampoRetorno(QStringLiteral("DESC_TA"));
    ce->setDescricao_Edit(desc);
    Mostrar(&janela);

    ce->setFocus();
    // The description is filled as the keys arrive, before focus leaves the combo.
    Digitar(ce, QStringLiteral("02"));
    EXPECT_EQ(desc->text(), QStringLiteral("CALÇADOS AURORA"));
    outro->setFocus();
    // Leaving with a valid code raises no message box.
    EXPECT_EQ(m_boxes.count(), 0);

    // An unknown code: refused when leaving, focus back, text kept.
    ce->setFocus();
    // Two backspaces empty the edit, and the description is cleared with it.
    QTest::keyClick(ce, Qt::Key_Backspace);
    QTest::keyClick(ce, Qt::Key_Backspace);
    EXPECT_EQ(desc->text(), QString());
    Digitar(ce, QStringLiteral("99"));
    outro->setFocus();
    // Exactly one box was recorded, the error for "99".
    ASSERT_EQ(m_boxes.count(), 1);
    EXPECT_EQ(m_boxes.last().kind, MessageBoxes::Kind::Error);
    EXPECT_EQ(m_boxes.last().text,
              QStringLiteral("Código Inválido! Verifique se o código digitado está correto e tente novamente."));
    // Focus returns to the combo and the typed text is kept, so the user can correct it in place.
    EXPECT_TRUE(ce->hasFocus());
    EXPECT_EQ(ce->text(), QStringLiteral("99"));

    // F4 opens the general-table search on list 70; the third row is chosen by OK.
    ce->clear();
    // The handler must be armed before the key press. F4 enters the dialog's exec(), and only the
    // timer callback can act from inside it.
    NoProximoModal([](QDialog* d) {
        auto* p = qobject_cast<TfrmPesquisa*>(d);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->edtCodTabela->text(), QStringLiteral("70"));
        EXPECT_EQ(p->cdsPesq->recordCount(), 5);
        // irParaLinha(2) moves to the third row, since rows count from zero.
        p->dbgPesq->irParaLinha(2);
        QTest::mouseClick(p->btOk, Qt::LeftButton);
    });
    QTest::keyClick(ce, Qt::Key_F4);
    EXPECT_EQ(ce->text(), QStringLiteral("04")); // ordered by description: AURORA, PASSO, PE DE VENTO...
    EXPECT_EQ(desc->text(), QStringLiteral("PÉ DE VENTO"));
    // After OK the search form is hidden but still held by the combo, reachable through
    // FormPesquisa.
    EXPECT_FALSE(ce->FormPesquisa()->isVisible());
    // The grid has its own double-click handler back.
    EXPECT_TRUE(qobject_cast<TfrmPesquisa*>(ce->FormPesquisa())->dbgPesq->OnDblClick() != nullptr);

    // Closed without OK: the text stays.
    NoProximoModal([](QDialog* d) { d->reject(); });
    // Alt+Down opens the same search that F4 does.
    QTest::keyClick(ce, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(ce->text(), QStringLiteral("04"));
}

// A cities combo with several codes allowed. Double-clicks add rows while the search stays open,
// and a row picked twice is added once.
TEST_F(LookupWindowsTest, MultiCodeComboPicksRowsByDoubleClick)
{
    QWidget janela;
    auto* ce = new TWQComboEditPesq(&janela);
    ce->setTabelas(tpCidades); // no registry set: the global data module's is used
    // City codes are names, so numbers-only input is switched off.
    ce->setPermitirApenasNumeros(false);
    Mostrar(&janela);
    NoProximoModal([](QDialog* d) {
        auto* f = qobject_cast<TfrmFind*>(d);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Pesquisa por Cidades"));
        // The search is run first so the grid has rows to click.
        f->btnProcuraClick();
        // The helper moves to the row, then double-clicks the centre of its first cell on the
        // viewport, which is where the grid takes mouse events.
        auto duplo = [f](int linha) {
            f->dbgProcura->irParaLinha(linha);
            const QRect r = f->dbgProcura->visualRect(f->dbgProcura->model()->index(linha, 0));
            QTest::mouseDClick(f->dbgProcura->viewport(), Qt::LeftButton, {}, r.center());
        };
        // Rows 0, 1, then 0 again; the repeat checks that a code already picked is not added
        // twice.
        duplo(0);
        duplo(1);
        duplo(0);
        EXPECT_TRUE(f->isVisible()); // several rows can be picked
        f->done(QDialog::Rejected);
    });
    // Triggering the combo's button opens the search. The lambda runs inside that dialog's exec.
    ce->botao()->trigger();
    // BELO HORIZONTE, FRANCA, in name order; the repeat is not added.
    EXPECT_EQ(ce->text(), QStringLiteral("BELO HORIZONTE,FRANCA"));
    // CodigosSQL quotes each code and joins them with a comma and a space, while text() joins them
    // with a bare comma.
    EXPECT_EQ(ce->CodigosSQL(), QStringLiteral("'BELO HORIZONTE', 'FRANCA'"));
}

// Every registry entry is opened from a combo edit with F4. The last grid row is chosen and OK is
// clicked, and the combo text must equal that row's key field.
TEST_F(LookupWindowsTest, EveryRegisteredLookupOpensFromAComboEditAndReturnsAChosenRow)
{
    const QList<TFormPesquisa>& entradas = m_dm->wqConfigPesquisa()->Entradas();
    // The registry must hold kQuantidadeTabelasPesquisa entries; the registry test below expects
    // 59.
    ASSERT_EQ(entradas.size(), kQuantidadeTabelasPesquisa);
    for (const TFormPesquisa& e : entradas) {
        // Any failure inside the loop is labelled with the kind's name.
        SCOPED_TRACE(NomeTabelaPesquisa(e.Tabela).toStdString());
        QWidget janela;
        auto* ce = new TWQComboEditPesq(&janela);
        ce->setTabelas(e.Tabela);
        ce->setConfigPesquisa(m_dm->wqConfigPesquisa());
        ce->setPermitirApenasUmCodigo(true);
        // Two kinds are given extra input: general list ltMarca for tpTabelas and product 1001 for
        // tpPadronizacao.
        if (e.Tabela == tpTabelas) ce->setTabelasGerais(ltMarca);
        if (e.Tabela == tpPadronizacao) ce->setCodigoProdutos(QStringLiteral("1001"));
        Mostrar(&janela);
        bool aberta = false;
        // Capturing by reference is fine here, because the F4 key click below does not return
        // until the dialog closes.
        NoProximoModal([&](QDialog* d) {
            aberta = true;
            // Only TfrmFind gets an explicit search here. The other windows must already hold rows
            // when they show.
            if (auto* f = qobject_cast<TfrmFind*>(d)) f->btnProcuraClick();
            auto* grade = d->findChild<TGradePesquisa*>(e.NomeGrid);
            ASSERT_NE(grade, nullptr);
            ASSERT_NE(grade->dataSet(), nullptr);
            EXPECT_GT(grade->dataSet()->recordCount(), 0);
            // The last row, recordCount - 1, is chosen, so a wrong current-row handling would not
            // pass by luck on row 0.
            grade->irParaLinha(grade->dataSet()->recordCount() - 1);
            // OK is named btnOk in some windows and btOk in others. The first one found is clicked
            // and the lambda returns.
            for (const char* ok : {"btnOk", "btOk"})
                if (auto* b = d->findChild<TWQButton*>(QString::fromLatin1(ok))) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    return;
                }
            // This is reached only when neither name exists. reject still closes the dialog, so
            // F4's exec returns.
            ADD_FAILURE() << "no OK button";
            d->reject();
        });
        QTest::keyClick(ce, Qt::Key_F4);
        ASSERT_TRUE(aberta);
        ASSERT_NE(ce->DataSetPesquisa(), nullptr);
        // The expected code is the key field at the lookup data set's current record, trimmed
        // before it is compared with the combo text.
        const QString esperado = ce->DataSetPesquisa()->fieldByName(e.CampoChave).asString().trimmed();
        EXPECT_FALSE(esperado.isEmpty());
        EXPECT_EQ(ce->text(), esperado);
    }
}

// With product 1001 preset, each business lookup must open with its restricted row count. The
// count is read and the window rejected.
TEST_F(LookupWindowsTest, PresetEditsRestrictTheBusinessLookups)
{
    struct Caso
    {
        TWQTabelaPesquisa tabela;
        int linhas;
    };
    for (const Caso& c : {Caso{tpRepresentante, 2}, Caso{tpPreposto, 1}, Caso{tpGerente, 1},
                          Caso{tpRepresPrepGerente, 4}, Caso{tpFornecedor, 2}, Caso{tpTransportadora, 2},
                          Caso{tpFornecTransp, 4}, Caso{tpTabelaPreco, 3}, Caso{tpPadronizacao, 2}}) {
        SCOPED_TRACE(NomeTabelaPesquisa(c.tabela).toStdString());
        // ce is never shown; AbrirPesquisa opens the search on its own.
        TWQComboEditPesq ce;
        ce.setTabelas(c.tabela);
        ce.setConfigPesquisa(m_dm->wqConfigPesquisa());
        ce.setCodigoProdutos(QStringLiteral("1001"));
        // It starts at -1, so if no dialog opened the check below fails instead of passing.
        int linhas = -1;
        NoProximoModal([&](QDialog* d) {
            auto* j = qobject_cast<TfrmPesquisaNegocio*>(d);
            ASSERT_NE(j, nullptr);
            linhas = j->cdsConsulta->recordCount();
            d->reject();
        });
        // This blocks in the dialog's exec until the lambda rejects it.
        ce.AbrirPesquisa();
        EXPECT_EQ(linhas, c.linhas);
    }
}

// TfrmFind's results and keys: typed filtering on an integer column and Enter in the grid. It also
// covers the values read back on accept with and without rows, the refresh button per code, and
// the numeric-input message.
TEST_F(LookupWindowsTest, FindResultsAndKeys)
{
    TfrmFind f;
    f.edtCodPesquisa->setText(QStringLiteral("29"));
    Mostrar(&f);
    // Code 29's configuration keeps the refresh button hidden.
    EXPECT_FALSE(f.btAtualizar->isVisible());
    f.cboProcura->setCurrentIndex(1); // Id, an integer column: letters are refused
    f.edtProcura->setFocus();
    // Column 1 holds integers, so the letter is dropped key by key: "1a2" leaves "12".
    Digitar(f.edtProcura, QStringLiteral("1a2"));
    EXPECT_EQ(f.edtProcura->text(), QStringLiteral("12"));
    QTest::keyClick(f.edtProcura, Qt::Key_Return);
    // On an integer column the number goes into the SQL unquoted, and the order follows the chosen
    // column.
    EXPECT_EQ(f.UltimoSQL(), (QStringList{QStringLiteral("SELECT M.ID_MT, M.NOME_MT"), QStringLiteral("FROM MOTORISTA M"),
                                          QStringLiteral("WHERE ID_MT = 12"), QStringLiteral("ORDER BY ID_MT")}));
    ASSERT_EQ(f.cdsProcura->recordCount(), 1);
    // A search that finds rows moves focus to the grid, so Enter there accepts the dialog.
    EXPECT_TRUE(f.dbgProcura->hasFocus());
    QTest::keyClick(f.dbgProcura, Qt::Key_Return); // Enter in the grid closes with OK
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // Accepting copies the first column to CodigoSelecionado, its integer to CodigoNumerico, and
    // the second column to DescricaoSelecionada.
    EXPECT_EQ(f.CodigoSelecionado, QStringLiteral("12"));
    EXPECT_EQ(f.CodigoNumerico, 12);
    EXPECT_EQ(f.DescricaoSelecionada, QStringLiteral("PEDRO SOUZA"));

    // No rows: total 0 and OK leaves the results alone.
    TfrmFind vazio;
    vazio.edtCodPesquisa->setText(QStringLiteral("11"));
    Mostrar(&vazio);
    // No city matches "zzz".
    digitarEPesquisar(&vazio, vazio.edtProcura, QStringLiteral("zzz"));
    EXPECT_EQ(vazio.edtTotReg->text(), QStringLiteral("0"));
    vazio.done(QDialog::Accepted);
    EXPECT_EQ(vazio.CodigoSelecionado, QString());
    EXPECT_EQ(vazio.CodigoNumerico, 0);

    // A text first column: CodigoNumerico -1; incremental positioning ignores case.
    TfrmFind cidades;
    cidades.edtCodPesquisa->setText(QStringLiteral("11"));
    cidades.PesquisarAoMostrar = true;
    Mostrar(&cidades);
    cidades.edtProcura->setFocus();
    // Typing without Enter moves the cursor to the first row that starts with the text. The
    // lower-case "nova" reaches NOVA SERRANA.
    Digitar(cidades.edtProcura, QStringLiteral("nova"));
    EXPECT_EQ(cidades.cdsProcura->fieldByName(QStringLiteral("NOME_CI")).asString(), QStringLiteral("NOVA SERRANA"));
    cidades.done(QDialog::Accepted);
    EXPECT_EQ(cidades.CodigoSelecionado, QStringLiteral("NOVA SERRANA"));
    // CodigoNumerico is -1 because the first column, the city name, is not a number.
    EXPECT_EQ(cidades.CodigoNumerico, -1);
    EXPECT_EQ(cidades.DescricaoSelecionada, QStringLiteral("MG"));

    // Supplier configurations show the refresh button; carriers do not.
    TfrmFind forn;
    forn.edtCodPesquisa->setText(QStringLiteral("3"));
    Mostrar(&forn);
    EXPECT_TRUE(forn.btAtualizar->isVisible());
    forn.done(QDialog::Rejected);
    TfrmFind transp;
    transp.edtCodPesquisa->setText(QStringLiteral("4"));
    Mostrar(&transp);
    EXPECT_FALSE(transp.btAtualizar->isVisible());
    transp.done(QDialog::Rejected);

    // A non-numeric text on an integer column: the numeric message, unfiltered rows.
    TfrmFind cli;
    cli.edtCodPesquisa->setText(QStringLiteral("0"));
    Mostrar(&cli);
    // Column 5 of code 0 is an integer column. setText puts the letters in directly, which typing
    // would have refused.
    cli.cboProcura->setCurrentIndex(5);
    cli.edtProcura->setText(QStringLiteral("abc"));
    cli.btnProcuraClick();
    EXPECT_EQ(m_boxes.last().text, QStringLiteral("Você deve fornecer valores numéricos."));
    // After the message, the search leaves all five demo clients listed, unfiltered.
    EXPECT_EQ(cli.cdsProcura->recordCount(), 5);
    cli.done(QDialog::Rejected);
}

// A reference data set passes displayLabel and displayWidth to the search field with the same
// name. The grid header still keeps its own title.
TEST_F(LookupWindowsTest, ReferenceDataSetLendsItsPresentationButNotTheTitles)
{
    db::ClientDataSet ref;
    db::FieldDef uf;
    uf.name = QStringLiteral("UF_CI");
    uf.type = db::FieldType::String;
    uf.displayLabel = QStringLiteral("Estado");
    uf.displayWidth = 4;
    // The reference has the field definition and no rows; only the definition is read.
    ref.setData({uf}, {});
    TfrmFind f;
    f.edtCodPesquisa->setText(QStringLiteral("11"));
    // References are set before Mostrar, so the search that runs on show can apply them.
    f.DefinirReferencias({&ref});
    f.PesquisarAoMostrar = true;
    Mostrar(&f);
    const int i = f.cdsProcura->fieldIndex(QStringLiteral("UF_CI"));
    ASSERT_GE(i, 0);
    EXPECT_EQ(f.cdsProcura->fieldDefs()[i].displayLabel, QStringLiteral("Estado"));
    EXPECT_EQ(f.cdsProcura->fieldDefs()[i].displayWidth, 4);
    // Column 1's header stays "UF" even though the field's displayLabel became "Estado".
    EXPECT_EQ(f.dbgProcura->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("UF"));
    EXPECT_EQ(f.dbgProcura->model()->data(f.dbgProcura->model()->index(0, 1)).toString(), QStringLiteral("MG"));
    f.done(QDialog::Rejected);
}

// The general-table window on list 70: the header titles, arrow keys typed in the edit moving the
// grid row, and F1 acting as OK.
TEST_F(LookupWindowsTest, KeysOfTheGeneralTableSearch)
{
    TfrmPesquisa p;
    p.edtCodTabela->setText(QStringLiteral("70"));
    Mostrar(&p);
    ASSERT_EQ(p.cdsPesq->recordCount(), 5);
    EXPECT_EQ(p.dbgPesq->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));
    EXPECT_EQ(p.dbgPesq->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
    p.edPesq->setFocus();
    // recNo counts from 1. Down, Down, Up goes 1 to 2 to 3 and back to 2.
    QTest::keyClick(p.edPesq, Qt::Key_Down);
    QTest::keyClick(p.edPesq, Qt::Key_Down);
    QTest::keyClick(p.edPesq, Qt::Key_Up);
    EXPECT_EQ(p.cdsPesq->recNo(), 2);
    QTest::keyClick(p.edPesq, Qt::Key_F1); // F1 presses OK
    EXPECT_EQ(p.result(), QDialog::Accepted);
    // In description order the second row is PASSO FIRME, code "01".
    EXPECT_EQ(p.cdsPesq->fieldByName(QStringLiteral("COD_TA")).asString(), QStringLiteral("01")); // PASSO FIRME
}

// With MultiplaSelecao on, the save button reads "Adicionar". Each click adds the current row's
// code and the window stays open.
TEST_F(LookupWindowsTest, FieldListSearchMultipleSelection)
{
    TfrmPesquisaPadrao pp;
    pp.TituloJanela = QStringLiteral("Representantes");
    pp.MultiplaSelecao = true;
    PesquisaPadrao& q = pp.Pesquisa();
    q.Campos = {TCampoPesquisa{QStringLiteral("COD_RE"), QStringLiteral("Código"), true, true, 6, false, false},
                TCampoPesquisa{QStringLiteral("NOME_RE"), QStringLiteral("Nome"), false, false, 40, false, false}};
    q.LinhasSelect = QStringList{QStringLiteral("select COD_RE, NOME_RE")};
    q.LinhasFrom = QStringList{QStringLiteral("from REPRESENTANTE")};
    q.LinhasOrdem = QStringList{QStringLiteral("order by COD_RE")};
    Mostrar(&pp);
    EXPECT_EQ(pp.windowTitle(), QStringLiteral("Representantes"));
    EXPECT_EQ(pp.btGravar->text(), QStringLiteral("Adicionar"));
    pp.btnPesquisarClick();
    // irParaLinha(2) is the third row, code 3 under order by COD_RE; 4 - 1 reaches code 4.
    pp.DBGrid1->irParaLinha(2);
    pp.btGravar->click();
    pp.DBGrid1->irParaLinha(4 - 1);
    pp.btGravar->click();
    // The collected codes are joined with a comma and a space, and the label repeats them.
    EXPECT_EQ(pp.CodigosSelecionados, QStringLiteral("3, 4"));
    EXPECT_EQ(pp.lbCodSel->text(), QStringLiteral("Campo Selecionados: 3, 4"));
    EXPECT_TRUE(pp.isVisible());
    EXPECT_EQ(pp.DBGrid1->modelo()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
}

TEST_F(LookupWindowsTest, DataAwareComboWritesItsField)
{
    db::ClientDataSet cds;
    db::FieldDef f;
    f.name = QStringLiteral("MARCA");
    f.type = db::FieldType::String;
    f.size = 3;
    // One record, MARCA "01", in a string field of size 3.
    cds.setData({f}, {{db::Value(QStringLiteral("01"))}});
    QWidget janela;
    auto* desc = new QLineEdit(&janela);
    auto* ce = new TWQDBComboEditPesq(&janela);
    // The data-aware combo allows a single code by default.
    EXPECT_TRUE(ce->PermitirApenasUmCodigo());
    // setCodigoTabela maps "70" to ltMarca and an empty code to ltNenhumaTabela, as
    // NomeTabelasGerais reports.
    ce->setCodigoTabela(QStringLiteral("70"));
    EXPECT_EQ(ce->NomeTabelasGerais(), QStringLiteral("ltMarca"));
    ce->setCodigoTabela(QString());
    EXPECT_EQ(ce->NomeTabelasGerais(), QStringLiteral("ltNenhumaTabela"));
    // The list is set again through this class's own enum after the empty code cleared it.
    ce->setTabelasGerais(uWQDBComboEditPesq::ltMarca);
    ce->setSqlConnection(Sistema()->connPrincipal());
    ce->setDescricao_Ativar(true);
    ce->setDescricao_Tabela(QStringLiteral("TABELA"));
    ce->setDescricao_CampoPesquisa(QStringLiteral("COD_TA"));
    ce->setDescricao_CampoRetorno(QStringLiteral("DESC_TA"));
    ce->setDescricao_Edit(desc);
    // Once DataSet and DataField are bound, the shown combo displays the field's "01" and looks up
    // its description.
    ce->setDataSet(&cds);
    ce->setDataField(QStringLiteral("MARCA"));
    Mostrar(&janela);
    EXPECT_EQ(ce->text(), QStringLiteral("01"));
    EXPECT_EQ(desc->text(), QStringLiteral("PASSO FIRME"));
    // The data set is put in edit mode so that codes typed in the combo are written to MARCA.
    cds.edit();
    ce->setFocus();
    // Selecting all makes "03" replace "01" instead of being added to it.
    ce->selectAll();
    Digitar(ce, QStringLiteral("03"));
    EXPECT_EQ(cds.fieldByName(QStringLiteral("MARCA")).asString(), QStringLiteral("03"));
    EXPECT_EQ(desc->text(), QStringLiteral("TERRA BRASIL"));
    // Both description targets set: the set-up box.
    QLineEdit dbEdit;
    // With both description targets set, the next text change raises the setup message instead of
    // filling them.
    ce->setDescricao_DBEdit(&dbEdit);
    ce->setText(QStringLiteral("05"));
    EXPECT_EQ(m_boxes.last().text,
              QStringLiteral("Não é possível preencher a Descricao_Edit e Descricao_DBEdit no mesmo Componente!"));
}

} // namespace
