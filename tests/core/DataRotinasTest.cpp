/*
 * Tests AjustarHora, which sets the time of day on a date and rejects impossible times, and
 * ProximoDiaUtil, which gives midnight of the same weekday or the following Monday for a weekend.
 */
#include "core/DataRotinas.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Builds a local date-time, with the time parts defaulting to midnight.
QDateTime em(int ano, int mes, int dia, int hora = 0, int minuto = 0, int segundo = 0, int ms = 0)
{
    return QDateTime(QDate(ano, mes, dia), QTime(hora, minuto, segundo, ms));
}

TEST(DataRotinas, AjustarHoraTrocaSoAHora)
{
    // The seconds and milliseconds are replaced too: 987 ms becomes 0.
    EXPECT_EQ(DataRotinas::AjustarHora(8, 30, 15, em(2024, 3, 15, 17, 45, 59, 987)),
              em(2024, 3, 15, 8, 30, 15));
    EXPECT_EQ(DataRotinas::AjustarHora(23, 59, 59, em(2024, 2, 29)), em(2024, 2, 29, 23, 59, 59));
    EXPECT_EQ(DataRotinas::AjustarHora(0, 0, 0, em(2024, 12, 31, 12)), em(2024, 12, 31));
}

TEST(DataRotinas, AjustarHoraRecusaHoraInexistente)
{
    // Hour 24, minute 60 and a negative hour each throw std::invalid_argument, not a wrapped date.
    EXPECT_THROW(DataRotinas::AjustarHora(24, 0, 0, em(2024, 3, 15)), std::invalid_argument);
    EXPECT_THROW(DataRotinas::AjustarHora(10, 60, 0, em(2024, 3, 15)), std::invalid_argument);
    EXPECT_THROW(DataRotinas::AjustarHora(-1, 0, 0, em(2024, 3, 15)), std::invalid_argument);
}

TEST(DataRotinas, ProximoDiaUtilPulaOFimDeSemana)
{
    // 2024-03-13 is a Wednesday.
    const struct
    {
        QDateTime data;
        QDateTime esperado;
    } casos[] = {
        {em(2024, 3, 13, 14), em(2024, 3, 13)},     // Wednesday stays, at midnight
        {em(2024, 3, 15, 23, 59), em(2024, 3, 15)}, // Friday stays
        {em(2024, 3, 16, 14), em(2024, 3, 18)},     // Saturday to Monday
        {em(2024, 3, 17, 9), em(2024, 3, 18)},      // Sunday to Monday
        {em(2024, 3, 18), em(2024, 3, 18)},         // Monday stays
        {em(2024, 3, 30, 8), em(2024, 4, 1)},       // across the end of a month
        {em(2023, 12, 30, 10), em(2024, 1, 1)},     // and of a year
    };
    // The ISO date in each failure message names the case.
    for (const auto& c : casos)
        EXPECT_EQ(DataRotinas::ProximoDiaUtil(c.data), c.esperado)
            << c.data.toString(Qt::ISODate).toStdString();
}

} // namespace
