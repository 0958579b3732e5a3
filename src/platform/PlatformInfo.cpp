/*
 * Resolves the program's folders from process-wide overrides: a test folder for the executable, a
 * settings folder from the command line, GAVINET_CONFIG_DIR, and whether an installed share folder
 * lies beside the executable. settingsDir takes the chosen folder, then the environment, then the
 * installed XDG config folder, then the executable's folder; dataDir only tells installed from
 * not.
 */
#include "PlatformInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {
QString& overrideDir()
{
    static QString dir;
    return dir;
}

QString& chosenSettingsDir()
{
    static QString dir;
    return dir;
}

const QString kNomePasta = QStringLiteral("gavinet");
} // namespace

QString PlatformInfo::executableDir()
{
    if (!overrideDir().isEmpty())
        return overrideDir();
    return QCoreApplication::applicationDirPath();
}

QString PlatformInfo::installedShareDir()
{
    // Only a bin folder beside share/gavinet with the demo settings counts: a build tree or a
    // copied program folder keeps its settings beside the executable.
    const QDir exe(executableDir());
    if (exe.dirName() != QLatin1String("bin"))
        return {};
    const QString share = QDir::cleanPath(exe.filePath(QStringLiteral("../share/") + kNomePasta));
    if (!QFileInfo::exists(share + QStringLiteral("/Parametros.ini")))
        return {};
    return share;
}

bool PlatformInfo::settingsDirChosen()
{
    // The environment counts only when the variable is set and not empty, as settingsDir ignores
    // an empty one.
    return !chosenSettingsDir().isEmpty() || !qEnvironmentVariableIsEmpty("GAVINET_CONFIG_DIR");
}

QString PlatformInfo::settingsDir()
{
    if (!chosenSettingsDir().isEmpty())
        return chosenSettingsDir();
    const QString ambiente = qEnvironmentVariable("GAVINET_CONFIG_DIR");
    // A relative value is resolved against the working directory at the time of the call, e.g.
    // "conf" from /home/u gives /home/u/conf.
    if (!ambiente.isEmpty())
        return QDir::cleanPath(QDir::current().absoluteFilePath(ambiente));
    if (!installedShareDir().isEmpty())
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + kNomePasta;
    return executableDir();
}

QString PlatformInfo::dataDir()
{
    if (!installedShareDir().isEmpty())
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') + kNomePasta;
    return executableDir();
}

void PlatformInfo::setSettingsDir(const QString& dir)
{
    // Stored already absolute and cleaned, so a later change of working directory does not move
    // it.
    chosenSettingsDir() = dir.isEmpty() ? QString() : QDir::cleanPath(QDir::current().absoluteFilePath(dir));
}

void PlatformInfo::setExecutableDirForTests(const QString& dir)
{
    overrideDir() = dir;
}

} // namespace platform
