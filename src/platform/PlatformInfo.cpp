#include "PlatformInfo.h"

#include <QCoreApplication>

namespace platform {

namespace {
QString& overrideDir()
{
    static QString dir;
    return dir;
}
} // namespace

QString PlatformInfo::executableDir()
{
    if (!overrideDir().isEmpty())
        return overrideDir();
    return QCoreApplication::applicationDirPath();
}

QString PlatformInfo::settingsDir()
{
    return executableDir();
}

void PlatformInfo::setExecutableDirForTests(const QString& dir)
{
    overrideDir() = dir;
}

} // namespace platform
