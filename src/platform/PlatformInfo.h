#pragma once

#include <QString>

namespace platform {

// Where the running program lies: the suite keeps its settings files beside the executable.
class PlatformInfo
{
public:
    static QString executableDir();
    static void setExecutableDirForTests(const QString& dir);
};

} // namespace platform
