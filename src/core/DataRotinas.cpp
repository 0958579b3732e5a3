#include "DataRotinas.h"

#include <stdexcept>

QDateTime DataRotinas::AjustarHora(int hora, int minuto, int segundo, const QDateTime& data)
{
    const QTime hora_ajustada(hora, minuto, segundo);
    // QTime rejects out-of-range parts such as 24:00:00 or 12:60:00, so those throw instead of
    // yielding an invalid time.
    if (!hora_ajustada.isValid())
        throw std::invalid_argument(QStringLiteral("Hora inválida: %1:%2:%3")
                                        .arg(hora, 2, 10, QLatin1Char('0'))
                                        .arg(minuto, 2, 10, QLatin1Char('0'))
                                        .arg(segundo, 2, 10, QLatin1Char('0'))
                                        .toStdString());
    QDateTime out = data;
    out.setTime(hora_ajustada);
    return out;
}

QDateTime DataRotinas::ProximoDiaUtil(const QDateTime& data)
{
    QDate dia = data.date();
    // Sunday is checked first and moves to Monday, which the Saturday test then leaves alone; a
    // Saturday moves two days, to Monday.
    if (dia.dayOfWeek() == Qt::Sunday) dia = dia.addDays(1);
    if (dia.dayOfWeek() == Qt::Saturday) dia = dia.addDays(2);
    QDateTime out = data;
    out.setDate(dia);
    out.setTime(QTime(0, 0));
    return out;
}
