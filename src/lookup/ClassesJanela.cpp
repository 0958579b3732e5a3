/*
 * Keeps one process-wide map from window class name to factory. Every query first runs the lookup
 * layer's registration once, so its classes exist by the first lookup. Registrar only inserts and
 * never triggers that registration.
 */
#include "ClassesJanela.h"

#include "JanelasPesquisa.h"

#include <QDialog>
#include <QMap>

namespace {

QMap<QString, ClassesJanela::Fabrica>& fabricas()
{
    static QMap<QString, ClassesJanela::Fabrica> mapa;
    return mapa;
}

void garantirPadrao()
{
    static bool feito = false;
    if (feito) return;
    // Set before registering because JanelasPesquisa::Registrar calls Registrada, which would
    // otherwise re-enter here without end.
    feito = true;
    JanelasPesquisa::Registrar();
}

} // namespace

void ClassesJanela::Registrar(const QString& nome, Fabrica fabrica)
{
    fabricas().insert(nome, std::move(fabrica));
}

bool ClassesJanela::Registrada(const QString& nome)
{
    garantirPadrao();
    return fabricas().contains(nome);
}

ClassesJanela::Fabrica ClassesJanela::Obter(const QString& nome)
{
    garantirPadrao();
    return fabricas().value(nome);
}

QStringList ClassesJanela::Nomes()
{
    garantirPadrao();
    return fabricas().keys();
}

QDialog* ClassesJanela::Criar(const QString& nome, QWidget* owner)
{
    garantirPadrao();
    const auto it = fabricas().constFind(nome);
    if (it == fabricas().constEnd() || !*it) return nullptr;
    return (*it)(owner);
}
