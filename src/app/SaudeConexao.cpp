/*
 * Turns a window's connection fields into a level, a colour and one status line. Not connected is
 * red; connected while the code under way has waited kSemRespostaMs or more is amber; anything
 * else is green.
 */
#include "SaudeConexao.h"

#include "db/Connection.h"

QString SaudeConexao::descreverBanco(const QString& database)
{
    // Any location Connection does not call remote reads as "local"; a remote one is shown
    // trimmed.
    if (!db::Connection::isRemoteLocation(database)) return QStringLiteral("local");
    return database.trimmed();
}

SaudeConexao::Nivel SaudeConexao::nivel() const
{
    if (!conectado) return Nivel::Vermelho;
    if (esperaAtualMs >= kSemRespostaMs) return Nivel::Ambar;
    return Nivel::Verde;
}

QColor SaudeConexao::cor(Nivel nivel)
{
    switch (nivel) {
    case Nivel::Verde:
        return QColor(0, 128, 0);
    case Nivel::Ambar:
        return QColor(176, 96, 0);
    case Nivel::Vermelho:
        break;
    }
    // Vermelho, and any value outside the enum, ends up as plain red.
    return QColor(Qt::red);
}

QString SaudeConexao::texto() const
{
    QString estado;
    // A tentativa of 0 while down means the first connection is still being made; an esperaAtualMs
    // of 4500 reads "sem resposta há 4 s", because the integer division drops the rest.
    if (!conectado)
        estado = tentativa > 0 ? QStringLiteral("reconectando, tentativa %1").arg(tentativa)
                               : QStringLiteral("conectando");
    else if (esperaAtualMs >= kSemRespostaMs)
        estado = QStringLiteral("sem resposta há %1 s").arg(esperaAtualMs / 1000);
    else
        estado = QStringLiteral("conectado");
    QString t = QStringLiteral("Banco: %1 | %2").arg(banco, estado);
    t += QStringLiteral(" | aguardando: %1").arg(aguardando);
    t += QStringLiteral(" | último lançamento: %1")
             .arg(ultimoTempoMs < 0 ? QStringLiteral("-") : QStringLiteral("%1 ms").arg(ultimoTempoMs));
    // The server's own words last: a narrow window cuts them first.
    if (!conectado && !erro.isEmpty())
        t += QStringLiteral(" | %1").arg(erro.simplified());
    return t;
}
