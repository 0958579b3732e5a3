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
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

class OrdenaTest : public SistemaTestFixture
{
protected:
    QByteArray lerIni() const
    {
        QFile f(m_dir.filePath(QStringLiteral("Parametros.ini")));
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

    static void escolher(QListWidget* lista, const QString& titulo)
    {
        lista->clearSelection();
        const QList<QListWidgetItem*> achados = lista->findItems(titulo, Qt::MatchExactly);
        ASSERT_EQ(achados.size(), 1) << titulo.toStdString();
        achados.first()->setSelected(true);
    }
};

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

TEST_F(OrdenaTest, ClientOrderingIsChosenSavedAndShownAgainInCaptionOrder)
{
    writeIni(QString::fromUtf8(kIni));
    const QByteArray antes = lerIni();
    {
        TfrmOrdenaCli f;
        f.show();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Ordenação dos Campos"));
        // The saved UF is chosen; the stale key is not a caption and is ignored.
        EXPECT_EQ(itens(f.lbFields), QStringList{QStringLiteral("UF")});
        EXPECT_EQ(itens(f.lbOrdena).size(), 6);
        escolher(f.lbFields, QStringLiteral("UF"));
        QTest::mouseClick(f.btnMoveLeft, Qt::LeftButton);
        escolher(f.lbOrdena, QStringLiteral("Cidade"));
        QTest::mouseClick(f.btnMoveRigth, Qt::LeftButton);
        escolher(f.lbOrdena, QStringLiteral("Nome"));
        QTest::mouseClick(f.btnMoveRigth, Qt::LeftButton);
        f.cbDesce->setChecked(true);
        QString campo;
        f.CampoDoTitulo(1, campo);
        EXPECT_EQ(campo, QStringLiteral("nome_cl"));
        QTest::mouseClick(f.btnFechar, Qt::LeftButton);
        EXPECT_EQ(f.Ordenacao(), QStringLiteral("ORDER BY cidade_cl, nome_cl DESC"));
    }
    QByteArray esperado = antes;
    esperado.replace("Velho=velho_cl\r\nUF=uf_cl\r\n", "Cidade=cidade_cl\r\nNome=nome_cl\r\n");
    EXPECT_EQ(lerIni(), esperado);

    TfrmOrdenaCli de_novo;
    de_novo.show();
    EXPECT_EQ(itens(de_novo.lbFields), (QStringList{QStringLiteral("Nome"), QStringLiteral("Cidade")}));
    // Nothing chosen: no ordering, the section is left without keys.
    escolher(de_novo.lbFields, QStringLiteral("Nome"));
    de_novo.lbFields->item(1)->setSelected(true);
    de_novo.MoverParaEsquerda();
    de_novo.close();
    EXPECT_EQ(de_novo.Ordenacao(), QString());
    esperado = antes;
    esperado.replace("Velho=velho_cl\r\nUF=uf_cl\r\n", "");
    EXPECT_EQ(lerIni(), esperado);
}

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
    EXPECT_TRUE(lerIni().contains("[OrdenaProd]\r\nMarca=m.desc_ta\r\n"));
}

class RegistroPesquisasTest : public SistemaTestFixture
{
};

TEST_F(RegistroPesquisasTest, GlobalModuleRegistersEveryKindWithAWindowThatHasItsGrid)
{
    writeIni(QStringLiteral("[Banco]\nBanco=DevartFireBird\n"));
    TDmGlobal dm;
    TWQConfigPesq* reg = dm.wqConfigPesquisa();
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->objectName(), QStringLiteral("wqConfigPesquisa"));
    ASSERT_EQ(reg->Entradas().size(), 59);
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
        std::unique_ptr<QDialog> janela(ClassesJanela::Criar(e.ClasseForm, nullptr));
        ASSERT_NE(janela, nullptr) << e.ClasseForm.toStdString();
        EXPECT_NE(janela->findChild<TGradePesquisa*>(e.NomeGrid), nullptr) << e.ClasseForm.toStdString();
        if (captions.contains(e.ClasseForm)) {
            EXPECT_EQ(janela->windowTitle(), captions.value(e.ClasseForm));
        }
    }
}

} // namespace
