// The field ordering dialogs with their section of Parametros.ini, and the search registry
// that the global data module fills.
#include "core/SistemaTestFixture.h"
#include "db/Win1252.h"
#include "framework/TDmGlobal.h"
#include "framework/TWQConfigPesq.h"
#include "lookup/ClassesJanela.h"
#include "lookup/TGradePesquisa.h"
#include "lookup/TfrmOrdenaCli.h"
#include "lookup/TfrmOrdenaMP.h"
#include "lookup/TfrmOrdenaPedC.h"
#include "lookup/TfrmOrdenaProd.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// OrdenaTest reads Parametros.ini as raw bytes, so its checks cover exact line ends, encoding and
// the order of keys.
class OrdenaTest : public SistemaTestFixture
{
protected:
    QByteArray lerIni() const
    {
        QFile f(m_dir.filePath(QStringLiteral("Parametros.ini")));
        // EXPECT is used, not ASSERT, because gtest's ASSERT cannot return from a function that
        // returns a value. If the open fails, readAll gives empty bytes and the later comparison
        // fails.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    static QStringList itens(QListWidget* lista)
    {
        QStringList t;
        for (int i = 0; i < lista->count(); ++i)
            t.append(lista->item(i)->text());
        return t;
    }

    // Exactly one exact match must exist. An ASSERT failure returns only from this helper, and the
    // test goes on.
    static void escolher(QListWidget* lista, const QString& titulo)
    {
        lista->clearSelection();
        const QList<QListWidgetItem*> achados = lista->findItems(titulo, Qt::MatchExactly);
        ASSERT_EQ(achados.size(), 1) << titulo.toStdString();
        achados.first()->setSelected(true);
    }
};

// kIni holds a comment line, a key with spaces around "=", a stale key Velho, and an accented
// value. The expected strings below show it reads back with CRLF line ends.
const char* const kIni = "; Configuração do sistema\n"
                         "[Banco]\n"
                         "Banco = DevartFireBird\n"
                         "\n"
                         "[OrdenaCli]\n"
                         "Velho=velho_cl\n"
                         "UF=uf_cl\n"
                         "\n"
                         "[Empresa]\n"
                         "Nome=Calçados Ávila\n";

// The client ordering starts from the saved keys. It is changed, then saved as caption=column
// pairs with DESC on the last value, and read back in that order.
TEST_F(OrdenaTest, ClientOrderingIsChosenSavedAndShownAgainInTheSavedOrderWithItsDescendingMark)
{
    writeIni(QString::fromUtf8(kIni));
    // antes keeps the bytes from before the dialog, so each expected file is that text with only
    // the OrdenaCli keys replaced.
    const QByteArray antes = lerIni();
    {
        TfrmOrdenaCli f;
        f.show();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Ordenação dos Campos"));
        // The saved UF is chosen; the stale key is not a caption and is ignored. A section
        // written before the descending mark existed reads as ascending.
        EXPECT_EQ(itens(f.lbFields), QStringList{QStringLiteral("UF")});
        EXPECT_FALSE(f.cbDesce->isChecked());
        // Six captions remain to choose from after UF; seven exist in all.
        EXPECT_EQ(itens(f.lbOrdena).size(), 6);
        escolher(f.lbFields, QStringLiteral("UF"));
        // btnMoveLeft sends the selection from lbFields back to lbOrdena, and btnMoveRigth moves
        // it the other way.
        QTest::mouseClick(f.btnMoveLeft, Qt::LeftButton);
        escolher(f.lbOrdena, QStringLiteral("Cidade"));
        QTest::mouseClick(f.btnMoveRigth, Qt::LeftButton);
        escolher(f.lbOrdena, QStringLiteral("Nome"));
        QTest::mouseClick(f.btnMoveRigth, Qt::LeftButton);
        f.cbDesce->setChecked(true);
        QString campo;
        // Position 1 in the chosen list, Nome, maps to column nome_cl.
        f.CampoDoTitulo(1, campo);
        EXPECT_EQ(campo, QStringLiteral("nome_cl"));
        QTest::mouseClick(f.btnFechar, Qt::LeftButton);
        EXPECT_EQ(f.Ordenacao(), QStringLiteral("ORDER BY cidade_cl, nome_cl DESC"));
    }
    // The values still read as the ordering: the last column carries the mark.
    QByteArray esperado = antes;
    // Only the two old keys change. The comment line, the spaced Banco line and the Empresa
    // section stay byte for byte.
    esperado.replace("Velho=velho_cl\r\nUF=uf_cl\r\n", "Cidade=cidade_cl\r\nNome=nome_cl DESC\r\n");
    EXPECT_EQ(lerIni(), esperado);

    TfrmOrdenaCli de_novo;
    de_novo.show();
    EXPECT_EQ(itens(de_novo.lbFields), (QStringList{QStringLiteral("Cidade"), QStringLiteral("Nome")}));
    EXPECT_TRUE(de_novo.cbDesce->isChecked());
    // Nothing chosen: no ordering, the section is left without keys.
    escolher(de_novo.lbFields, QStringLiteral("Nome"));
    // Both chosen items are selected, so MoverParaEsquerda empties the chosen list.
    de_novo.lbFields->item(0)->setSelected(true);
    de_novo.MoverParaEsquerda();
    de_novo.close();
    EXPECT_EQ(de_novo.Ordenacao(), QString());
    esperado = antes;
    // The OrdenaCli header is kept with no keys under it.
    esperado.replace("Velho=velho_cl\r\nUF=uf_cl\r\n", "");
    EXPECT_EQ(lerIni(), esperado);
}

// Each subclass has its section name, caption count and caption-to-column map. The chosen list is
// emptied first, so the ordering holds just the one caption.
TEST_F(OrdenaTest, EachSubclassHasItsCaptionsSectionAndColumns)
{
    writeIni(QStringLiteral("[Banco]\nBanco=DevartFireBird\n"));
    struct Caso
    {
        std::function<TfrmOrdena*()> criar;
        const char* secao;
        int captions;
        const char* titulo;
        const char* coluna;
    };
    const Caso casos[] = {
        {[] { return new TfrmOrdenaProd; }, "OrdenaProd", 7, "Class. Fiscal", "class_fi_pr"},
        {[] { return new TfrmOrdenaProd; }, "OrdenaProd", 7, "Marca", "m.desc_ta"},
        {[] { return new TfrmOrdenaMP; }, "OrdenaMP", 9, "UltCompra", "vr_ultCompra_mp"},
        {[] { return new TfrmOrdenaPedC; }, "OrdenaPedC", 3, "Fornecedor", "fornec_PC"},
        {[] { return new TfrmOrdenaCli; }, "OrdenaCli", 7, "Gerente", "gvendas_cl"},
    };
    for (const Caso& c : casos) {
        // criar returns a new dialog that the unique_ptr owns and deletes.
        std::unique_ptr<TfrmOrdena> f(c.criar());
        f->show();
        f->lbFields->selectAll();
        f->MoverParaEsquerda();
        EXPECT_EQ(f->Secao(), QString::fromLatin1(c.secao));
        EXPECT_EQ(f->Titulos().size(), c.captions);
        escolher(f->lbOrdena, QString::fromUtf8(c.titulo));
        f->MoverParaDireita();
        f->close();
        EXPECT_EQ(f->Ordenacao(), QStringLiteral("ORDER BY ") + QString::fromLatin1(c.coluna));
    }
    // The second OrdenaProd case rewrote the section, so only Marca remains in it.
    EXPECT_TRUE(lerIni().contains("[OrdenaProd]\r\nMarca=m.desc_ta\r\n"));
}

// Saving reads the file again at close: keys and sections written meanwhile by another program
// survive. A dialog closed with no change does not touch the file.
TEST_F(OrdenaTest, SavingReadsTheFileAgainKeepsWhatOthersWroteAndWritesNothingWhenUnchanged)
{
    writeIni(QString::fromUtf8(kIni));
    const QString caminho = m_dir.filePath(QStringLiteral("Parametros.ini"));
    TfrmOrdenaCli f;
    f.show();
    // While the dialog is open another program adds a key and a section.
    QByteArray deOutro = lerIni();
    deOutro.replace("Banco = DevartFireBird\r\n", "Banco = DevartFireBird\r\nCHAVE=1\r\n");
    deOutro += "[Impressora]\r\nPadrao=Laser\r\n";
    {
        QFile arq(caminho);
        ASSERT_TRUE(arq.open(QIODevice::WriteOnly | QIODevice::Truncate));
        arq.write(deOutro);
    }
    escolher(f.lbOrdena, QStringLiteral("Nome"));
    f.MoverParaDireita();
    f.close();
    QByteArray esperado = deOutro;
    // The saved ordering keeps UF and appends Nome; CHAVE and the Impressora section are still
    // there.
    esperado.replace("Velho=velho_cl\r\nUF=uf_cl\r\n", "UF=uf_cl\r\nNome=nome_cl\r\n");
    EXPECT_EQ(lerIni(), esperado);

    // Opened and closed with nothing changed: the file is not written at all.
    const QDateTime antiga = QDateTime::currentDateTime().addDays(-3);
    {
        QFile arq(caminho);
        ASSERT_TRUE(arq.open(QIODevice::ReadWrite));
        ASSERT_TRUE(arq.setFileTime(antiga, QFileDevice::FileModificationTime));
    }
    TfrmOrdenaCli igual;
    igual.show();
    igual.close();
    // The old time survives, so the unchanged dialog did not write the file.
    EXPECT_EQ(QFileInfo(caminho).lastModified().toSecsSinceEpoch(), antiga.toSecsSinceEpoch());
    EXPECT_EQ(m_boxes.count(), 0);
}

TEST_F(OrdenaTest, NewLinesTakeTheFilesOwnLineEnds)
{
    // The same check runs once with an LF file and once with a CRLF file.
    for (const QByteArray& fim : {QByteArray("\n"), QByteArray("\r\n")}) {
        QByteArray original = "[Banco]" + fim + "Banco=DevartFireBird" + fim;
        {
            QFile arq(m_dir.filePath(QStringLiteral("Parametros.ini")));
            ASSERT_TRUE(arq.open(QIODevice::WriteOnly | QIODevice::Truncate));
            arq.write(original);
        }
        TfrmOrdenaPedC f;
        f.show();
        f.lbOrdena->selectAll();
        f.MoverParaDireita();
        f.close();
        // "Número" is written in Windows-1252, so the expected bytes are encoded the same way.
        const QByteArray numero = db::Win1252::encode(QStringLiteral("Número=num_PC"));
        // The new section follows a blank line, and every line uses the file's own line end.
        EXPECT_EQ(lerIni(), original + fim + "[OrdenaPedC]" + fim + numero + fim + "Grade=grade_PC" + fim +
                                "Fornecedor=fornec_PC" + fim)
            << fim.size();
    }
}

// An unreadable Parametros.ini gives an error box that names its path. The directory put in its
// place is never overwritten.
TEST_F(OrdenaTest, AFileThatCannotBeReadIsAnErrorNamingItAndIsNeverReplaced)
{
    // Readable when the dialog opens, unreadable when it closes.
    writeIni(QString::fromUtf8(kIni));
    const QString caminho = m_dir.filePath(QStringLiteral("Parametros.ini"));
    {
        TfrmOrdenaCli f;
        f.show();
        // A directory with the file's name makes the file unreadable by the time the dialog
        // closes.
        ASSERT_TRUE(QFile::remove(caminho));
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("Parametros.ini")));
        escolher(f.lbOrdena, QStringLiteral("Nome"));
        f.MoverParaDireita();
        f.close();
        ASSERT_EQ(m_boxes.count(), 1);
        EXPECT_EQ(m_boxes.last().kind, MessageBoxes::Kind::Error);
        EXPECT_TRUE(m_boxes.last().text.startsWith(QStringLiteral("Não foi possível ler ") + caminho))
            << m_boxes.last().text.toStdString();
    }
    // Unreadable when it opens: said at once, every caption offered, nothing saved.
    TfrmOrdenaCli f;
    f.show();
    // This time the box appears as the dialog shows.
    ASSERT_EQ(m_boxes.count(), 2);
    EXPECT_TRUE(m_boxes.last().text.startsWith(QStringLiteral("Não foi possível ler ") + caminho));
    // With nothing read, all seven captions are offered.
    EXPECT_EQ(itens(f.lbOrdena).size(), 7);
    f.close();
    // Closing adds no second box and writes nothing; the path is still a directory.
    EXPECT_EQ(m_boxes.count(), 2);
    EXPECT_TRUE(QFileInfo(caminho).isDir());
}

