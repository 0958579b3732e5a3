/*
 * Tests TdmTabelaTIPI's two ways of refreshing the tax table against a local HTTP server. OmieTest
 * answers the ERP's paged NCM list request with three canned pages and can be told to fail a page
 * or to drop fields; it checks the CSV that GerarListaOmie writes and the requests it sends.
 * DownloadTabelaTest serves the four table files under /dw/, runs the asynchronous
 * AtualizarPorDownload and waits for its AtualizacaoConcluida signal. It then checks the files,
 * rows, progress calls and message boxes left behind.
 */
#include "TabelaTipiFixture.h"

#include "business/ServicoNcmOmie.h"
#include "core/ESistemaError.h"
#include "db/ClientDataSet.h"
#include "framework/ErroHttp.h"
#include "support/ServidorHttpRotas.h"
#include "update/TWQDownloadList.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

using testing_support::ServidorHttpRotas;
using Linhas = std::vector<std::string>;

namespace {

// The ERP service's NCM list: three pages, and a page that may be made to fail.
class OmieTest : public TabelaTipiFixture
{
protected:
    void SetUp() override
    {
        TabelaTipiFixture::SetUp();
        servidor.definirTratador([this](const ServidorHttpRotas::Requisicao& r) { return responder(r); });
        dm = std::make_unique<TdmTabelaTIPI>();
        dm->ServidorOmie = servidor.endereco();
    }
    void TearDown() override
    {
        dm.reset();
        TabelaTipiFixture::TearDown();
    }

    ServidorHttpRotas::Resposta responder(const ServidorHttpRotas::Requisicao& r)
    {
        // Any path other than the NCM endpoint gets a 404.
        if (r.caminho != "/api/v1/produtos/ncm/") return ServidorHttpRotas::erro(404, "Not Found");
        const QJsonObject pedido = QJsonDocument::fromJson(r.corpo).object();
        // The requested page number is read from nPagina in the first element of param.
        const int pagina = pedido.value("param").toArray().at(0).toObject().value("nPagina").toInt();
        // Pages start at 1, so the default of 0 makes no page fail.
        if (pagina == paginaComErro)
            return {500, "Internal Server Error", "application/json",
                    R"({"faultstring":"ERROR: Chave de acesso inválida","faultcode":"SOAP-ENV:Client-101"})"};
        QJsonArray lista;
        auto ncm = [&](const char* codigo, const QString& descricao) {
            lista.append(QJsonObject{{"cCodigo", codigo}, {"cDescricao", descricao}});
        };
        if (pagina == 1) {
            ncm("0101", QStringLiteral("Cavalos, asininos e muares vivos"));
            ncm("0101.21.00", QStringLiteral("-- Reprodutores de raça pura"));
        } else if (pagina == 2) {
            ncm("0000.00.00", QStringLiteral("Produto não classificado"));
            ncm("0101.21", QStringLiteral("Seis dígitos"));
            ncm("01AB", QStringLiteral("Código com letras"));
            ncm("6402.99.90", QStringLiteral("Outros calçados; de borracha = plástico"));
        } else {
            ncm("9619.00.00", QStringLiteral("Absorventes e tampões\nhigiênicos"));
        }
        // The page count is 3, or null when semTotal is set.
        QJsonObject resposta{{"nPagina", pagina}, {"nTotPaginas", semTotal ? QJsonValue() : QJsonValue(3)},
                             {"nRegistros", lista.size()}};
        // When semLista is set, the listaNCM field is left out entirely.
        if (!semLista) resposta.insert("listaNCM", lista);
        return {200, "OK", "application/json; charset=utf-8", QJsonDocument(resposta).toJson()};
    }

