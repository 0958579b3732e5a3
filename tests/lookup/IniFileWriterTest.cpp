/*
 * Checks that the INI writer returns a settings file byte for byte when nothing changes, and edits
 * only what is written. IniFileWriter is loaded from raw bytes or from a path, then edited with
 * writeString, eraseSectionKeys and deleteKey. Its bytes() or save() output is compared with an
 * expected Windows-1252 text, or read back through IniFile. All four tests start from
 * arquivoSuite, so each expected result is that text with one targeted change.
 */
#include "core/IniFile.h"
#include "core/IniFileWriter.h"
#include "db/Win1252.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A settings file as the suite's machines hold them: CRLF, comments, odd spacing,
// Windows-1252 accents, a key before any section and no line end after the last line.
QByteArray arquivoSuite()
{
    // Encoding through Win1252 instead of keeping UTF-8 makes each accented letter a single byte,
    // so the writer is tested on the byte form the settings files use.
    return db::Win1252::encode(QStringLiteral(
        "orphan=1\r\n"
        "; Configuração da estação\r\n"
        "[Banco]\r\n"
        "Banco = DevartFireBird   \r\n"
        "  ; caminho do banco\r\n"
        "\r\n"
        "[Paths]\r\n"
        "DB=C:\\Sistemas\\Calçados\\DADOS.FDB\r\n"
        "\tUSER =  João  \r\n"
        "\r\n"
        "[OrdenaCli]\r\n"
        "; escolha do usuário\r\n"
        "Nome=nome_cl\r\n"
        "Velho=velho_cl\r\n"
        "\r\n"
        "[Empresa]\r\n"
        "Razao=Indústria Ávila"));
}

TEST(IniFileWriterTest, RoundTripWithoutWritesKeepsEveryByte)
{
    const QByteArray original = arquivoSuite();
    // With no write, bytes() must return the input unchanged: the trailing spaces after
    // DevartFireBird, the tab before USER, comments, the key before any section and the missing
    // final line end.
    EXPECT_EQ(IniFileWriter::fromBytes(original).bytes(), original);
    // Lone LF and lone CR files too.
    const QByteArray lf("[A]\nx=1\n\n; c\n[B]\ny = 2\n");
    // LF-only input must come back with LF, so a writer that normalised line ends to CRLF would
    // fail here.
    EXPECT_EQ(IniFileWriter::fromBytes(lf).bytes(), lf);
    const QByteArray cr("[A]\rx=1\r");
    // The CR-only case ends with a line end, unlike arquivoSuite, so both final-line forms are
    // covered.
    EXPECT_EQ(IniFileWriter::fromBytes(cr).bytes(), cr);
}

TEST(IniFileWriterTest, ReplacingASectionChangesOnlyItsKeys)
{
    IniFileWriter w = IniFileWriter::fromBytes(arquivoSuite());
    // Section lookup ignores case, so 'ordenacli' finds [OrdenaCli]; keys come back in file order
    // without the comment line.
    EXPECT_EQ(w.readSectionKeys(QStringLiteral("ordenacli")), (QStringList{"Nome", "Velho"}));
    // Erasing keeps the header and its comment; the two writes then land below the comment, in
    // call order, before the blank line ahead of [Empresa].
    w.eraseSectionKeys(QStringLiteral("OrdenaCli"));
    w.writeString(QStringLiteral("OrdenaCli"), QStringLiteral("Cidade"), QStringLiteral("cidade_cl"));
    w.writeString(QStringLiteral("OrdenaCli"), QStringLiteral("Descrição"), QStringLiteral("desc_ç"));
    const QByteArray esperado = db::Win1252::encode(QStringLiteral(
        "orphan=1\r\n"
        "; Configuração da estação\r\n"
        "[Banco]\r\n"
        "Banco = DevartFireBird   \r\n"
        "  ; caminho do banco\r\n"
        "\r\n"
        "[Paths]\r\n"
        "DB=C:\\Sistemas\\Calçados\\DADOS.FDB\r\n"
        "\tUSER =  João  \r\n"
        "\r\n"
        "[OrdenaCli]\r\n"
        "; escolha do usuário\r\n"
        "Cidade=cidade_cl\r\n"
        "Descrição=desc_ç\r\n"
        "\r\n"
        "[Empresa]\r\n"
        "Razao=Indústria Ávila"));
    // The expected text differs from arquivoSuite only in the OrdenaCli keys, so any byte changed
    // elsewhere fails the comparison.
    EXPECT_EQ(w.bytes(), esperado);
    // The accents went out as single Windows-1252 bytes.
    EXPECT_TRUE(w.bytes().contains("Descri\xe7\xe3o=desc_\xe7"));
}

