#pragma once

#include <QString>

namespace platform {

// Where the running program lies: the suite keeps its settings files beside the executable.
class PlatformInfo
{
public:
    static QString executableDir();
    // The folder holding the station's own settings files (Parametros.ini, Gavinet.Ini) and what
    // lives with them.
    static QString settingsDir();
    static void setExecutableDirForTests(const QString& dir);
};

} // namespace platform
