#include "ExecucaoSegura.h"

#include "core/ESistemaError.h"
#include "core/MessageBoxes.h"
#include "db/DatabaseError.h"

#include <QString>
#include <exception>

// Runs the action and turns the three caught exception kinds into their message text for one error
// box.
bool ExecucaoSegura::Executar(const std::function<void()>& acao)
{
    QString texto;
    try {
        acao();
        return true;
    } catch (const db::DatabaseError& e) {
        texto = e.message();
    } catch (const ESistemaError& e) {
        texto = e.message();
    } catch (const std::exception& e) {
        // Exceptions of any other type are not caught here and pass through to the caller.
        texto = QString::fromUtf8(e.what());
    }
    MessageBoxes::current().error(QStringLiteral("Erro"), texto);
    return false;
}
