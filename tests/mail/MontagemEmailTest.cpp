/*
 * Tests the pieces that build an outgoing message, with no server and no window. It covers the
 * rewriting of local pictures in an HTML body into numbered content ids, the address check, RFC
 * 5322 dates, header text encoding, display-name formatting and the recipient list model. Each
 * test calls the static functions or the model directly and compares the result with fixed
 * strings. The picture cases run as a parameterised suite, one instance per case, named after its
 * nome field.
 */
#include "mail/EnvioEmail.h"
#include "mail/ImagensEmail.h"
#include "mail/ListaDestinatarios.h"
#include "mail/MontadorMime.h"

#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// One picture-rewriting case: the HTML in, the HTML expected back, and the local files expected as
// attachments, in order of first appearance.
struct CasoImagens
{
    // Becomes the gtest instance name, so it must be a plain identifier with no spaces.
    const char* nome;
    QString html;
    QString esperado;
    QStringList caminhos;
};

class ImagensEmailTest : public ::testing::TestWithParam<CasoImagens>
{
};

TEST_P(ImagensEmailTest, LocalPicturesBecomeNumberedContentIds)
{
    const CasoImagens& c = GetParam();
    const ImagensEmail::Resultado r = ImagensEmail::Reescrever(c.html);
    EXPECT_EQ(r.html.toStdString(), c.esperado.toStdString());
    QStringList caminhos, ids;
    for (const TImagemAnexo& i : r.imagens) {
        caminhos.append(i.Caminho);
        ids.append(i.ContentId);
    }
    // The paths are compared as a whole list, so their order and the merging of repeats are
    // checked as well as their values.
    EXPECT_EQ(caminhos, c.caminhos);
    // The n-th picture must carry n padded to six digits: the second picture gives "000002", the
    // same id the HTML now points to.
    for (int i = 0; i < ids.size(); ++i)
        EXPECT_EQ(ids[i], QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')));
}

// The cases cover both quote styles and file URLs with percent escapes. A repeated file gives one
// part and one reused id. Remote, data and existing cid sources are left alone. A src outside an
// img tag is ignored. HTML entities are decoded before the path is read.
INSTANTIATE_TEST_SUITE_P(
    Casos, ImagensEmailTest,
    ::testing::Values(
        CasoImagens{
            "DuasImagens",
            QStringLiteral("<p><img src=\"/tmp/a.png\" /> e <img width=\"3\" src=\"/tmp/b.jpg\"></p>"),
            QStringLiteral("<p><img src=\"cid:000001\" /> e <img width=\"3\" src=\"cid:000002\"></p>"),
            {QStringLiteral("/tmp/a.png"), QStringLiteral("/tmp/b.jpg")}},
        CasoImagens{"UrlDeArquivoEAspasSimples",
                    QStringLiteral("<img src='file:///tmp/c%20d.png'>"),
                    QStringLiteral("<img src='cid:000001'>"),
                    {QStringLiteral("/tmp/c d.png")}},
        CasoImagens{"MesmaImagemDuasVezesUmaParte",
                    QStringLiteral("<img src=\"/tmp/a.png\"><img src=\"/tmp/a.png\">"),
                    QStringLiteral("<img src=\"cid:000001\"><img src=\"cid:000001\">"),
                    {QStringLiteral("/tmp/a.png")}},
        CasoImagens{
            "RemotasEEmbutidasFicam",
            QStringLiteral("<img src=\"https://x.example/a.png\"><img src=\"data:image/png;base64,AA\">"
                           "<img src=\"cid:9\">"),
            QStringLiteral("<img src=\"https://x.example/a.png\"><img src=\"data:image/png;base64,AA\">"
                           "<img src=\"cid:9\">"),
            {}},
        CasoImagens{"SrcForaDeImgNaoConta",
                    QStringLiteral("<script src=\"/tmp/x.js\"></script>src=\"/tmp/y\""),
                    QStringLiteral("<script src=\"/tmp/x.js\"></script>src=\"/tmp/y\""),
                    {}},
        CasoImagens{"EntidadesNoCaminho",
                    QStringLiteral("<img src=\"/tmp/a&amp;b.png\">"),
                    QStringLiteral("<img src=\"cid:000001\">"),
                    {QStringLiteral("/tmp/a&b.png")}}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(EnderecoEmailTest, AnAddressNeedsOneAtBetweenANameAndADomain)
{
    for (const char* bom : {"a@b.com", "joao.silva+loja@sub.example.com.br", "x@localhost"})
        EXPECT_TRUE(EnvioEmail::EnderecoValido(QString::fromLatin1(bom))) << bom;
    // The refused list covers a missing or doubled at sign, an empty name or domain label, a
    // space, a CRLF that would inject a header, angle brackets, two addresses and a trailing dot.
    for (const char* ruim : {"", "semarroba", "@b.com", "a@", "a@@b.com", "a@b@c.com", "a b@c.com",
                             "a@b.com\r\nBcc: x@y", "<a@b.com>", "a@b.com;c@d.com", "a@.com", "a@b.com."})
        EXPECT_FALSE(EnvioEmail::EnderecoValido(QString::fromLatin1(ruim))) << ruim;
}

TEST(CabecalhoEmailTest, DatesAreRfc5322WithEnglishNamesAndTheOffset)
{
    // A fixed offset of minus three hours must come out as -0300, with English day and month names
    // whatever the locale.
    const QDateTime d(QDate(2026, 3, 7), QTime(9, 5, 1), QTimeZone(-3 * 3600));
    EXPECT_EQ(MontadorMime::DataRfc5322(d).toStdString(), "Sat, 07 Mar 2026 09:05:01 -0300");
    // A half-hour offset shows that minutes are written too: +5:30 becomes +0530.
    const QDateTime l(QDate(2026, 12, 25), QTime(23, 59, 59), QTimeZone(5 * 3600 + 1800));
    EXPECT_EQ(MontadorMime::DataRfc5322(l).toStdString(), "Fri, 25 Dec 2026 23:59:59 +0530");
}

TEST(CabecalhoEmailTest, NonAsciiTextBecomesShortEncodedWordsThatDecodeBack)
{
    EXPECT_EQ(MontadorMime::TextoCabecalho(QStringLiteral("Plain subject")).toStdString(), "Plain subject");
    // A line break typed into a subject must not start a header of its own.
    EXPECT_EQ(MontadorMime::TextoCabecalho(QStringLiteral("a\r\nBcc: x@y")).toStdString(), "a  Bcc: x@y");

    // Two-byte and four-byte UTF-8 characters, in a text long enough to need several encoded
    // words, so a split that cut a character would show.
    const QString texto = QStringLiteral("Relatório de produção — ações de março, versão çãõ ") +
                          QString(20, QChar(0x00e9)) + QStringLiteral(" 😀 fim");
    const QByteArray cab = MontadorMime::TextoCabecalho(texto);
    QString decodificado;
    static const QRegularExpression palavra(QStringLiteral("^=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?=$"));
    for (const QByteArray& linha : cab.split('\n')) {
        const QString p = QString::fromLatin1(linha).trimmed();
        // 75 characters is the RFC 2047 limit for one encoded word, including its delimiters.
        EXPECT_LE(p.size(), 75) << p.toStdString();
        const auto m = palavra.match(p);
        ASSERT_TRUE(m.hasMatch()) << p.toStdString();
        // Each word holds whole characters: it decodes alone.
        const QByteArray bytes = QByteArray::fromBase64(m.captured(1).toLatin1());
        // Bytes that are not whole UTF-8 characters would turn into replacement characters and
        // re-encode differently, so equality proves the word ends on a character boundary.
        EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes);
        decodificado += QString::fromUtf8(bytes);
    }
    // Joining the decoded words must give back the exact text, so nothing is lost or doubled where
    // the text was split.
    EXPECT_EQ(decodificado, texto);
}

TEST(CabecalhoEmailTest, SenderNamesAreQuotedOrEncodedAsNeeded)
{
    EXPECT_EQ(MontadorMime::Endereco(QString(), QStringLiteral("a@b.com")).toStdString(), "a@b.com");
    EXPECT_EQ(MontadorMime::Endereco(QStringLiteral("Loja Central"), QStringLiteral("a@b.com")).toStdString(),
              "Loja Central <a@b.com>");
    // A comma or quote in the name forces a quoted string, with each inner quote escaped by a
    // backslash.
    EXPECT_EQ(
        MontadorMime::Endereco(QStringLiteral("Silva, \"Jr\""), QStringLiteral("a@b.com")).toStdString(),
        "\"Silva, \\\"Jr\\\"\" <a@b.com>");
    // A non-ASCII name becomes a base64 encoded word; the address itself stays bare in angle
    // brackets.
    EXPECT_EQ(MontadorMime::Endereco(QStringLiteral("Calçados"), QStringLiteral("a@b.com")).toStdString(),
              "=?UTF-8?B?Q2Fsw6dhZG9z?= <a@b.com>");
}

TEST(ListaDestinatariosTest, AddressesAreLowerCasedListedOnceAndKeptInOrder)
{
    ListaDestinatarios lista;
    // The tester checks the model's signals and indexes while rows are added and removed; Warning
    // mode reports a broken rule as a warning rather than aborting.
    QAbstractItemModelTester tester(&lista, QAbstractItemModelTester::FailureReportingMode::Warning);
    // Surrounding spaces are trimmed and the address is lower-cased before it is stored.
    EXPECT_TRUE(lista.Adicionar(QStringLiteral("  Zeca@Loja.com "), QStringLiteral("Manual")));
    EXPECT_TRUE(lista.Adicionar(QStringLiteral("ana@loja.com"), QStringLiteral("Cliente")));
    // A duplicate that differs only in case is refused and keeps the first entry's type.
    EXPECT_FALSE(lista.Adicionar(QStringLiteral("ZECA@LOJA.COM"), QStringLiteral("Fornecedor")));
    EXPECT_FALSE(lista.Adicionar(QStringLiteral("   "), QStringLiteral("Manual")));
    EXPECT_TRUE(lista.Adicionar(QStringLiteral("bia@loja.com"), QStringLiteral("Representante")));
    // The addresses were added as zeca, ana, bia, yet come back alphabetical.
    EXPECT_EQ(lista.Enderecos(), (QStringList{QStringLiteral("ana@loja.com"), QStringLiteral("bia@loja.com"),
                                              QStringLiteral("zeca@loja.com")}));
    // Row 2 is zeca, still of type Manual, because the later Fornecedor add was refused.
    EXPECT_EQ(lista.Tipo(2), QStringLiteral("Manual"));
    EXPECT_EQ(lista.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Endereço"));
    lista.Remover(1);
    // A row past the end changes nothing.
    lista.Remover(7);
    EXPECT_EQ(lista.Enderecos(),
              (QStringList{QStringLiteral("ana@loja.com"), QStringLiteral("zeca@loja.com")}));
}

} // namespace
