/*
 * Pins down how IniFile reads settings text. Lookup of sections and keys ignores case, blanks and
 * tabs are trimmed, one matching pair of quotes is removed and comment lines are skipped. When a
 * section or key repeats, the first one wins. Integers and floats are parsed with a fallback
 * default. Most tests parse in memory with IniFile::fromText. The last two use a real file in a
 * temporary directory, one checking Windows-1252 text with CRLF line ends and one showing that a
 * missing file reads as empty. The string rules run as a parameterised suite, one table row per
 * behaviour.
 */
#include "core/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One readString scenario. name labels a failure, text is the whole settings content, and section
// and key are what is asked for.
struct StringCase
{
    const char* name;
    const char* text;
    const char* section;
    const char* key;
    const char* expected; // with default "DEF"
};

// An expected "DEF" means the default came back. An empty expected means the key exists with an
// empty value, which is not the same as a missing key. Keys that sit before the first header, or
// in a later section whose name repeats an earlier one ignoring case, cannot be reached.
const StringCase kStringCases[] = {
    {"section and key ignore case", "[Banco]\nBanco=DevartFireBird\n", "BANCO", "banco", "DevartFireBird"},
    {"blanks around name and value", "[ Paths ]\n  DB  =   C:\\dados.fdb  \n", "Paths", "DB",
     "C:\\dados.fdb"},
    {"tabs are blanks too", "[A]\n\tk\t=\tv\t\n", "A", "k", "v"},
    {"double quotes removed", "[A]\nk=\"  quoted  \"\n", "A", "k", "  quoted  "},
    {"single quotes removed", "[A]\nk='x'\n", "A", "k", "x"},
    {"only one pair of quotes removed", "[A]\nk=\"\"x\"\"\n", "A", "k", "\"x\""},
    {"unmatched quotes kept", "[A]\nk=\"x'\n", "A", "k", "\"x'"},
    {"lone quote kept", "[A]\nk=\"\n", "A", "k", "\""},
    {"first key wins", "[A]\nk=1\nK=2\n", "A", "k", "1"},
    {"first section wins", "[A]\nx=1\n[a]\nk=2\n", "A", "k", "DEF"},
    {"commented key ignored", "[A]\n;k=1\n", "A", "k", "DEF"},
    {"commented key after blanks ignored", "[A]\n   ;k=1\nk=2\n", "A", "k", "2"},
    {"empty value is not the default", "[A]\nk=\n", "A", "k", ""},
    {"equals sign inside the value", "[A]\nk=a=b\n", "A", "k", "a=b"},
    {"key of another section", "[A]\nk=1\n[B]\nj=2\n", "B", "k", "DEF"},
    {"missing section", "[A]\nk=1\n", "Z", "k", "DEF"},
    {"lines before any section are unreachable", "k=1\n[A]\n", "A", "k", "DEF"},
    {"section name with blanks inside", "[Intervalo Dias Dup]\nDias=30\n", "intervalo dias dup", "DIAS",
     "30"},
    {"CR-only line ends", "[A]\rk=1\rj=2\r", "A", "j", "2"},
};

class IniFileStringTest : public ::testing::TestWithParam<StringCase>
{
};

TEST_P(IniFileStringTest, ReadsAsTheProfileFunctions)
{
    const StringCase& c = GetParam();
    // Each row is parsed from its own text, so the cases do not affect one another.
    const IniFile ini = IniFile::fromText(QString::fromUtf8(c.text));
    EXPECT_EQ(ini.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QStringLiteral("DEF")),
              QString::fromUtf8(c.expected))
        << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, IniFileStringTest, ::testing::ValuesIn(kStringCases));

// Surrounding blanks and a sign are accepted, and hex may be written with 0x or $ (0x1A is 26, $10
// is 16). Trailing letters, a fraction, empty text, a word, a value beyond int range or a missing
// key all give the default 99.
TEST(IniFileTest, ReadIntegerFallsBackToDefaultUnlessTheWholeTextIsANumber)
{
    const IniFile ini = IniFile::fromText(QStringLiteral("[N]\nplain=12\nblanks=  -7  \nplus=+3\nhex=0x1A\n"
                                                         "dollar=$10\nsuffix=12a\nempty=\nword=abc\n"
                                                         "huge=99999999999\nfloat=1.5\n"));
    const struct
    {
        const char* key;
        int expected;
    } cases[] = {{"plain", 12}, {"blanks", -7}, {"plus", 3},  {"hex", 26},   {"dollar", 16}, {"suffix", 99},
                 {"empty", 99}, {"word", 99},   {"huge", 99}, {"float", 99}, {"missing", 99}};
    for (const auto& c : cases)
        EXPECT_EQ(ini.readInteger(QStringLiteral("N"), QString::fromLatin1(c.key), 99), c.expected) << c.key;
}

