// What the search windows remember on the station between uses, and their sort by a
// column title.
#include "LookupTestFixture.h"

#include "core/IniFile.h"
#include "lookup/ModeloGradePesquisa.h"
#include "lookup/PreferenciasPesquisa.h"
#include "lookup/TGradePesquisa.h"
#include "lookup/TfrmFind.h"
#include "lookup/TfrmPesquisa.h"
#include "lookup/TfrmPesquisaPadrao.h"

#include "db/ClientDataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>

namespace {

// Shared helpers for both tests; the windows save their choices to the station's Parametros.ini in
// the fixture's folder when they close.
class PesquisaLembradaTest : public LookupTestFixture
{
protected:
    // Builds a new IniFile on each call, so each read sees what the windows wrote after they
    // closed.
    IniFile ini() const { return IniFile(m_dir.filePath(QStringLiteral("Parametros.ini"))); }

    // A two-field customer lookup that the caller owns; "Código" comes first, so the combo's index
    // 1 is "Nome".
    static std::unique_ptr<TfrmPesquisaPadrao> clientes()
    {
        auto pp = std::make_unique<TfrmPesquisaPadrao>();
        pp->TituloJanela = QStringLiteral("Clientes");
        PesquisaPadrao& q = pp->Pesquisa();
        q.Campos = {TCampoPesquisa{QStringLiteral("COD_CL"), QStringLiteral("Código"), true, true, 6, false, false},
                    TCampoPesquisa{QStringLiteral("NOME_CL"), QStringLiteral("Nome"), false, false, 40, false, false}};
        q.LinhasSelect = QStringList{QStringLiteral("select COD_CL, NOME_CL")};
        q.LinhasFrom = QStringList{QStringLiteral("from CLIENTE")};
        return pp;
    }

