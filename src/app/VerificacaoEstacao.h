#pragma once

#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

// What support staff ask of a station that does not post ("Gavinet --verificar"), without a
// window: the settings files read, where each database path leads, whether the main database
// answers, its server's version, the round trip of a trivial query, the tables and the
// procedure the scanning windows need and the user's rights on them. The station can post
// only when every step passed; the first step that fails names the fault and ends the check.
class VerificacaoEstacao
{
public:
    enum Codigo {
        PodeLancar = 0,
        SemConfiguracao = 2, // Parametros.ini missing or not naming a database
        SemConexao = 3,      // the database does not answer or refuses the login
        FaltaObjeto = 4,     // a table or the procedure of the posting is missing
        SemDireito = 5,      // the user may not do what a posting does
    };

    struct Resultado
    {
        Codigo codigo = PodeLancar;
        QStringList linhas;
    };

    // Tables and the procedure a posting reads and writes, and the rights it needs on them.
    static const QStringList& Tabelas();
    static QString Procedimento();
    struct Direito
    {
        QString objeto;
        char privilegio; // S select, I insert, U update, X execute, G usage
    };
    static const QList<Direito>& DireitosNecessarios();

    // Reads the settings as the program does at start and checks the main connection.
    static Resultado Verificar();

    // "host/port:path" into its parts, as the client reads it; an embedded path has no host.
    struct Local
    {
        QString host;
        int porta = 0;
        QString arquivo;
    };
    static Local Localizar(const QString& database);

private:
    static void VerificarBanco(db::Connection& conexao, Resultado& r);
};
