#pragma once

#include <QString>

namespace platform {

// Where the running program lies and where a station keeps its own files. In the build tree
// (and in a folder the program was copied into with its settings) everything lives beside
// the executable, as the suite always kept it. An installed program (the executable in
// <prefix>/bin beside <prefix>/share/gavinet) never writes there: the station's settings go
// to $XDG_CONFIG_HOME/gavinet and what it keeps (the embedded demo database, saved queries,
// e-mail exports) to $XDG_DATA_HOME/gavinet.
class PlatformInfo
{
public:
    static QString executableDir();
    // The folder holding the station's own settings files (Parametros.ini, Gavinet.Ini) and what
    // lives with them: the one given on the command line or in GAVINET_CONFIG_DIR, else the
    // installed program's $XDG_CONFIG_HOME/gavinet, else the executable's folder.
    static QString settingsDir();
    // Where the station writes what it keeps: "MONO:" databases (in bdados/), saved queries,
    // exports, downloaded tables.
    static QString dataDir();
    // The demo settings and SQL scripts of an installed program (<prefix>/share/gavinet); empty
    // when the program runs from the build tree.
    static QString installedShareDir();
    // Whether the settings folder was chosen by the command line or the environment.
    static bool settingsDirChosen();
    // The folder named by the command line's --config-dir; empty clears it.
    static void setSettingsDir(const QString& dir);
    static void setExecutableDirForTests(const QString& dir);
};

} // namespace platform