// RegistroPesquisasTest has no members of its own beyond SistemaTestFixture.
class RegistroPesquisasTest : public SistemaTestFixture
{
};

// The global data module fills wqConfigPesquisa with 59 entries, one per kind. Each entry's window
// class must be creatable by name and hold the named grid.
TEST_F(RegistroPesquisasTest, GlobalModuleRegistersEveryKindWithAWindowThatHasItsGrid)
{
    writeIni(QStringLiteral("[Banco]\nBanco=DevartFireBird\n"));
    TDmGlobal dm;
    TWQConfigPesq* reg = dm.wqConfigPesquisa();
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->objectName(), QStringLiteral("wqConfigPesquisa"));
    ASSERT_EQ(reg->Entradas().size(), 59);
    // Entry i carries kind i, so the list is in kind order.
    for (int i = 0; i < 59; ++i)
        EXPECT_EQ(static_cast<int>(reg->Entradas()[i].Tabela), i);
    const auto cfop = reg->Localizar(tpCfop);
    ASSERT_TRUE(cfop.has_value());
    EXPECT_EQ(cfop->ClasseForm, QStringLiteral("TfrmFind"));
    EXPECT_EQ(cfop->NomeGrid, QStringLiteral("dbgProcura"));
    EXPECT_EQ(cfop->CampoChave, QStringLiteral("CFOP_CF"));
    const auto forn = reg->Localizar(tpFornecTransp);
    EXPECT_EQ(forn->ClasseForm, QStringLiteral("TfrmPesqFornec"));
    EXPECT_EQ(forn->NomeGrid, QStringLiteral("dbgConsulta"));
    EXPECT_EQ(NomeTabelaPesquisa(tpFuncionarios), QStringLiteral("tpFuncionarios"));

    // A registry with no entries finds no kind.
    TWQConfigPesq vazio;
    EXPECT_FALSE(vazio.Localizar(tpCliente).has_value());

    // Captions of the windows that are not the generic search.
    const QMap<QString, QString> captions{
        {QStringLiteral("TfrmPesquisa"), QStringLiteral("Pesquisa")},
        {QStringLiteral("TfrmFindCliente"), QStringLiteral("Procura por Clientes")},
        {QStringLiteral("TfrmConMunicipiosIBGE"), QStringLiteral("Consulta Múnicipios IBGE")},
        {QStringLiteral("TfrmPesqFornec"), QStringLiteral("Pesquisa por Fornecedor / Transportadora")},
        {QStringLiteral("TfrmCadTabelaTIPI"), QStringLiteral("Tabela TIPI - NCM")},
        {QStringLiteral("TfrmTabPrecosPesq"), QStringLiteral("Pesquisar Tabelas de Preços")}};
    for (const TFormPesquisa& e : reg->Entradas()) {
        // Each entry's class name must create a window that contains a TGradePesquisa with the
        // entry's grid name.
        std::unique_ptr<QDialog> janela(ClassesJanela::Criar(e.ClasseForm, nullptr));
        ASSERT_NE(janela, nullptr) << e.ClasseForm.toStdString();
        EXPECT_NE(janela->findChild<TGradePesquisa*>(e.NomeGrid), nullptr) << e.ClasseForm.toStdString();
        // Only windows other than the generic search have their captions checked.
        if (captions.contains(e.ClasseForm)) {
            EXPECT_EQ(janela->windowTitle(), captions.value(e.ClasseForm));
        }
    }
}

} // namespace