    ServidorHttpRotas servidor;
    std::unique_ptr<TdmTabelaTIPI> dm;
    int paginaComErro = 0;
    bool semLista = false;
    bool semTotal = false;
};

TEST_F(OmieTest, EveryPageGoesIntoTheListFile)
{
    db::Query q;
    q.setConnection(Sistema()->connPrincipal());
    // The key is stored before comChave is built, and comChave's requests must carry it as
    // app_key.
    q.setSql(QStringLiteral("update or insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('API_NCM', 'APP_KEY', "
                            "'12345678901') matching (GRUPO_PA, PARAM_PA)"));
    q.execSql();
    TdmTabelaTIPI comChave;
    comChave.ServidorOmie = servidor.endereco();
    ProgressoGravado progresso;
    const QString caminho = comChave.GerarListaOmie(&progresso);

    EXPECT_EQ(caminho, pasta() + QStringLiteral("LISTA_NCM.csv"));
    // Descriptions are upper-cased, accents are stripped, and ';', '=' and the leading dashes are
    // dropped, so "Outros calçados; de borracha = plástico" becomes "OUTROS CALCADOS DE BORRACHA
    // PLASTICO".
    EXPECT_EQ(lerArquivo(QStringLiteral("LISTA_NCM.csv")),
              "NCM;DESCRICAO\r\n"
              "0101;CAVALOS, ASININOS E MUARES VIVOS\r\n"
              "01012100; REPRODUTORES DE RACA PURA\r\n"
              "64029990;OUTROS CALCADOS DE BORRACHA  PLASTICO\r\n"
              "96190000;ABSORVENTES E TAMPOES HIGIENICOS\r\n"); // its line break became a blank
    const auto pedidos = servidor.requisicoes();
    // One POST per page, three in all, as nTotPaginas said.
    ASSERT_EQ(pedidos.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pedidos[i].metodo, "POST");
        EXPECT_EQ(pedidos[i].cabecalhos.value("content-type"), "application/json;charset=utf-8");
        const QJsonObject corpo = QJsonDocument::fromJson(pedidos[i].corpo).object();
        EXPECT_EQ(corpo.value("call").toString(), QStringLiteral("ListarNCM"));
        EXPECT_EQ(corpo.value("app_key").toString(), QStringLiteral("12345678901"));
        EXPECT_EQ(corpo.value("app_secret").toString(), ServicoNcmOmie::kAppSecretPadrao);
        const QJsonObject param = corpo.value("param").toArray().at(0).toObject();
        EXPECT_EQ(param.value("nPagina").toInt(), i + 1);
        EXPECT_EQ(param.value("nRegPorPagina").toInt(), 50);
    }
    EXPECT_EQ(progresso.textos.value(0), QStringLiteral("Baixando Arquivos Tabela TIPI - NCM Via Omie..."));
    EXPECT_EQ(progresso.maximo, 3);
    EXPECT_EQ(progresso.posicao, 3);
    EXPECT_EQ(progresso.fechado, 1);
    ASSERT_EQ(m_boxes.count(), 1);
    EXPECT_EQ(m_boxes.last().kind, MessageBoxes::Kind::Information);
    // The information box shows the saved path with native separators.
    EXPECT_EQ(m_boxes.last().text, QStringLiteral("Arquivo salvo em \"%1\".").arg(QDir::toNativeSeparators(caminho)));

    // The list it wrote is one the import reads.
    EXPECT_EQ(comChave.ImportarListaNCM(), 3); // 64029990 was there already
}

