/*
 * Formats or extracts the numbers read by platform::FileVersion from a file's version information;
 * each call reads the file again.
 */
#include "ArquivoRotinas.h"

#include "platform/FileVersion.h"

QString ArquivoRotinas::VersaoArquivo(const QString& arquivo, bool completa)
{
    const auto v = platform::FileVersion::read(arquivo);
    if (completa) return QStringLiteral("%1.%2.%3.%4").arg(v.major).arg(v.minor).arg(v.release).arg(v.build);
    return QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.release);
}

int ArquivoRotinas::ReleaseArquivo(const QString& arquivo)
{
    return platform::FileVersion::read(arquivo).release;
}
