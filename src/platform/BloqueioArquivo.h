#pragma once

#include <QString>

namespace platform {

// Whether another program holds a file for itself, as the embedded Firebird engine holds its
// database (an exclusive flock for as long as it has it open).
class BloqueioArquivo
{
public:
    // True when the file exists and someone holds an exclusive lock on it. Called by a
    // process that does not have the file open itself, that someone is another program.
    static bool TravadoPorOutro(const QString& caminho);
};

} // namespace platform
