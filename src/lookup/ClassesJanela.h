#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QWidget;

// Window classes by name, as the search registry names them: the lookup layer and the
// business layers register a factory per class, the search combo edit creates by name.
class ClassesJanela
{
public:
    using Fabrica = std::function<QDialog*(QWidget* owner)>;

    // A later registration of the same name replaces the earlier one.
    static void Registrar(const QString& nome, Fabrica fabrica);
    static bool Registrada(const QString& nome);
    // The factory registered under the name; empty when unknown.
    static Fabrica Obter(const QString& nome);
    static QStringList Nomes();
    // nullptr when the name is unknown. The lookup layer's own classes are always known.
    static QDialog* Criar(const QString& nome, QWidget* owner);
};
