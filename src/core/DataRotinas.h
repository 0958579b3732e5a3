#pragma once

#include <QDateTime>

// Date routines the windows share.
class DataRotinas
{
public:
    // `data` with its time of day set to hora:minuto:segundo and no milliseconds.
    // Throws std::invalid_argument for a time that does not exist (such as 25:00:00).
    static QDateTime AjustarHora(int hora, int minuto, int segundo, const QDateTime& data);
    // Midnight of the date, moved past a weekend to the Monday. Holidays are not considered.
    static QDateTime ProximoDiaUtil(const QDateTime& data);
};