TEST_F(OmieTest, AFailingPageWritesNoFile)
{
    // This earlier list must survive every failing case below unchanged.
    gravarArquivo(QStringLiteral("LISTA_NCM.csv"), "NCM;DESCRICAO\r\n0101;ANTERIOR\r\n");
    struct Caso
    {
        const char* nome;
        int pagina;
        bool semLista, semTotal;
        QString inicio;
    };
    // The first case fails page 2 with HTTP 500; the other two answer every page with 200 but
    // without a required field.
    const QList<Caso> casos{
        {"error page", 2, false, false, QStringLiteral("Erro na Requisição.\r")},
        {"answer without the list", 0, true, false, QStringLiteral("Resposta inválida")},
        {"answer without the page count", 0, false, true, QStringLiteral("Resposta inválida")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        paginaComErro = c.pagina;
        semLista = c.semLista;
        semTotal = c.semTotal;
        ProgressoGravado progresso;
        try {
            dm->GerarListaOmie(&progresso);
            ADD_FAILURE() << "no error";
        } catch (const ErroHttp& e) {
            EXPECT_TRUE(e.message().startsWith(c.inicio)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("500"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("Chave de acesso inválida"))) << e.message().toStdString();
        } catch (const ESistemaError& e) {
            EXPECT_TRUE(e.message().startsWith(c.inicio)) << e.message().toStdString();
        }
        // The progress display is closed on failure as well.
        EXPECT_EQ(progresso.fechado, 1);
        EXPECT_EQ(lerArquivo(QStringLiteral("LISTA_NCM.csv")), "NCM;DESCRICAO\r\n0101;ANTERIOR\r\n");
        // Failures reach the caller only as exceptions, with no message box.
        EXPECT_EQ(m_boxes.count(), 0);
    }
}

// The maker's download server with the four files of the table.
class DownloadTabelaTest : public TabelaTipiFixture
{
protected:
    QString iniExtra() const override
    {
        // Points the settings' update URL at the local server, so the table's download list
        // fetches from it.
        return QStringLiteral("[Atualizacao]\nUrlServidor=%1/dw/\n").arg(servidor.endereco());
    }
    void SetUp() override
    {
        TabelaTipiFixture::SetUp();
        // The list holds three entries, one of them dotted and accented, written in Windows-1252.
        servidor.definir("/dw/LISTA_NCM.csv",
                         ServidorHttpRotas::texto(cp1252({QStringLiteral("NCM;DESCRICAO"), QStringLiteral("0101;Cavalos"),
                                                          QStringLiteral("0101.21.00;Reprodutores de raça pura"),
                                                          QStringLiteral("9619;Absorventes")})));
        servidor.definir("/dw/ncm_un_trib.csv",
                         ServidorHttpRotas::texto(cp1252({QStringLiteral("01012100;UN;Unidade")})));
        servidor.definir("/dw/GRUPO_TIPI.CSV", ServidorHttpRotas::texto("grupo"));
        servidor.definir("/dw/TIPI.CSV", ServidorHttpRotas::texto("tipi"));
        dm = std::make_unique<TdmTabelaTIPI>();
    }
    void TearDown() override
    {
        dm.reset();
        TabelaTipiFixture::TearDown();
    }
    // Pumps events in 20 ms slices for up to 20 s until the signal arrives, and returns false if
    // it never does.
    bool esperar(QSignalSpy& concluido)
    {
        QDeadlineTimer prazo(20000);
        while (concluido.isEmpty() && !prazo.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return !concluido.isEmpty();
    }

    ServidorHttpRotas servidor;
    std::unique_ptr<TdmTabelaTIPI> dm;
};

TEST_F(DownloadTabelaTest, RefreshDownloadsTheFourFilesAndImportsThem)
{
    EXPECT_EQ(dm->dwTabelaTipi()->UrlServidor(), servidor.endereco() + QStringLiteral("/dw/"));
    QSignalSpy concluido(dm.get(), &TdmTabelaTIPI::AtualizacaoConcluida);
    ProgressoGravado progresso;
    dm->AtualizarPorDownload(&progresso);
    // AtualizarPorDownload returns at once; AtualizandoPorDownload stays true until the update
    // finishes.
    EXPECT_TRUE(dm->AtualizandoPorDownload());
    ASSERT_TRUE(esperar(concluido));

    // The signal carries a success flag and a message.
    EXPECT_TRUE(concluido.first().at(0).toBool()) << concluido.first().at(1).toString().toStdString();
    QStringList caminhos;
    for (const auto& r : servidor.requisicoes())
        caminhos.append(QString::fromLatin1(r.caminho));
    // The files are requested in this order, with the list last.
    EXPECT_EQ(caminhos, (QStringList{"/dw/ncm_un_trib.csv", "/dw/GRUPO_TIPI.CSV", "/dw/TIPI.CSV", "/dw/LISTA_NCM.csv"}));
    EXPECT_EQ(lerArquivo(QStringLiteral("TIPI.CSV")), "tipi");
    // The dotted code is stored without its dots, and 01012100 gets its unit from ncm_un_trib.csv.
    EXPECT_EQ(linhas(QStringLiteral("0101")),
              (Linhas{"0101|S|Cavalos|Cavalos|<null>|<null>|<null>",
                      "01012100|I|Reprodutores de raça pura|Reprodutores de raça pura|UN|Unidade|<null>"}));
    EXPECT_EQ(progresso.textos.value(0), QStringLiteral("Baixando Arquivos Tabela TIPI - NCM..."));
    EXPECT_TRUE(progresso.textos.contains(QStringLiteral("Inserindo Dados Tabela TIPI - NCM...")));
    EXPECT_EQ(progresso.fechado, 1);
    EXPECT_FALSE(dm->AtualizandoPorDownload());
    EXPECT_EQ(m_boxes.count(), 0);
    // The sections were read again: the new one is there.
    EXPECT_EQ(dm->cdsSecao()->recordCount(), 5);
}

TEST_F(DownloadTabelaTest, ACutDownloadKeepsTheWholeOldFileAndSaysWhichFailed)
{
    // Yesterday's whole list is on disk; today's is cut off half-way by the server.
    gravarArquivo(QStringLiteral("LISTA_NCM.csv"), cp1252({QStringLiteral("NCM;DESCRICAO"), QStringLiteral("0201;Carnes")}));
    // The server stops this body after 35 bytes, part-way through the third line.
    ServidorHttpRotas::Resposta cortada =
        ServidorHttpRotas::texto(cp1252({QStringLiteral("NCM;DESCRICAO"), QStringLiteral("0101;Cavalos"),
                                         QStringLiteral("0101.21.00;Reprodutores de raça pura")}));
    cortada.cortarApos = 35; // "NCM;DESCRICAO\r\n0101;Cavalos\r\n0101.2"
    servidor.definir("/dw/LISTA_NCM.csv", cortada);
    // TIPI.CSV fails as well, so a single warning must name both failed files.
    servidor.definir("/dw/TIPI.CSV", ServidorHttpRotas::erro(404, "Not Found"));
    QSignalSpy concluido(dm.get(), &TdmTabelaTIPI::AtualizacaoConcluida);
    ProgressoGravado progresso;
    dm->AtualizarPorDownload(&progresso);
    ASSERT_TRUE(esperar(concluido));

    // The update reports failure, yet the list already on disk (0201) is imported and nothing from
    // the cut copy (0101) is.
    EXPECT_FALSE(concluido.first().at(0).toBool());
    EXPECT_EQ(linhas(QStringLiteral("0201")), Linhas{"0201|S|Carnes|Carnes|<null>|<null>|<null>"});
    EXPECT_TRUE(linhas(QStringLiteral("0101")).empty());
    ASSERT_EQ(m_boxes.count(), 1);
    EXPECT_EQ(m_boxes.last().kind, MessageBoxes::Kind::Warning);
    EXPECT_TRUE(m_boxes.last().text.contains(QStringLiteral("LISTA_NCM.csv"))) << m_boxes.last().text.toStdString();
    EXPECT_TRUE(m_boxes.last().text.contains(QStringLiteral("TIPI.CSV")));
    // GRUPO_TIPI.CSV downloaded fine, so it is not named.
    EXPECT_FALSE(m_boxes.last().text.contains(QStringLiteral("GRUPO_TIPI.CSV")));
    // Yesterday's list was there and went in; TIPI.CSV is not imported at all.
    EXPECT_TRUE(m_boxes.last().text.endsWith(QStringLiteral("\nFoi importado o arquivo que já estava na pasta: LISTA_NCM.csv.")))
        << m_boxes.last().text.toStdString();
    EXPECT_EQ(progresso.fechado, 1);
}

TEST_F(DownloadTabelaTest, AFailedListWithNoCopyOnDiskDoesNotClaimAnImport)
{
    servidor.definir("/dw/LISTA_NCM.csv", ServidorHttpRotas::erro(404, "Not Found"));
    QSignalSpy concluido(dm.get(), &TdmTabelaTIPI::AtualizacaoConcluida);
    // A null progress display is accepted.
    dm->AtualizarPorDownload(nullptr);
    ASSERT_TRUE(esperar(concluido));
    EXPECT_FALSE(concluido.first().at(0).toBool());
    ASSERT_EQ(m_boxes.count(), 1);
    // The warning begins by listing each failed file with its reason.
    EXPECT_TRUE(m_boxes.last().text.startsWith(QStringLiteral("Não foi possível baixar:\nLISTA_NCM.csv: ")))
        << m_boxes.last().text.toStdString();
    EXPECT_FALSE(m_boxes.last().text.contains(QStringLiteral("Foi importado")));
}

TEST_F(DownloadTabelaTest, StrayLinesOfADownloadedListAreSkippedAndTold)
{
    servidor.definir("/dw/LISTA_NCM.csv",
                     ServidorHttpRotas::texto(cp1252({QStringLiteral("NCM;DESCRICAO"), QStringLiteral("0101;Cavalos"),
                                                      QStringLiteral("<b>manutenção</b>")})));
    QSignalSpy concluido(dm.get(), &TdmTabelaTIPI::AtualizacaoConcluida);
    dm->AtualizarPorDownload(nullptr);
    ASSERT_TRUE(esperar(concluido));
    // A stray line does not fail the update; it is skipped and reported in a warning.
    EXPECT_TRUE(concluido.first().at(0).toBool());
    ASSERT_EQ(m_boxes.count(), 1);
    EXPECT_EQ(m_boxes.last().kind, MessageBoxes::Kind::Warning);
    EXPECT_EQ(m_boxes.last().text,
              QStringLiteral("Arquivo \"LISTA_NCM.csv\": 1 linha(s) ignorada(s) por não estarem no formato do arquivo; "
                             "a primeira foi a linha 3: \"<b>manutenção</b>\"."));
    EXPECT_EQ(linhas(QStringLiteral("0101")), Linhas{"0101|S|Cavalos|Cavalos|<null>|<null>|<null>"});
}

} // namespace
