#pragma once

#include <QString>
#include <memory>

namespace db {
class ClientDataSet;
}
class TfMdiChild;

// "Gerenciador de Relatórios" of the scanning windows: the reports stored for the window,
// over the movements the window's kind posted today.
class GerenciadorRelatorios
{
public:
    // Registers the manager in the child windows' common menu.
    static void Registrar();
    // Runs the manager for a child window (what the menu entry does).
    static void Abrir(TfMdiChild* janela);
    // Today's movements (server date) of kind "S" or "E" with the product's and the pattern's
    // descriptions, by product, pattern and time.
    static std::unique_ptr<db::ClientDataSet> MovimentosDoDia(const QString& entradaSaida);
};