    // Reads one field across all records in record order, so after a header click the list shows
    // the order the dataset now has.
    static QStringList coluna(db::ClientDataSet* ds, int campo)
    {
        QStringList valores;
        for (int i = 0; i < ds->recordCount(); ++i)
            valores.append(ds->value(i, campo).asString());
        return valores;
    }
};

TEST_F(PesquisaLembradaTest, EachWindowRemembersItsSearchByColumnAndSubProcura)
{
    {
        TfrmFind cidades;
        cidades.edtCodPesquisa->setText(QStringLiteral("11"));
        Mostrar(&cidades);
        // With nothing saved yet, the window opens on its first column, with the contains box off.
        EXPECT_EQ(cidades.cboProcura->currentText(), QStringLiteral("Cidade"));
        EXPECT_FALSE(cidades.cbProcura->isChecked());
        // Index 1 is "UF", as the second opening shows; Escape closes the window, and the choice
        // is still saved.
        cidades.cboProcura->setCurrentIndex(1);
        cidades.cbProcura->setChecked(true);
        QTest::keyClick(&cidades, Qt::Key_Escape);
    }
    {
        auto pp = clientes();
        Mostrar(pp.get());
        pp->cbPesquisaPor->setCurrentIndex(1);
        pp->reject();
    }
    // The settings that were there stay; the choices are in the station's section.
    EXPECT_EQ(ini().readString(QStringLiteral("Banco"), QStringLiteral("Banco"), {}), QStringLiteral("DevartFireBird"));
    // The key is "Pesquisa por " plus the window's title plus ".PesquisaPor", kept in the
    // station's section.
    EXPECT_EQ(ini().readString(PreferenciasPesquisa::kSecao, QStringLiteral("Pesquisa por Cidades.PesquisaPor"), {}),
              QStringLiteral("UF"));

    TfrmFind cidades;
    cidades.edtCodPesquisa->setText(QStringLiteral("11"));
    Mostrar(&cidades);
    EXPECT_EQ(cidades.cboProcura->currentText(), QStringLiteral("UF"));
    EXPECT_TRUE(cidades.cbProcura->isChecked());
    // The search uses it: UF, contains.
    cidades.edtProcura->setFocus();
    Digitar(cidades.edtProcura, QStringLiteral("P"));
    // Enter from the keypad runs the search, the same as the main Enter key.
    QTest::keyClick(cidades.edtProcura, Qt::Key_Enter, Qt::KeypadModifier);
    // With cbProcura checked the text is wrapped in % on both sides, so "P" matches any UF
    // containing it.
    EXPECT_TRUE(cidades.UltimoSQL().contains(QStringLiteral("WHERE UPPER(uf_ci) LIKE UPPER('%P%')")))
        << cidades.UltimoSQL().join(' ').toStdString();
    cidades.done(QDialog::Rejected);

    // Another window keeps its own.
    TfrmFind ufs;
    // Code 12 opens a different lookup; its saved entry is separate, so it still opens on its
    // defaults.
    ufs.edtCodPesquisa->setText(QStringLiteral("12"));
    Mostrar(&ufs);
    EXPECT_EQ(ufs.cboProcura->currentIndex(), 0);
    EXPECT_FALSE(ufs.cbProcura->isChecked());
    ufs.done(QDialog::Rejected);

    auto pp = clientes();
    Mostrar(pp.get());
    EXPECT_EQ(pp->cbPesquisaPor->currentText(), QStringLiteral("Nome"));
    pp->reject();
}

TEST_F(PesquisaLembradaTest, ClickedTitleShowsTheSortAndASecondClickSortsDescending)
{
    // PesquisarAoMostrar fills the grid when it is shown, so the header click has rows to sort.
    TfrmFind cidades;
    cidades.edtCodPesquisa->setText(QStringLiteral("11"));
    cidades.PesquisarAoMostrar = true;
    Mostrar(&cidades);
    TfrmPesquisa marcas;
    marcas.edtCodTabela->setText(QStringLiteral("70"));
    Mostrar(&marcas);
    auto pp = clientes();
    Mostrar(pp.get());
    // The standard lookup runs only on this explicit search.
    pp->btnPesquisarClick();

    for (TGradePesquisa* grade : {cidades.dbgProcura, marcas.dbgPesq, pp->DBGrid1}) {
        SCOPED_TRACE(grade->objectName().toStdString());
        QHeaderView* titulo = grade->horizontalHeader();
        db::ClientDataSet* ds = grade->dataSet();
        // Maps grid column 1 to its dataset field; a negative result means the column has no
        // field.
        const int campo = grade->modelo()->campoDaColuna(1);
        ASSERT_GE(campo, 0);
        const auto clicar = [&] {
            // Clicks the middle of header section 1, measured in viewport coordinates.
            QTest::mouseClick(titulo->viewport(), Qt::LeftButton, {},
                              QPoint(titulo->sectionViewportPosition(1) + titulo->sectionSize(1) / 2,
                                     titulo->height() / 2));
        };
        clicar();
        EXPECT_TRUE(titulo->isSortIndicatorShown());
        EXPECT_EQ(titulo->sortIndicatorSection(), 1);
        EXPECT_EQ(titulo->sortIndicatorOrder(), Qt::AscendingOrder);
        QStringList valores = coluna(ds, campo);
        QStringList crescente = valores;
        // std::sort orders QStrings by UTF-16 code units, and the grid's ascending order must
        // match it exactly.
        std::sort(crescente.begin(), crescente.end());
        EXPECT_EQ(valores, crescente);
        clicar();
        EXPECT_EQ(titulo->sortIndicatorOrder(), Qt::DescendingOrder);
        valores = coluna(ds, campo);
        // The second click must give the exact reverse of the ascending order.
        std::reverse(crescente.begin(), crescente.end());
        EXPECT_EQ(valores, crescente);
        // A third click goes back to ascending; it never turns the sort off.
        clicar();
        EXPECT_EQ(titulo->sortIndicatorOrder(), Qt::AscendingOrder);
    }
    cidades.done(QDialog::Rejected);
    marcas.reject();
    pp->reject();
}

} // namespace
