#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

// How the system services create the suite's business data modules by name. The layers
// that hold a module's real class register a factory for it; a name nobody registered
// gets an empty placeholder object, so creation always yields something owned and named.
class DataModuleRegistry
{
public:
    using Factory = std::function<QObject*(QObject* owner)>;

    static void registerFactory(const QString& className, Factory factory);
    static void unregisterFactory(const QString& className);
    static bool hasFactory(const QString& className);

    // A new module owned by owner. Its object name is the class name without the leading
    // "T" unless the factory chose one.
    static QObject* create(const QString& className, QObject* owner);
};
