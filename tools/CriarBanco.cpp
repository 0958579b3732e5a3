// gavinet-criar-banco: creates a database and fills it from the scripts in sql/.
//
//   gavinet-criar-banco [--user U] [--password P] [--sql-dir DIR] principal|principal-vazio|acesso DATABASE
//
// DATABASE is a file path (embedded engine) or host:path (server). Without --sql-dir the
// scripts come from share/gavinet/sql beside an installed program, else from the sources.

#include "db/DatabaseCreator.h"
#include "db/DatabaseError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString user = QStringLiteral("SYSDBA");
    QString password = qEnvironmentVariable("ISC_PASSWORD");
    // Installed, the scripts lie in the package's data folder; in the build tree, in the sources.
    QString sqlDir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/gavinet/sql"));
    if (!QFileInfo::exists(sqlDir + QStringLiteral("/principal.sql")))
        sqlDir = QStringLiteral(GAVINET_SQL_DIR);
    QStringList positional;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--user") && i + 1 < args.size())
            user = args[++i];
        else if (args[i] == QLatin1String("--password") && i + 1 < args.size())
            password = args[++i];
        else if (args[i] == QLatin1String("--sql-dir") && i + 1 < args.size())
            sqlDir = args[++i];
        else
            positional.append(args[i]);
    }
    if (positional.size() != 2) {
        std::fprintf(stderr, "uso: gavinet-criar-banco [--user U] [--password P] [--sql-dir DIR] "
                             "principal|principal-vazio|acesso BANCO\n");
        return 2;
    }
    const QDir dir(sqlDir);
    QStringList scripts;
    if (positional[0] == QLatin1String("principal"))
        scripts = {dir.filePath(QStringLiteral("principal.sql")), dir.filePath(QStringLiteral("principal_demo.sql"))};
    else if (positional[0] == QLatin1String("principal-vazio"))
        scripts = {dir.filePath(QStringLiteral("principal.sql"))};
    else if (positional[0] == QLatin1String("acesso"))
        scripts = {dir.filePath(QStringLiteral("acesso.sql")), dir.filePath(QStringLiteral("acesso_demo.sql"))};
    else {
        std::fprintf(stderr, "tipo de banco desconhecido: %s\n", qPrintable(positional[0]));
        return 2;
    }
    try {
        db::DatabaseCreator::build(positional[1], user, password, scripts);
    } catch (const db::DatabaseError& e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
