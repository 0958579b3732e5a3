// The lookups as a keyboard user lives in them: when a typed code is checked, Enter and
// the keypad's Enter in every search window, the refresh button, the list enumerations of
// the two combo edits, the data-aware combo's field and the reference datasets.
#include "LookupTestFixture.h"

#include "lookup/ClassesJanela.h"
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
#include "db/Query.h"
#include "framework/TWQConfigPesq.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

namespace {

// Each control takes its own enumeration of general-table lists, and only that one.
template <class Controle, class Lista>
concept AceitaLista = requires(Controle& c, Lista l) { c.setTabelasGerais(l); };
static_assert(AceitaLista<TWQComboEditPesq, TWQListaTabelas>);
static_assert(AceitaLista<TWQDBComboEditPesq, uWQDBComboEditPesq::TWQListaTabelas>);
static_assert(!AceitaLista<TWQComboEditPesq, uWQDBComboEditPesq::TWQListaTabelas>);
static_assert(!AceitaLista<TWQDBComboEditPesq, TWQListaTabelas>);
static_assert(!AceitaLista<TWQComboEditPesq, int>);
static_assert(!AceitaLista<TWQDBComboEditPesq, int>);

// A window that closes its child with Ctrl+F4, as the suite's child windows do.
class JanelaComCtrlF4 : public QWidget
{
public:
    int ctrlF4 = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::ControlModifier) {
            ++ctrlF4;
            return;
        }
        QWidget::keyPressEvent(event);
    }
};

class LookupTecladoTest : public LookupTestFixture
{
protected:
    // A brand field that shows the description and checks the code, beside another field.
    TWQComboEditPesq* campoMarca(QWidget* janela, QLineEdit* desc)
    {
        auto* ce = new TWQComboEditPesq(janela);
        ce->setObjectName(QStringLiteral("ceMarca"));
        ce->setTabelas(tpTabelas);
        ce->setTabelasGerais(ltMarca);
        ce->setConfigPesquisa(m_dm->wqConfigPesquisa());
        ce->setSqlConnection(Sistema()->connPrincipal());
        ce->setDescricao_Ativar(true);
        ce->setDescricao_ValidarCodigo(true);
        ce->setDescricao_Tabela(QStringLiteral("TABELA"));
        ce->setDescricao_CampoPesquisa(QStringLiteral("COD_TA"));
        ce->setDescricao_CampoRetorno(QStringLiteral("DESC_TA"));
        ce->setDescricao_Edit(desc);
        return ce;
    }

    static void keypadEnter(QWidget* w) { QTest::keyClick(w, Qt::Key_Enter, Qt::KeypadModifier); }
};

TEST_F(LookupTecladoTest, PartialCodeIsLookedUpNotRefusedAndCheckedOnlyWhenLeavingForAnotherField)
{
    QWidget janela;
    auto* desc = new QLineEdit(&janela);
    auto* ce = campoMarca(&janela, desc);
    auto* outro = new QLineEdit(&janela);
    QWidget::setTabOrder(ce, outro);
    Mostrar(&janela);
    ce->setFocus();
    Digitar(ce, QStringLiteral("0")); // on the way to 01..05

    // F4, Alt+Down and the button open the search; the partial code is not refused.
    const std::function<void()> abrir[] = {
        [ce] { QTest::keyClick(ce, Qt::Key_F4); },
        [ce] { QTest::keyClick(ce, Qt::Key_Down, Qt::AltModifier); },
        [ce] { ce->botao()->trigger(); },
    };
    for (const auto& a : abrir) {
        bool aberta = false;
        NoProximoModal([&](QDialog* d) {
            aberta = true;
            EXPECT_EQ(m_boxes.count(), 0);
            QTest::keyClick(d, Qt::Key_Escape);
        });
        a();
        EXPECT_TRUE(aberta);
        EXPECT_EQ(m_boxes.count(), 0);
        EXPECT_EQ(ce->text(), QStringLiteral("0"));
        Mostrar(&janela);
        ce->setFocus();
    }

    // A popup menu and another window take the focus for a while: no check either.
    QMenu menu(&janela);
    menu.addAction(QStringLiteral("Copiar"));
    menu.popup(janela.mapToGlobal(QPoint(5, 5)));
    (void)QTest::qWaitForWindowExposed(&menu);
    menu.close();
    QWidget outraJanela;
    Mostrar(&outraJanela);
    outraJanela.close();
    Mostrar(&janela);
    EXPECT_EQ(m_boxes.count(), 0);

    // Leaving for another field of the window with Tab: refused, focus back, text kept.
    ce->setFocus();
    QTest::keyClick(ce, Qt::Key_Tab);
    ASSERT_EQ(m_boxes.count(), 1);
    EXPECT_EQ(m_boxes.last().text, ComboPesquisaSql::kMensagemCodigoInvalido);
    EXPECT_TRUE(ce->hasFocus());
    EXPECT_EQ(ce->text(), QStringLiteral("0"));

    // Completed through the search, the code passes.
    NoProximoModal([](QDialog* d) {
        auto* p = qobject_cast<TfrmPesquisa*>(d);
        ASSERT_NE(p, nullptr);
        p->dbgPesq->setFocus();
        QTest::keyClick(p->dbgPesq, Qt::Key_Return);
    });
    QTest::keyClick(ce, Qt::Key_F4);
    EXPECT_EQ(ce->text(), QStringLiteral("02")); // the first row by description: AURORA
    Mostrar(&janela);
    ce->setFocus();
    QTest::keyClick(ce, Qt::Key_Tab);
    EXPECT_EQ(m_boxes.count(), 1);
    EXPECT_TRUE(outro->hasFocus());
}

