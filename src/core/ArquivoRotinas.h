#pragma once

#include <QString>

// The version of the suite's executable files, as the version log and the updates compare it.
class ArquivoRotinas
{
public:
    // "major.minor.release.build" when `completa`, else "major.minor.release".
    // Throws platform::PlatformError for a missing file or one without version information.
    static QString VersaoArquivo(const QString& arquivo, bool completa);
    // The third number of the file's version; fails as VersaoArquivo.
    static int ReleaseArquivo(const QString& arquivo);
};
