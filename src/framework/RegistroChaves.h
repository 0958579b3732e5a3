#pragma once

#include <QString>
#include <QStringList>

// The key fields of the suite's tables as the audit log names a changed row. Some of
// them differ from the database's primary key on purpose (they are what users search
// the log by), so the registry comes before the catalogue.
class RegistroChaves
{
public:
    // Key fields of the table, in order; empty when the table is not registered. The
    // name is compared in upper case.
    static QStringList Campos(const QString& tabela);
    static bool Contem(const QString& tabela);
    static int Quantidade();
    // Registered table names, in registry order.
    static QStringList Tabelas();
};
