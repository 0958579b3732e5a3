#pragma once

#include <QColor>
#include <QString>

// What a scanning window's health line says about its link to the database: where it posts,
// whether the server answers, the last posting's round trip and the codes waiting.
class SaudeConexao
{
public:
    enum class Nivel
    {
        Verde,
        Ambar,
        Vermelho
    };

    // After this long without an answer the line says the server is not answering.
    static constexpr int kSemRespostaMs = 3000;

    // The database of a connection's Database= value, without anything secret: "local" for a
    // file the program opens itself, else the server and the file.
    static QString descreverBanco(const QString& database);

    QString banco;
    bool conectado = false;
    int tentativa = 0;         // reconnection attempts since the link went; 0 when up
    QString erro;              // why the link is down
    qint64 esperaAtualMs = -1; // how long the code under way has waited; -1 when none
    qint64 ultimoTempoMs = -1; // round trip of the last posting; -1 before the first
    int aguardando = 0;

    QString texto() const;
    Nivel nivel() const;
    static QColor cor(Nivel nivel);
};
