#pragma once

#include <QString>
#include <QStringList>

// What the system services need from the access database (users, branches, groups).
// The access data module implements it; the core only depends on this.
class AcessoUsuarios
{
public:
    virtual ~AcessoUsuarios() = default;

    // Branch codes of the user, in the order the user-branch table lists them.
    virtual QStringList filiaisDoUsuario(const QString& usuario) = 0;
    // Code of the group with this description; empty when there is none.
    virtual QString codigoDoGrupo(const QString& descricao) = 0;
};
