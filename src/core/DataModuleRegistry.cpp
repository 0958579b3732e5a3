/*
 * Keeps a process-wide map from class name to factory. create looks the name up, falls back to a
 * bare QObject, then names the result. Registering a name again replaces its factory.
 */
#include "DataModuleRegistry.h"

#include <QMap>

namespace {
QMap<QString, DataModuleRegistry::Factory>& factories()
{
    // A function-local static is built on first use, so factories registered during static
    // initialisation elsewhere find it ready.
    static QMap<QString, DataModuleRegistry::Factory> map;
    return map;
}
} // namespace

void DataModuleRegistry::registerFactory(const QString& className, Factory factory)
{
    factories().insert(className, std::move(factory));
}

void DataModuleRegistry::unregisterFactory(const QString& className)
{
    factories().remove(className);
}

bool DataModuleRegistry::hasFactory(const QString& className)
{
    return factories().contains(className);
}

QObject* DataModuleRegistry::create(const QString& className, QObject* owner)
{
    const auto it = factories().constFind(className);
    QObject* module = it != factories().constEnd() && *it ? (*it)(owner) : new QObject(owner);
    if (module && module->objectName().isEmpty())
        module->setObjectName(className.startsWith(QLatin1Char('T')) ? className.mid(1) : className);
    return module;
}
