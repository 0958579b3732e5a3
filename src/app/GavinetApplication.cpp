/*
 * Catches whatever an event handler throws, shows its message in an error box and lets the event
 * loop go on, reporting the event as unhandled.
 */
#include "GavinetApplication.h"

#include "core/ESistemaError.h"
#include "core/MessageBoxes.h"
#include "db/DatabaseError.h"

#include <exception>

GavinetApplication::GavinetApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GavinetApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        MostrarExcecao();
        return false;
    }
}

void GavinetApplication::MostrarExcecao()
{
    MessageBoxes::current().error(QStringLiteral("Erro"), TextoExcecao());
}

QString GavinetApplication::TextoExcecao()
{
    QString texto;
    try {
        // Rethrows the exception in flight so the catches below pick its message by type; with
        // none in flight std::terminate is called.
        throw;
    } catch (const db::DatabaseError& e) {
        texto = e.message();
    } catch (const ESistemaError& e) {
        texto = e.message();
    } catch (const std::exception& e) {
        texto = QString::fromUtf8(e.what());
    } catch (...) {
        texto = QStringLiteral("Erro desconhecido");
    }
    return texto;
}
