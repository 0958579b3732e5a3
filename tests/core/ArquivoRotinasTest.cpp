/*
 * Tests reading the version of the built executable against the build's version macros. A file
 * without version data, or a missing file, raises PlatformError.
 */
#include "core/ArquivoRotinas.h"
#include "platform/PlatformError.h"

#include <QTemporaryFile>
#include <gtest/gtest.h>

namespace {

const QString kExecutavel = QStringLiteral(GAVINET_APP_EXECUTABLE);

TEST(ArquivoRotinas, VersaoDoExecutavel)
{
    const QString tres = QStringLiteral("%1.%2.%3")
                             .arg(GAVINET_VERSION_MAJOR)
                             .arg(GAVINET_VERSION_MINOR)
                             .arg(GAVINET_VERSION_RELEASE);
    // With false the result is major.minor.release. With true the build number is appended as a
    // fourth part.
    EXPECT_EQ(ArquivoRotinas::VersaoArquivo(kExecutavel, false), tres);
    EXPECT_EQ(ArquivoRotinas::VersaoArquivo(kExecutavel, true),
              tres + QStringLiteral(".%1").arg(GAVINET_VERSION_BUILD));
    EXPECT_EQ(ArquivoRotinas::ReleaseArquivo(kExecutavel), GAVINET_VERSION_RELEASE);
}

TEST(ArquivoRotinas, SemVersaoEhErro)
{
    // A plain text file has no version resource.
    QTemporaryFile semVersao;
    ASSERT_TRUE(semVersao.open());
    semVersao.write("texto");
    semVersao.flush();
    EXPECT_THROW(ArquivoRotinas::VersaoArquivo(semVersao.fileName(), true), platform::PlatformError);
    EXPECT_THROW(ArquivoRotinas::ReleaseArquivo(semVersao.fileName()), platform::PlatformError);
    EXPECT_THROW(ArquivoRotinas::ReleaseArquivo(semVersao.fileName() + QStringLiteral(".nao_existe")),
                 platform::PlatformError);
}

} // namespace