// Either '.' or ',' is the decimal separator, so 2,25 gives 2.25 and -0,5 gives -0.5. Text with
// both separators, such as 1.234,5, is not a number and gives the passed default 7.0. Without a
// passed default, word and missing give 0.0.
TEST(IniFileTest, ReadFloatAcceptsEitherDecimalSeparator)
{
    const IniFile ini = IniFile::fromText(
        QStringLiteral("[F]\ndot=1.5\ncomma=2,25\nint=3\nword=abc\nboth=1.234,5\nneg=-0,5\n"));
    EXPECT_DOUBLE_EQ(ini.readFloat(QStringLiteral("F"), QStringLiteral("dot")), 1.5);
    EXPECT_DOUBLE_EQ(ini.readFloat(QStringLiteral("F"), QStringLiteral("comma")), 2.25);
    EXPECT_DOUBLE_EQ(ini.readFloat(QStringLiteral("F"), QStringLiteral("int")), 3.0);
    EXPECT_DOUBLE_EQ(ini.readFloat(QStringLiteral("F"), QStringLiteral("neg")), -0.5);
    EXPECT_DOUBLE_EQ(ini.readFloat(QStringLiteral("F"), QStringLiteral("word")), 0.0);
    EXPECT_DOUBLE_EQ(ini.readFloat(QStringLiteral("F"), QStringLiteral("both"), 7.0), 7.0);
    EXPECT_DOUBLE_EQ(ini.readFloat(QStringLiteral("F"), QStringLiteral("missing")), 0.0);
}

// readSection returns key=value entries. It skips the comment line, the line without '=' and the
// blank line. It trims and unquotes 03, keeps only the first 01, and ignores the later [tiposnsai]
// because only the first matching section is read.
TEST(IniFileTest, ReadSectionListsEachKeyOnceInFileOrder)
{
    const IniFile ini = IniFile::fromText(QStringLiteral("[TiposNSai]\n"
                                                         "01=Venda\n"
                                                         "; 02=comentario\n"
                                                         "linha sem igual\n"
                                                         "\n"
                                                         "  03 = \"Remessa\" \n"
                                                         "01=Repetida\n"
                                                         "[Outra]\n"
                                                         "04=x\n"
                                                         "[tiposnsai]\n"
                                                         "05=segunda secao\n"));
    EXPECT_EQ(ini.readSection(QStringLiteral("TIPOSNSAI")),
              (QStringList{QStringLiteral("01=Venda"), QStringLiteral("03=Remessa")}));
    EXPECT_TRUE(ini.readSection(QStringLiteral("Ausente")).isEmpty());
}

// The bytes are written raw, without a text codec. Reading them back checks that IniFile decodes
// Windows-1252 and that the CR of each CRLF does not end up in names or values.
TEST(IniFileTest, ReadsWindows1252FilesWithCrlfLineEnds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Parametros.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // "Calçados São João" and a euro sign, as Windows-1252 bytes.
    f.write("[CabecPad]\r\nTituloRel=Cal\xE7"
            "ados S\xE3o Jo\xE3o \x80\r\n[Outra]\r\nChave=fim\r\n");
    f.close();

    // Built from a path, the file is read at once, and fileExists reports that it was found.
    const IniFile ini(path);
    EXPECT_TRUE(ini.fileExists());
    EXPECT_EQ(ini.readString(QStringLiteral("CabecPad"), QStringLiteral("TituloRel"), QString()),
              QStringLiteral("Calçados São João €"));
    EXPECT_EQ(ini.readString(QStringLiteral("Outra"), QStringLiteral("Chave"), QString()),
              QStringLiteral("fim"));
}

TEST(IniFileTest, MissingFileReadsAsEmpty)
{
    QTemporaryDir dir;
    // A path that does not exist raises no error. Every reader returns its default, and
    // readSection returns an empty list.
    const IniFile ini(dir.filePath(QStringLiteral("nao-existe.ini")));
    EXPECT_FALSE(ini.fileExists());
    EXPECT_EQ(ini.readString(QStringLiteral("Banco"), QStringLiteral("Banco"), QStringLiteral("ERRO")),
              QStringLiteral("ERRO"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("TamanhoGrade"), QStringLiteral("Tamanho"), 25), 25);
    EXPECT_TRUE(ini.readSection(QStringLiteral("TiposNSai")).isEmpty());
}

} // namespace
