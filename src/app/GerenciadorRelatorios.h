#pragma once

#include "db/Query.h"

#include <QDate>
#include <QString>
#include <memory>

namespace db {
class ClientDataSet;
class Connection;
} // namespace db
class QWidget;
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

    // The rows of a day's movements as read, before they become a dataset (which belongs to
    // the thread that makes it).
    static db::Query::Rows LerMovimentos(db::Connection& conexao, const QDate& dia, const QString& entradaSaida);
    // Over a server, today's movements are read by a worker on an attachment of its own, with
    // the progress display and "Cancelar" over the window: a link that stops answering keeps
    // neither the window nor the station's scanning waiting. Null when cancelled or when the
    // window went meanwhile; the server's error is thrown.
    static std::unique_ptr<db::ClientDataSet> MovimentosEmSegundoPlano(QWidget* dono, const QString& entradaSaida);

private:
    static std::unique_ptr<db::ClientDataSet> dataSet(db::Query::Rows linhas);
};