TEST_F(LookupTecladoTest, CtrlF4IsLeftToTheWindow)
{
    JanelaComCtrlF4 janela;
    auto* desc = new QLineEdit(&janela);
    auto* ce = campoMarca(&janela, desc);
    Mostrar(&janela);
    ce->setFocus();
    QTest::keyClick(ce, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(janela.ctrlF4, 1);
    EXPECT_EQ(ce->FormPesquisa(), nullptr);
}

TEST_F(LookupTecladoTest, EnterAndKeypadEnterSearchAndPickInEverySearchWindow)
{
    // Per window: how to make it, its search edit, a text, its grid, its OK and Cancel
    // buttons and the rows the text finds.
    struct Janela
    {
        const char* nome;
        std::function<QDialog*()> criar;
        const char* edit;
        const char* texto;
        const char* grade;
        const char* ok;
        const char* cancelar;
        int linhas;
        // OK is the default button; the generic window's Enter searches outside the grid.
        bool okPadrao;
    };
    const Janela janelas[] = {
        {"generic",
         [] {
             auto* f = new TfrmFind;
             f->edtCodPesquisa->setText(QStringLiteral("11"));
             return f;
         },
         "edtProcura", "s", "dbgProcura", "btnOk", "btnClose", 3, false},
        {"general table",
         [] {
             auto* p = new TfrmPesquisa;
             p->edtCodTabela->setText(QStringLiteral("70"));
             return p;
         },
         "edPesq", "PA", "dbgPesq", "btOk", "BitBtn3", 1, true},
        {"field list",
         [] {
             auto* pp = new TfrmPesquisaPadrao;
             pp->TituloJanela = QStringLiteral("Clientes");
             PesquisaPadrao& q = pp->Pesquisa();
             q.Campos = {TCampoPesquisa{QStringLiteral("COD_CL"), QStringLiteral("Código"), true, true, 6, false, true},
                         TCampoPesquisa{QStringLiteral("NOME_CL"), QStringLiteral("Nome"), false, false, 40, false, false}};
             q.LinhasSelect = QStringList{QStringLiteral("select COD_CL, NOME_CL")};
             q.LinhasFrom = QStringList{QStringLiteral("from CLIENTE")};
             q.LinhasOrdem = QStringList{QStringLiteral("order by NOME_CL")};
             return pp;
         },
         "edPesquisa", "LOJA", "DBGrid1", "btGravar", "BitBtn2", 1, true},
        {"business", [] { return ClassesJanela::Criar(QStringLiteral("TfrmFindCliente"), nullptr); }, "edPesquisa",
         "loja", "dbgProcura", "btnOk", "btnFechar", 1, true},
    };
    // How the row is picked: Enter or the keypad's Enter, on the grid or on a focused OK.
    struct Escolha
    {
        const char* nome;
        bool teclado;
        bool noOk;
    };
    const Escolha escolhas[] = {
        {"Enter on the grid", false, false},
        {"keypad Enter on the grid", true, false},
        {"Enter on OK", false, true},
        {"keypad Enter on OK", true, true},
    };
    const auto enter = [](QWidget* w, bool teclado) {
        if (teclado)
            keypadEnter(w);
        else
            QTest::keyClick(w, Qt::Key_Return);
    };
    for (const Janela& j : janelas) {
        for (const Escolha& e : escolhas) {
            SCOPED_TRACE(std::string(j.nome) + ", " + e.nome);
            std::unique_ptr<QDialog> d(j.criar());
            ASSERT_NE(d, nullptr);
            Mostrar(d.get());
            auto* edit = d->findChild<QLineEdit*>(QString::fromLatin1(j.edit));
            auto* grade = d->findChild<TGradePesquisa*>(QString::fromLatin1(j.grade));
            auto* ok = d->findChild<QPushButton*>(QString::fromLatin1(j.ok));
            ASSERT_TRUE(edit && grade && ok);
            EXPECT_EQ(ok->isDefault(), j.okPadrao);
            if (!j.okPadrao) {
                EXPECT_TRUE(d->findChild<QPushButton*>(QStringLiteral("btnProcura"))->isDefault());
            }
            edit->setFocus();
            Digitar(edit, QString::fromLatin1(j.texto));
            enter(edit, e.teclado); // searches
            EXPECT_TRUE(d->isVisible());
            ASSERT_EQ(grade->dataSet()->recordCount(), j.linhas);
            if (e.noOk) {
                ok->setFocus();
                enter(ok, e.teclado);
            } else {
                grade->setFocus();
                enter(grade, e.teclado);
            }
            EXPECT_FALSE(d->isVisible());
            EXPECT_EQ(d->result(), QDialog::Accepted);
        }
        // Escape closes without picking, also from a focused Cancel with Enter.
        for (bool peloBotao : {false, true}) {
            std::unique_ptr<QDialog> d(j.criar());
            Mostrar(d.get());
            auto* cancelar = d->findChild<QPushButton*>(QString::fromLatin1(j.cancelar));
            ASSERT_NE(cancelar, nullptr);
            if (peloBotao) {
                cancelar->setFocus();
                QTest::keyClick(cancelar, Qt::Key_Return);
            } else {
                QTest::keyClick(d->findChild<TGradePesquisa*>(QString::fromLatin1(j.grade)), Qt::Key_Escape);
            }
            EXPECT_FALSE(d->isVisible()) << j.nome;
            EXPECT_EQ(d->result(), QDialog::Rejected) << j.nome;
        }
    }
}

TEST_F(LookupTecladoTest, AtualizarRunsTheSearchAgainFromTheServerOnTheSameRow)
{
    TfrmFind f;
    f.edtCodPesquisa->setText(QStringLiteral("3")); // suppliers
    Mostrar(&f);
    ASSERT_TRUE(f.btAtualizar->isVisible());
    f.edtProcura->setFocus();
    keypadEnter(f.edtProcura);
    ASSERT_EQ(f.cdsProcura->recordCount(), 4);
    // The second row by name: another program renames that supplier meanwhile.
    f.dbgProcura->irParaLinha(1);
    const int codigo = f.cdsProcura->fieldByName(QStringLiteral("CODIGO")).asInteger();
    db::Query q;
    q.setConnection(Sistema()->connPrincipal());
    q.setSql(QStringList{QStringLiteral("update FORNECEDOR set NOME = 'ZZ NOVO NOME' where CODIGO = :C")});
    q.paramByName(QStringLiteral("C")).setAsInteger(codigo);
    q.execSql();

    QTest::mouseClick(f.btAtualizar, Qt::LeftButton);
    EXPECT_EQ(f.cdsProcura->fieldByName(QStringLiteral("CODIGO")).asInteger(), codigo);
    EXPECT_EQ(f.cdsProcura->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("ZZ NOVO NOME"));
    EXPECT_EQ(f.dbgProcura->currentIndex().row(), f.cdsProcura->recNo() - 1);
    EXPECT_EQ(f.cdsProcura->recNo(), 4); // last by name now
    f.done(QDialog::Rejected);
}

TEST_F(LookupTecladoTest, EachComboTakesItsOwnListEnumeration)
{
    TWQComboEditPesq simples;
    simples.setTabelasGerais(ltMarca);
    EXPECT_EQ(simples.CodigoTabela(), QStringLiteral("70"));
    EXPECT_EQ(simples.TabelasGerais(), ltMarca);
    simples.setCodigoTabela(QStringLiteral("06"));
    EXPECT_EQ(simples.TabelasGerais(), ltGrupoProduto);

    TWQDBComboEditPesq dataAware;
    dataAware.setTabelasGerais(uWQDBComboEditPesq::ltFuncionarios);
    EXPECT_EQ(dataAware.CodigoTabela(), QStringLiteral("38"));
    dataAware.setTabelasGerais(uWQDBComboEditPesq::ltMarca);
    EXPECT_EQ(dataAware.CodigoTabela(), QStringLiteral("70"));
    EXPECT_EQ(dataAware.TabelasGerais(), uWQDBComboEditPesq::ltMarca);
    // Reached as the plain control, the list goes by its name, not by its ordinal.
    TWQComboEditPesq& comoSimples = dataAware;
    comoSimples.setTabelasGerais(ltGrupoProduto);
    EXPECT_EQ(dataAware.CodigoTabela(), QStringLiteral("06"));
    EXPECT_EQ(comoSimples.TabelasGerais(), ltGrupoProduto);
    EXPECT_EQ(dataAware.TabelasGerais(), uWQDBComboEditPesq::ltGrupoProduto);
}

TEST_F(LookupTecladoTest, DataAwareComboWritesTheCodeStartingTheEditSoMovingKeepsIt)
{
    db::ClientDataSet cds;
    db::FieldDef f;
    f.name = QStringLiteral("MARCA");
    f.type = db::FieldType::String;
    f.size = 3;
    cds.setData({f}, {{db::Value(QStringLiteral("01"))}, {db::Value(QStringLiteral("02"))}});
    QWidget janela;
    auto* ce = new TWQDBComboEditPesq(&janela);
    ce->setTabelas(tpTabelas);
    ce->setTabelasGerais(uWQDBComboEditPesq::ltMarca);
    ce->setConfigPesquisa(m_dm->wqConfigPesquisa());
    ce->setDataSet(&cds);
    ce->setDataField(QStringLiteral("MARCA"));
    Mostrar(&janela);
    ASSERT_EQ(cds.state(), db::ClientDataSet::State::Browse);

    // Typed on the first record while browsing.
    ce->setFocus();
    ce->selectAll();
    Digitar(ce, QStringLiteral("03"));
    EXPECT_EQ(cds.state(), db::ClientDataSet::State::Edit);
    cds.next();
    EXPECT_EQ(ce->text(), QStringLiteral("02"));
    EXPECT_EQ(cds.value(0, 0).asString(), QStringLiteral("03"));

    // Chosen in the search on the second record.
    NoProximoModal([](QDialog* d) {
        auto* p = qobject_cast<TfrmPesquisa*>(d);
        ASSERT_NE(p, nullptr);
        for (int linha = 0; linha < p->cdsPesq->recordCount(); ++linha)
            if (p->cdsPesq->value(linha, p->cdsPesq->fieldIndex(QStringLiteral("COD_TA"))).asString() ==
                QLatin1String("03"))
                p->dbgPesq->irParaLinha(linha);
        p->dbgPesq->setFocus();
        QTest::keyClick(p->dbgPesq, Qt::Key_Enter, Qt::KeypadModifier);
    });
    QTest::keyClick(ce, Qt::Key_F4);
    EXPECT_EQ(ce->text(), QStringLiteral("03"));
    cds.first();
    EXPECT_EQ(cds.value(1, 0).asString(), QStringLiteral("03"));
    EXPECT_EQ(ce->text(), QStringLiteral("03"));
}

TEST_F(LookupTecladoTest, SearchCodesReferenceDataSetLendsFormatMaskAndAlignment)
{
    // The clients' registration dataset, named as search code 0 names it, among the
    // business data modules' datasets under the application object.
    auto* ref = new db::ClientDataSet(QCoreApplication::instance());
    ref->setObjectName(QStringLiteral("cdsCliente"));
    db::FieldDef cod;
    cod.name = QStringLiteral("COD_CL");
    cod.type = db::FieldType::Integer;
    cod.displayLabel = QStringLiteral("Cliente");
    cod.displayFormat = QStringLiteral("000000");
    cod.editMask = QStringLiteral("999999;0;_");
    cod.alignment = Qt::AlignHCenter;
    ref->setData({cod}, {});
    struct Apagar
    {
        db::ClientDataSet* ds;
        ~Apagar() { delete ds; }
    } apagar{ref};

    TfrmFind f;
    f.edtCodPesquisa->setText(QStringLiteral("0"));
    f.PesquisarAoMostrar = true;
    Mostrar(&f);
    const int i = f.cdsProcura->fieldIndex(QStringLiteral("COD_CL"));
    ASSERT_GE(i, 0);
    EXPECT_EQ(f.cdsProcura->fieldDefs()[i].displayLabel, QStringLiteral("Cliente"));
    EXPECT_EQ(f.cdsProcura->fieldDefs()[i].editMask, QStringLiteral("999999;0;_"));
    // The code is the grid's last column; the grid title stays the layout's.
    QAbstractItemModel* m = f.dbgProcura->model();
    const int coluna = m->columnCount() - 1;
    EXPECT_EQ(m->headerData(coluna, Qt::Horizontal).toString(), QStringLiteral("Código"));
    const int linha = f.cdsProcura->recNo() - 1;
    EXPECT_EQ(m->data(m->index(linha, coluna)).toString(),
              QStringLiteral("%1").arg(f.cdsProcura->fieldByName(QStringLiteral("COD_CL")).asInteger(), 6, 10,
                                       QLatin1Char('0')));
    EXPECT_EQ(m->data(m->index(linha, coluna), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    f.done(QDialog::Rejected);
}

} // namespace