TEST(IniFileWriterTest, ExistingKeyKeepsItsSpellingAndSpacingNewSectionGoesAtTheEnd)
{
    IniFileWriter w = IniFileWriter::fromBytes(arquivoSuite());
    // Section and key match regardless of case, so PATHS/user rewrites the tab-indented USER line;
    // the key spelling and spacing stay, but the old trailing spaces after the value go.
    w.writeString(QStringLiteral("PATHS"), QStringLiteral("user"), QStringLiteral("Maria"));
    // OrdenaProd does not exist yet, so this write creates the section at the end of the file.
    w.writeString(QStringLiteral("OrdenaProd"), QStringLiteral("Class. Fiscal"), QStringLiteral("class_fi_pr"));
    const QString texto = db::Win1252::decode(w.bytes());
    EXPECT_TRUE(texto.contains(QStringLiteral("\r\n\tUSER =  Maria\r\n")));
    // The last line had no line end: it gets one, then a blank line and the new section.
    EXPECT_TRUE(texto.endsWith(QStringLiteral("Razao=Indústria Ávila\r\n\r\n[OrdenaProd]\r\nClass. Fiscal=class_fi_pr\r\n")));
    // A value cannot open a new line.
    w.writeString(QStringLiteral("Banco"), QStringLiteral("Banco"), QStringLiteral("x\r\n[Paths]\r\nDB=y"));
    // Rereading with the plain IniFile parser proves Paths/DB was not overridden, and that the CR
    // and LF pairs became spaces, giving 'x  [Paths]  DB=y'.
    const IniFile lido = IniFile::fromText(db::Win1252::decode(w.bytes()));
    EXPECT_EQ(lido.readString(QStringLiteral("Paths"), QStringLiteral("DB"), {}),
              QStringLiteral("C:\\Sistemas\\Calçados\\DADOS.FDB"));
    EXPECT_EQ(lido.readString(QStringLiteral("Banco"), QStringLiteral("Banco"), {}),
              QStringLiteral("x  [Paths]  DB=y"));
}

TEST(IniFileWriterTest, SavesToTheFileAndReadsBack)
{
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("Parametros.ini"));
    {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(arquivoSuite());
    }
    // The QFile block scope has already closed the file, so the writer loads the complete fixture
    // from disk.
    IniFileWriter w(caminho);
    w.writeString(QStringLiteral("Empresa"), QStringLiteral("Razao"), QStringLiteral("Indústria Ávila"));
    // Writing the value a key already holds does not mark the writer modified.
    EXPECT_FALSE(w.modified());
    w.deleteKey(QStringLiteral("OrdenaCli"), QStringLiteral("Velho"));
    // After save() the file must equal the fixture minus only the Velho line and its CRLF.
    w.save();
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray esperado = arquivoSuite();
    esperado.replace("Velho=velho_cl\r\n", "");
    EXPECT_EQ(f.readAll(), esperado);

    // A missing file is created.
    IniFileWriter novo(dir.filePath(QStringLiteral("novo.ini")));
    // novo.ini does not exist; the writer starts empty, and save() creates the file that IniFile
    // then reads back.
    novo.writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("V"));
    novo.save();
    EXPECT_EQ(IniFile(dir.filePath(QStringLiteral("novo.ini"))).readString(QStringLiteral("S"), QStringLiteral("K"), {}),
              QStringLiteral("V"));
}

} // namespace
