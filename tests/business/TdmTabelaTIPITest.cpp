/*
 * Tests the TIPI/NCM data module against a table that already holds 8 rows when each test starts,
 * including sections 6402, 6403 and 6404. The tests cover importing the semicolon-separated list
 * file and the tributary unit file, opening sections and their items, and inserting, deleting and
 * rating items with an audit row each. Each test writes its input with gravarArquivo (cp1252 turns
 * lines into file bytes), makes one module call, then compares stored rows through linhas and
 * counts them with contar. Rows read as code|type|short description|full description|unit|unit
 * description|rate. A last plain test drives the ArquivoNCM line parser, decoder and line splitter
 * directly.
 */
#include "TabelaTipiFixture.h"

#include "business/ArquivoNCM.h"
#include "core/ESistemaError.h"
#include "db/ClientDataSet.h"

using Linhas = std::vector<std::string>;

namespace {

// Builds a new TdmTabelaTIPI after the base setup and drops it before the base teardown, so no
// open data set or ignored-line count carries over from one test to the next.
class TabelaTipiImportTest : public TabelaTipiFixture
{
protected:
    void SetUp() override
    {
        TabelaTipiFixture::SetUp();
        dm = std::make_unique<TdmTabelaTIPI>();
    }
    void TearDown() override
    {
        // The module is released first, while everything the base setup made is still in place.
        dm.reset();
        TabelaTipiFixture::TearDown();
    }
    std::unique_ptr<TdmTabelaTIPI> dm;
};

TEST_F(TabelaTipiImportTest, ListImportAddsNewSectionsAndItemsOnly)
{
    // 40 readable characters plus 110 filler make 150, more than the 100 the short description
    // keeps (see longa100 below).
    const QString longa = QStringLiteral("Outros animais vivos da espécie cavalar ") + QString(110, QLatin1Char('x'));
    ASSERT_EQ(longa.size(), 150);
    gravarArquivo(TdmTabelaTIPI::kArquivoLista,
                  cp1252({QStringLiteral("NCM;DESCRICAO"),
                          QStringLiteral("0101;Cavalos, asininos e muares vivos"),
                          QStringLiteral("0101.21.00;\"Reprodutores de raça pura\""),
                          QStringLiteral("01;X"),                                   // other length
                          QStringLiteral("6402;Descrição nova que não entra"),      // already stored
                          QStringLiteral("01012900;"),                              // no description
                          QStringLiteral("01012900;") + longa,
                          QStringLiteral("0101.21.00;Repetido mais abaixo"),        // first one wins
                          QString(),
                          QStringLiteral("010121;Seis dígitos"),
                          QStringLiteral("0102.21.10;Bovinos; com ponto e vírgula")}));
    ProgressoGravado progresso;
    // Four rows come in. 0101 is a section (S, four digits). 01012100, 01012900 and 01022110 are
    // items (I, eight digits once the dots are dropped); 01012900 comes from its second line
    // because the first has no description. Skipped are the two-digit code, 6402 already stored,
    // the empty description, the repeated 0101.21.00 (the first one wins), the blank line and the
    // six-digit code.
    EXPECT_EQ(dm->ImportarListaNCM(&progresso), 4);

    const QString longa100 = longa.left(100);
    // The short description is cut to the first 100 characters and the full one keeps all 150. The
    // quotes around a description are dropped, and a ';' after the first one stays part of the
    // description.
    const Linhas esperado{
        "0101|S|Cavalos, asininos e muares vivos|Cavalos, asininos e muares vivos|<null>|<null>|<null>",
        "01012100|I|Reprodutores de raça pura|Reprodutores de raça pura|<null>|<null>|<null>",
        ("01012900|I|" + longa100 + "|" + longa + "|<null>|<null>|<null>").toStdString(),
        "01022110|I|Bovinos; com ponto e vírgula|Bovinos; com ponto e vírgula|<null>|<null>|<null>",
    };
    EXPECT_EQ(linhas(QStringLiteral("01")), esperado);
    // 6402 keeps its stored descriptions, not the new text from the file.
    EXPECT_EQ(linhas(QStringLiteral("6402")).front(),
              "6402|S|Outros calçados com sola exterior e parte superior de borracha ou plástico|Outros calçados "
              "com sola exterior e parte superior de borracha ou plástico|<null>|<null>|<null>");
    // The 8 starting rows plus the 4 new ones.
    EXPECT_EQ(contar(), 8 + 4);
    EXPECT_EQ(progresso.textos.value(0), QStringLiteral("Inserindo Dados Tabela TIPI - NCM..."));
    // Progress runs over all 11 lines of the file, header and blank line included, and stops on
    // the last.
    EXPECT_EQ(progresso.maximo, 11);
    EXPECT_EQ(progresso.posicao, 11);

    // A second run finds everything stored and changes nothing.
    EXPECT_EQ(dm->ImportarListaNCM(), 0);
    EXPECT_EQ(linhas(QStringLiteral("01")), esperado);
}

TEST_F(TabelaTipiImportTest, MissingFilesChangeNothing)
{
    // With neither file in the folder, both calls return 0 instead of throwing, and the table
    // keeps its 8 rows.
    EXPECT_EQ(dm->ImportarListaNCM(), 0);
    EXPECT_EQ(dm->AtualizarUnidadesTributarias(), 0);
    EXPECT_EQ(contar(), 8);
}

TEST_F(TabelaTipiImportTest, Utf8ListKeepsItsAccents)
{
    // The same kind of list written as UTF-8 rather than cp1252; the accents must come through
    // unchanged, so the reader has to handle both encodings.
    gravarArquivo(TdmTabelaTIPI::kArquivoLista,
                  QStringLiteral("NCM;DESCRICAO\n0201;Carnes de animais da espécie bovina, frescas\n").toUtf8());
    EXPECT_EQ(dm->ImportarListaNCM(), 1);
    EXPECT_EQ(linhas(QStringLiteral("0201")),
              Linhas{"0201|S|Carnes de animais da espécie bovina, frescas|Carnes de animais da espécie bovina, "
                     "frescas|<null>|<null>|<null>"});
}

// One malformed-file case. It holds the bytes written as the list, the count of lines that should
// be reported as ignored, and the number of the first of them. ignoradas is -1 when the import
// must throw, and primeira is 0 when the message is not checked for a first line.
struct CasoLinhaEstranha
{
    const char* nome;
    QByteArray conteudo;
    int ignoradas;  // lines skipped; -1: the file is refused
    int primeira;   // the first of them
};

// A line that is not "code;description" is skipped and told (how many, and the first); a file
// with no valid line at all is refused and the table stays as it was.
TEST_F(TabelaTipiImportTest, StrayLinesAreSkippedAndToldAndAFileWithoutAValidLineIsRefused)
{
    const QByteArray bom = cp1252({QStringLiteral("NCM;DESCRICAO"), QStringLiteral("0101;Cavalos"),
                                   QStringLiteral("0101.21.00;Reprodutores")});
    // The NUL case passes an explicit length of 11 so the zero bytes are kept. The cut line has no
    // line end at all. A five-digit code is Ignorada and is not counted. In the error page the
    // first line is not counted, so the first ignored line is 2.
    const std::vector<CasoLinhaEstranha> casos{
        {"a page line among the list", bom + "<html><body>404 Not Found</body></html>\r\n", 1, 4},
        {"letters in a code, twice", bom + "ABCD;Descrição\r\nX9;Y\r\n", 2, 4},
        {"control characters", bom + QByteArray("0101\0\0\0;x\r\n", 11), 1, 4},
        {"a line cut before its \";\"", bom + "0101.2", 1, 4},
        {"a code of another length is only left out", bom + "01012;Outra", 0, 0},
        {"an error page saved in its place", "<html>\r\n<body>Manutenção</body>\r\n</html>\r\n", -1, 2},
        {"the header alone", "NCM;DESCRICAO\r\n", -1, 0},
    };
    for (const CasoLinhaEstranha& c : casos) {
        SCOPED_TRACE(c.nome);
        gravarArquivo(TdmTabelaTIPI::kArquivoLista, c.conteudo);
        // Refused files must throw ESistemaError; reaching ADD_FAILURE means the import returned
        // normally.
        if (c.ignoradas < 0) {
            try {
                dm->ImportarListaNCM();
                ADD_FAILURE() << "no error";
            } catch (const ESistemaError& e) {
                EXPECT_TRUE(e.message().startsWith(QStringLiteral("O arquivo \"LISTA_NCM.csv\" não tem nenhuma linha válida")))
                    << e.message().toStdString();
                // The header-only case has no bad line to name, so only the start and end of the
                // message are checked.
                if (c.primeira > 0) {
                    EXPECT_TRUE(e.message().contains(QStringLiteral("a primeira, linha %1").arg(c.primeira)))
                        << e.message().toStdString();
                }
                EXPECT_TRUE(e.message().endsWith(QStringLiteral("A tabela não foi alterada.")));
            }
            // A refused file leaves nothing behind: no 0101 row, and the table still has 8 rows.
            EXPECT_TRUE(linhas(QStringLiteral("0101")).empty());
            EXPECT_EQ(contar(), 8);
            continue;
        }
        // Only the two valid lines of bom are stored, whatever the stray lines are.
        EXPECT_EQ(dm->ImportarListaNCM(), 2);
        EXPECT_EQ(linhas(QStringLiteral("0101")).size(), 2u);
        EXPECT_EQ(dm->IgnoradasLista().quantidade, c.ignoradas);
        // Descricao gives an empty text when nothing was ignored. Otherwise it names the file, the
        // count and the first line.
        const QString aviso = dm->IgnoradasLista().Descricao(TdmTabelaTIPI::kArquivoLista);
        if (c.ignoradas == 0) {
            EXPECT_TRUE(aviso.isEmpty());
        } else {
            EXPECT_TRUE(aviso.startsWith(QStringLiteral("Arquivo \"LISTA_NCM.csv\": %1 linha(s) ignorada(s)").arg(c.ignoradas)))
                << aviso.toStdString();
            EXPECT_TRUE(aviso.contains(QStringLiteral("a primeira foi a linha %1").arg(c.primeira))) << aviso.toStdString();
        }
        // Removes the two rows each accepted case stored, so the next case finds them new again
        // and imports 2.
        db::Query limpar;
        limpar.setConnection(Sistema()->connPrincipal());
        limpar.setSql(QStringLiteral("delete from TABELA_TIPI where CODIGO_TT starting with '0101'"));
        limpar.execSql();
    }
}

TEST_F(TabelaTipiImportTest, TributaryUnitsSetOnlyWhatTheirLinesAllow)
{
    gravarArquivo(TdmTabelaTIPI::kArquivoLista,
                  cp1252({QStringLiteral("NCM;DESCRICAO"), QStringLiteral("0101;Cavalos"),
                          QStringLiteral("01012100;Reprodutores"), QStringLiteral("01012900;Outros"),
                          QStringLiteral("01013000;Asininos")}));
    ASSERT_EQ(dm->ImportarListaNCM(), 4);
    // 01012100 has spaces around its unit and description, and 64041900 is a row that was already
    // in the table.
    gravarArquivo(TdmTabelaTIPI::kArquivoUnidades,
                  cp1252({QStringLiteral("NCM;UN_TRIB;DESC_UN"),         // a header only fails the checks
                          QStringLiteral("01012100; UN ; Unidade"),
                          QStringLiteral("01012900;;Unidade"),            // two pieces: nothing
                          QStringLiteral("010130000;KG;Quilograma"),      // nine characters: nothing
                          QStringLiteral("01013000;KG;Quilograma líquido"),
                          QStringLiteral("64041900;PAR;Pares")}));
    ProgressoGravado progresso;
    // Three rows change: 01012100 (UN and Unidade, trimmed), 01013000, and the existing 64041900.
    // The header, the empty unit and the nine-character code change nothing, so 01012900 keeps its
    // nulls.
    EXPECT_EQ(dm->AtualizarUnidadesTributarias(&progresso), 3);
    EXPECT_EQ(linhas(QStringLiteral("0101")),
              (Linhas{"0101|S|Cavalos|Cavalos|<null>|<null>|<null>",
                      "01012100|I|Reprodutores|Reprodutores|UN|Unidade|<null>",
                      "01012900|I|Outros|Outros|<null>|<null>|<null>",
                      "01013000|I|Asininos|Asininos|KG|Quilograma líquido|<null>"}));
    EXPECT_EQ(linhas(QStringLiteral("64041900")).front(),
              "64041900|I|Outros calçados com sola exterior de borracha ou plástico e parte superior de matérias "
              "têxteis|Outros calçados com sola exterior de borracha ou plástico e parte superior de matérias "
              "têxteis|PAR|Pares|<null>");
    EXPECT_EQ(progresso.textos.value(0), QStringLiteral("Atualizando Unidade Tributária..."));
    // Progress counts all 6 lines, header included.
    EXPECT_EQ(progresso.posicao, 6);
}

TEST_F(TabelaTipiImportTest, UnitRefusedByTheDatabaseUndoesTheWholeFile)
{
    // There is no header here, and the third line carries a unit the database rejects.
    gravarArquivo(TdmTabelaTIPI::kArquivoUnidades,
                  cp1252({QStringLiteral("64041900;PAR;Pares"), QStringLiteral("64035900;UN;Unidade"),
                          QStringLiteral("64039190;UNIDADE-MUITO-LONGA-DEMAIS;Unidade")}));
    try {
        dm->AtualizarUnidadesTributarias();
        ADD_FAILURE() << "no error";
    } catch (const ESistemaError& e) {
        // The error names the file and the line that failed.
        EXPECT_TRUE(e.message().contains(QStringLiteral("\"ncm_un_trib.csv\", linha 3"))) << e.message().toStdString();
    }
    // The first two lines were applied before the failure but are undone. 64041900 still has null
    // unit fields, and 64035900 keeps its earlier PAR/Pares instead of UN/Unidade.
    EXPECT_EQ(linhas(QStringLiteral("64041900")).front().substr(0, 9), "64041900|");
    EXPECT_NE(linhas(QStringLiteral("64041900")).front().find("|<null>|<null>|<null>"), std::string::npos);
    EXPECT_NE(linhas(QStringLiteral("64035900")).front().find("|PAR|Pares|"), std::string::npos);
}

TEST_F(TabelaTipiImportTest, SectionsAndTheirItems)
{
    // All three stored sections are listed; AbrirItens then lists only the eight-digit items under
    // the given section.
    dm->AbrirSecoes();
    QStringList secoes;
    for (dm->cdsSecao()->first(); !dm->cdsSecao()->eof(); dm->cdsSecao()->next())
        secoes.append(dm->cdsSecao()->fieldByName(QStringLiteral("CODIGO_TT")).asString());
    EXPECT_EQ(secoes, (QStringList{"6402", "6403", "6404"}));
    dm->AbrirItens(QStringLiteral("6403"));
    QStringList itens;
    for (dm->cdsTabTipi()->first(); !dm->cdsTabTipi()->eof(); dm->cdsTabTipi()->next())
        itens.append(dm->cdsTabTipi()->fieldByName(QStringLiteral("CODIGO_TT")).asString());
    EXPECT_EQ(itens, (QStringList{"64035900", "64039190"}));
}

TEST_F(TabelaTipiImportTest, InsertingAnItemChecksItAndLogsIt)
{
    // The item set is opened on 6402, and the inserted item is expected to become its current
    // record.
    dm->AbrirItens(QStringLiteral("6402"));
    struct Caso
    {
        QString codigo, descricao, mensagem;
    };
    // The four refusals are a six-digit code, letters in the code, a code already stored, and a
    // description that is only spaces.
    const QList<Caso> recusados{
        {QStringLiteral("640212"), QStringLiteral("x"), QStringLiteral("Código NCM inválido.")},
        {QStringLiteral("6402AB12"), QStringLiteral("x"), QStringLiteral("Código NCM inválido.")},
        {QStringLiteral("64022000"), QStringLiteral("x"), QStringLiteral("O NCM informado já está cadastrado.")},
        {QStringLiteral("64021200"), QStringLiteral("  "), QStringLiteral("Informe a Descrição do NCM.")},
    };
    for (const Caso& c : recusados) {
        m_boxes.clear();
        EXPECT_FALSE(dm->InserirNCM(c.codigo, c.descricao, QString()));
        // Each refusal shows exactly one warning box and returns false, with no row added.
        ASSERT_EQ(m_boxes.count(), 1);
        EXPECT_EQ(m_boxes.last().kind, MessageBoxes::Kind::Warning);
        EXPECT_EQ(m_boxes.last().text, c.mensagem);
    }
    EXPECT_EQ(contar(), 8);
    // Refused inserts write no audit row.
    EXPECT_TRUE(log().empty());

    m_boxes.clear();
    // The third argument goes to the unit column; the description fills both description columns
    // and the unit description stays null.
    EXPECT_TRUE(dm->InserirNCM(QStringLiteral("64021200"), QStringLiteral("Calçados para esqui"), QStringLiteral("PAR")));
    EXPECT_EQ(m_boxes.count(), 0);
    EXPECT_EQ(linhas(QStringLiteral("64021200")),
              Linhas{"64021200|I|Calçados para esqui|Calçados para esqui|PAR|<null>|<null>"});
    // An audit row reads code ; table ; action ; user ; old value ; new value, and the last two
    // are empty for an insert.
    EXPECT_EQ(log(), Linhas{"64021200 ; TABELA_TIPI ; INSERIDO ; MARIA ;  ; "});
    EXPECT_EQ(dm->SecaoAberta(), QStringLiteral("6402"));
    EXPECT_EQ(dm->cdsTabTipi()->fieldByName(QStringLiteral("CODIGO_TT")).asString(), QStringLiteral("64021200"));
}

TEST_F(TabelaTipiImportTest, AnItemIsNotStoredWithoutItsAuditRow)
{
    // The audit writer is replaced by one that always throws.
    dm->GravarLog = [](const QString&, const QString&, const QString&, const QString&, const QString&) {
        throw ESistemaError(QStringLiteral("log indisponível"));
    };
    EXPECT_THROW(dm->InserirNCM(QStringLiteral("64021200"), QStringLiteral("Esqui"), QString()), ESistemaError);
    // The error from the audit write leaves no row behind, so an item and its audit row are stored
    // together or not at all.
    EXPECT_TRUE(linhas(QStringLiteral("64021200")).empty());
}

TEST_F(TabelaTipiImportTest, DeletingAnItemNeedsNoUnitAndAConfirmation)
{
    db::Query q;
    q.setConnection(Sistema()->connPrincipal());
    // Gives 64035900 a unit code with no unit description; the steps below show that this alone
    // does not block deletion.
    q.setSql(QStringLiteral("update TABELA_TIPI set UN_TRIB_TT = 'PAR', DESC_UN_TRIB_TT = null where CODIGO_TT = '64035900'"));
    q.execSql();

    // Opens the items of the code's section (its first four characters) and moves the cursor onto
    // the code.
    auto posicionar = [&](const QString& codigo) {
        dm->AbrirItens(codigo.left(4));
        ASSERT_TRUE(dm->cdsTabTipi()->locate(QStringLiteral("CODIGO_TT"), {db::Value(codigo)}));
    };
    posicionar(QStringLiteral("64022000"));
    // 64022000 is refused with an error box, and no confirmation is asked.
    EXPECT_FALSE(dm->ExcluirNCM());
    ASSERT_EQ(m_boxes.count(), 1);
    EXPECT_EQ(m_boxes.last().kind, MessageBoxes::Kind::Error);
    EXPECT_EQ(m_boxes.last().text, QStringLiteral("Não é permitido a exclusão de NCM com Unidade Tributária."));
    EXPECT_EQ(linhas(QStringLiteral("64022000")).size(), 1u);

    m_boxes.clear();
    posicionar(QStringLiteral("64035900"));
    // The queued "no" answers the confirmation question, so the row stays and no audit row is
    // written.
    m_boxes.enqueueAnswer(false);
    EXPECT_FALSE(dm->ExcluirNCM());
    EXPECT_EQ(m_boxes.last().kind, MessageBoxes::Kind::Question);
    EXPECT_EQ(m_boxes.last().text, QStringLiteral("Confirma a Exclusão do NCM Selecionado?"));
    EXPECT_EQ(linhas(QStringLiteral("64035900")).size(), 1u);
    EXPECT_TRUE(log().empty());

    m_boxes.enqueueAnswer(true);
    EXPECT_TRUE(dm->ExcluirNCM());
    EXPECT_TRUE(linhas(QStringLiteral("64035900")).empty());
    EXPECT_EQ(log(), Linhas{"64035900 ; TABELA_TIPI ; EXCLUIDO ; MARIA ;  ; "});
    // The section had two items, so one is left in the open data set.
    EXPECT_EQ(dm->cdsTabTipi()->recordCount(), 1);
}

TEST_F(TabelaTipiImportTest, RatesAreStoredAndLogged)
{
    dm->AbrirItens(QStringLiteral("6404"));
    // The comma form "1,5" is stored as 1.50 and logged with an empty old value.
    dm->AlterarAliquota(QStringLiteral("64041900"), QStringLiteral("1,5"));
    dm->AlterarAliquota(QStringLiteral("64041900"), QStringLiteral("1.50")); // same value: nothing
    // An empty text clears the rate, logged as going from 1.50 to empty.
    dm->AlterarAliquota(QStringLiteral("64041900"), QString());
    // Text that is not a number and a negative value both throw and write no audit row.
    EXPECT_THROW(dm->AlterarAliquota(QStringLiteral("64041900"), QStringLiteral("abc")), ESistemaError);
    EXPECT_THROW(dm->AlterarAliquota(QStringLiteral("64041900"), QStringLiteral("-1")), ESistemaError);
    EXPECT_EQ(log(), (Linhas{"64041900 ; TABELA_TIPI ; ALIQ_RET_TT ; MARIA ;  ; 1.50",
                             "64041900 ; TABELA_TIPI ; ALIQ_RET_TT ; MARIA ; 1.50 ; "}));
    // After the clear, the rate column is null again.
    EXPECT_NE(linhas(QStringLiteral("64041900")).front().find("|<null>|<null>|<null>"), std::string::npos);
}

TEST(ArquivoNCMTest, LinesOfTheList)
{
    struct Caso
    {
        QString linha;
        ArquivoNCM::Linha tipo;
        QString codigo, tipoReg;
    };
    using L = ArquivoNCM::Linha;
    // Dots and surrounding quotes are stripped from the code. Codes of other lengths and empty
    // descriptions are Ignorada. A line without ';', or whose code is not a number like the
    // header, is Malformada.
    const QList<Caso> casos{
        {QStringLiteral("0101;Cavalos"), L::Valida, QStringLiteral("0101"), QStringLiteral("S")},
        {QStringLiteral("0101.21.00;Reprodutores"), L::Valida, QStringLiteral("01012100"), QStringLiteral("I")},
        {QStringLiteral("\"0101.21.00\";\"Reprodutores\""), L::Valida, QStringLiteral("01012100"), QStringLiteral("I")},
        {QStringLiteral("01;X"), L::Ignorada, QStringLiteral("01"), QString()},
        {QStringLiteral("0101;"), L::Ignorada, QStringLiteral("0101"), QString()},
        {QStringLiteral("   "), L::Ignorada, QString(), QString()},
        {QStringLiteral("sem separador"), L::Malformada, QString(), QString()},
        {QStringLiteral("NCM;DESCRICAO"), L::Malformada, QString(), QString()},
    };
    for (const Caso& c : casos) {
        TRegNCM reg;
        // reg is new for each case. The parser fills Codigo even for ignored lines, but sets Tipo
        // only for valid ones.
        EXPECT_EQ(ArquivoNCM::LerLinhaLista(c.linha, reg), c.tipo) << c.linha.toStdString();
        EXPECT_EQ(reg.Codigo, c.codigo) << c.linha.toStdString();
        EXPECT_EQ(reg.Tipo, c.tipoReg) << c.linha.toStdString();
    }
    // Decodificar gets two different byte forms of the same word and must return the same text for
    // both.
    EXPECT_EQ(ArquivoNCM::Decodificar("Cal\xe7" "ado"), QStringLiteral("Calçado"));
    EXPECT_EQ(ArquivoNCM::Decodificar("\xEF\xBB\xBF" "Cal\xc3\xa7" "ado"), QStringLiteral("Calçado"));
    // Lines splits on CRLF, lone CR and lone LF alike, and the line end at the end of the text
    // adds no empty entry.
    EXPECT_EQ(ArquivoNCM::Linhas(QStringLiteral("a\r\nb\rc\n")), (QStringList{"a", "b", "c"}));
}

} // namespace
