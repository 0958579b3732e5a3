/*
 * Table-driven checks of the TextoRotinas text routines: accent removal, symbol substitution,
 * blank collapsing, their combination in LimparTexto, HTML escaping, digit extraction, zero
 * padding, splitting, and an MD5 hex digest and Base64 taken over the text's Windows-1252 bytes.
 * Most tests go through conferir, which runs a QString-to-QString routine on each input and names
 * the failing input.
 */
#include "core/TextoRotinas.h"

#include <gtest/gtest.h>

namespace {

// One input paired with the exact output the routine must return for it.
struct Caso
{
    QString entrada;
    QString esperado;
};

// Takes a plain function pointer, so only routines of the form QString(const QString&) fit;
// CompletarZeros and SepararTexto take more arguments and are checked directly instead.
void conferir(QString (*rotina)(const QString&), std::initializer_list<Caso> casos)
{
    for (const Caso& c : casos)
        EXPECT_EQ(rotina(c.entrada), c.esperado) << c.entrada.toStdString();
}

// Only characters listed in the routine's table are changed: è, ñ and ÿ are accented letters too,
// but they pass through untouched.
TEST(TextoRotinas, RemoverAcentosSoDaTabela)
{
    conferir(TextoRotinas::RemoverAcentos,
             {
                 {QStringLiteral("áÁâÂãÃàÀéÉêÊíÍóÓõÕôÔúÚüÜçÇ"), QStringLiteral("aAaAaAaAeEeEiIoOoOoOuUuUcC")},
                 {QStringLiteral("Ação e Coração"), QStringLiteral("Acao e Coracao")},
                 // Outside the table: left as they are.
                 {QStringLiteral("èñÿ€"), QStringLiteral("èñÿ€")},
                 {QString(), QString()},
             });
}

// Table accents are stripped, and any other character that is not printable ASCII becomes one
// blank: in "São Paulo ñ" the ã becomes a and the ñ a blank, while the printable '~' stays.
TEST(TextoRotinas, RemoverAcentosEspeciaisTrocaORestoPorBranco)
{
    conferir(TextoRotinas::RemoverAcentosEspeciais,
             {
                 {QStringLiteral("São Paulo ñ"), QStringLiteral("Sao Paulo  ")},
                 {QStringLiteral("a~b"), QStringLiteral("a~b")},
                 {QStringLiteral("x\u007Fy€z"), QStringLiteral("x y z")},
                 // A character outside the basic plane is one character, so one blank.
                 {QStringLiteral("a\U0001F600b"), QStringLiteral("a b")},
             });
}

TEST(TextoRotinas, SubstituirSimbolos)
{
    // º and ª become o and a, § becomes "Par.", ° becomes o and the acute accent ´ is dropped;
    // "Conceição" shows that accents are removed here as well, while ñ is outside the table.
    conferir(TextoRotinas::SubstituirSimbolos,
             {
                 {QStringLiteral("Nº 5, 2ª via, § 3º, 20°C"), QStringLiteral("No 5, 2a via, Par. 3o, 20oC")},
                 {QStringLiteral("Conceição d´Água"), QStringLiteral("Conceicao dAgua")},
                 {QStringLiteral("ñ"), QStringLiteral("ñ")},
             });
}

TEST(TextoRotinas, RemoverEspacosDuplos)
{
    // Leading and trailing blanks are trimmed as well, so an input made only of blanks yields an
    // empty string.
    conferir(TextoRotinas::RemoverEspacosDuplos, {
                                                     {QStringLiteral("  a   b "), QStringLiteral("a b")},
                                                     {QStringLiteral("a b"), QStringLiteral("a b")},
                                                     {QStringLiteral("    "), QString()},
                                                     {QStringLiteral("x  y  z"), QStringLiteral("x y z")},
                                                 });
}

TEST(TextoRotinas, LimparTexto)
{
    // CR LF becomes a single blank, the tab is removed ("10\t§" gives "10Par."), and symbols and
    // accents are replaced. In the second case the blanks put in for ñ and € are neither collapsed
    // nor trimmed, which leaves "Preco" followed by four blanks.
    conferir(TextoRotinas::LimparTexto, {
                                            {QStringLiteral("  Endereço:\r\nRua São João,  nº 10\t§ 2 "),
                                             QStringLiteral("Endereco: Rua Sao Joao, no 10Par. 2")},
                                            {QStringLiteral("Preço ñ €"), QStringLiteral("Preco    ")},
                                        });
}

TEST(TextoRotinas, TextoParaHtml)
{
    // &, ', <, > and " become entities, accents are removed, and blanks are collapsed and trimmed
    // as in LimparTexto.
    conferir(TextoRotinas::TextoParaHtml,
             {
                 {QStringLiteral("Preço & 'x'"), QStringLiteral("Preco &amp; &#39;x&#39;")},
                 {QStringLiteral("<b>\"a\"</b>"), QStringLiteral("&lt;b&gt;&quot;a&quot;&lt;/b&gt;")},
                 // A line feed disappears; a carriage return after a letter becomes a blank.
                 {QStringLiteral("linha1\nlinha2"), QStringLiteral("linha1linha2")},
                 {QStringLiteral("linha1\r\nlinha2"), QStringLiteral("linha1 linha2")},
                 {QStringLiteral("a \r\n b"), QStringLiteral("a b")},
                 {QStringLiteral("  a    b\t "), QStringLiteral("a b")},
                 // Characters above 126 by their Windows-1252 code; not in the code page: by code point.
                 {QStringLiteral("ñ€°ÿ"), QStringLiteral("&#241;&#128;&#176;&#255;")},
                 {QStringLiteral("a\u007Fb"), QStringLiteral("a&#127;b")},
                 {QStringLiteral("„™"), QStringLiteral("&#132;&#153;")},
                 {QStringLiteral("ł\U0001F600"), QStringLiteral("&#322;&#128512;")},
                 {QString(), QString()},
             });
}

TEST(TextoRotinas, SomenteNumeros)
{
    conferir(TextoRotinas::SomenteNumeros, {
                                               {QStringLiteral("R$ 1.234,56"), QStringLiteral("123456")},
                                               {QStringLiteral("abc"), QString()},
                                           });
}

TEST(TextoRotinas, CompletarZeros)
{
    // Pads on the left to the given width; input already that long or longer is returned as it is,
    // empty input becomes all zeros, and a negative width changes nothing.
    EXPECT_EQ(TextoRotinas::CompletarZeros(QStringLiteral("7"), 3), QStringLiteral("007"));
    EXPECT_EQ(TextoRotinas::CompletarZeros(QStringLiteral("1234"), 3), QStringLiteral("1234"));
    EXPECT_EQ(TextoRotinas::CompletarZeros(QStringLiteral("123"), 3), QStringLiteral("123"));
    EXPECT_EQ(TextoRotinas::CompletarZeros(QString(), 2), QStringLiteral("00"));
    EXPECT_EQ(TextoRotinas::CompletarZeros(QStringLiteral("5"), -1), QStringLiteral("5"));
}

TEST(TextoRotinas, SepararTexto)
{
    // Each piece is trimmed and empty pieces are dropped, so " x |  | y z |" yields "x" and "y z",
    // and ";;" yields no pieces at all.
    const struct
    {
        QString texto;
        QChar delimitador;
        QStringList pecas;
    } casos[] = {
        {QStringLiteral("a; b;;c"), QLatin1Char(';'), {"a", "b", "c"}},
        {QStringLiteral(" x |  | y z |"), QLatin1Char('|'), {"x", "y z"}},
        {QStringLiteral("sem delimitador"), QLatin1Char(';'), {"sem delimitador"}},
        {QStringLiteral(";;"), QLatin1Char(';'), {}},
        {QString(), QLatin1Char(';'), {}},
    };
    for (const auto& c : casos) {
        QStringList lista;
        TextoRotinas::SepararTexto(c.texto, c.delimitador, lista);
        EXPECT_EQ(lista, c.pecas) << c.texto.toStdString();
    }

    // The pieces are added after what the list already holds.
    QStringList lista{QStringLiteral("antes")};
    TextoRotinas::SepararTexto(QStringLiteral("a,b"), QLatin1Char(','), lista);
    EXPECT_EQ(lista, QStringList({"antes", "a", "b"}));
}

TEST(TextoRotinas, ResumoHexEBase64SobreOsBytesWindows1252)
{
    // The digest is expected as lowercase hex. Base64 pads with '=', so the single byte of "€"
    // gives four characters ending in two '=', and empty text gives an empty string.
    const struct
    {
        QString texto;
        const char* md5;
        const char* base64;
    } casos[] = {
        {QString(), "d41d8cd98f00b204e9800998ecf8427e", ""},
        {QStringLiteral("abc"), "900150983cd24fb0d6963f7d28e17f72", "YWJj"},
        {QStringLiteral("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6",
         "VGhlIHF1aWNrIGJyb3duIGZveCBqdW1wcyBvdmVyIHRoZSBsYXp5IGRvZw=="},
        {QStringLiteral("Man"), "627661c621eab1b7b298abc47d1a250d", "TWFu"},
        // "ç" is the one byte E7, "€" the byte 80, not their UTF-8 sequences.
        {QStringLiteral("Preço"), "320f55113420e2723c14a1e3a1d16ddd", "UHJl528="},
        {QStringLiteral("€"), "8d39dd7eef115ea6975446ef4082951f", "gA=="},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(TextoRotinas::ResumoHex(c.texto), QLatin1String(c.md5)) << c.texto.toStdString();
        EXPECT_EQ(TextoRotinas::CodificarBase64(c.texto), QLatin1String(c.base64)) << c.texto.toStdString();
    }
}

} // namespace
