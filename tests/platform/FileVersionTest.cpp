/*
 * Tests FileVersion::read. The application executable and this test binary must both carry the
 * project's four-part version, taken from the build definitions. Files without a version record,
 * and missing files, must raise PlatformError with a Portuguese message that ends in the path.
 * erroAoLer turns the outcome into text, so a read that unexpectedly succeeds shows up as a plain
 * mismatch against the expected message.
 */
#include "platform/FileVersion.h"
#include "platform/PlatformError.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using platform::FileVersion;

void esperarVersaoDoProjeto(const QString& path)
{
    const FileVersion::Number v = FileVersion::read(path);
    EXPECT_EQ(v.major, GAVINET_VERSION_MAJOR) << path.toStdString();
    EXPECT_EQ(v.minor, GAVINET_VERSION_MINOR) << path.toStdString();
    EXPECT_EQ(v.release, GAVINET_VERSION_RELEASE) << path.toStdString();
    EXPECT_EQ(v.build, GAVINET_VERSION_BUILD) << path.toStdString();
}

// Only PlatformError is caught here; any other exception escapes and fails the test. A successful
// read returns a marker text that never equals an expected message.
QString erroAoLer(const QString& path)
{
    try {
        FileVersion::read(path);
    } catch (const platform::PlatformError& e) {
        return e.message();
    }
    return QStringLiteral("(nenhum erro)");
}

TEST(FileVersion, LeAVersaoDosExecutaveis)
{
    esperarVersaoDoProjeto(QStringLiteral(GAVINET_APP_EXECUTABLE));
    // The running test binary is read as well, so the version record is checked in two different
    // executables.
    esperarVersaoDoProjeto(QCoreApplication::applicationFilePath());
}

TEST(FileVersion, ArquivoSemVersao)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto escrever = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    // The marker alone, outside a version section, is not a version record.
    QByteArray comMarcador("GAVINET-VERSION");
    // The marker, a NUL and 16 bytes of 0x01 look like a record's payload, but without a
    // surrounding section the file must still be rejected.
    comMarcador.append('\0').append(QByteArray(16, '\1'));

    // The truncated file is an ELF identification padded with 0xff up to 64 bytes, so every offset
    // in the header points far past the file's end.
    const QString semVersao[] = {
        escrever(QStringLiteral("texto.txt"), "apenas texto"),
        escrever(QStringLiteral("vazio"), QByteArray()),
        escrever(QStringLiteral("marcador.bin"), comMarcador),
        // An ELF header whose section table points past the end of the file.
        escrever(QStringLiteral("truncado"), QByteArray("\x7f"
                                                        "ELF\x02\x01\x01",
                                                        7) +
                                                 QByteArray(57, '\xff')),
        // A program built without the record.
        QStringLiteral("/bin/sh"),
    };
    for (const QString& path : semVersao) {
        // Paths that do not exist are skipped, because for them the reader would report "not
        // found" instead of "no version".
        if (!QFile::exists(path)) continue;
        EXPECT_EQ(erroAoLer(path),
                  QStringLiteral("A imagem do arquivo não contém informações de versão: %1").arg(path));
    }
}

TEST(FileVersion, ArquivoInexistente)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nao_existe.exe"));
    // A missing file gets its own message, distinct from the one for a file without a version.
    EXPECT_EQ(erroAoLer(path), QStringLiteral("O arquivo especificado não foi encontrado: %1").arg(path));
}

} // namespace
