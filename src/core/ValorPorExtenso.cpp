/*
 * Turns a non-negative amount into Portuguese number words. Both Extenso overloads reject bad
 * values and split the amount into a whole part below 10^18 and cents from 0 to 99, then hand both
 * to escrever. escrever reads the whole part in three-digit groups from the highest down, with the
 * cents as the last group. Word tables give each digit position's words and each group's name in
 * singular and plural. Conjunctions and the currency word depend on the neighbouring groups.
 */
#include "ValorPorExtenso.h"

#include <array>
#include <cmath>
#include <stdexcept>

namespace {

// Eighteen digits make at most six three-digit groups, up to the quadrillions; with the cents
// group that is the seven entries of the group tables.
constexpr qint64 kLimite = 1'000'000'000'000'000'000LL; // 10^18: past the quadrillions

const std::array<const char*, 10> kUnidades = {"",      "Um",   "Dois", "Três", "Quatro",
                                               "Cinco", "Seis", "Sete", "Oito", "Nove"};
const std::array<const char*, 10> kDezenas = {"",          "Dez",      "Vinte",   "Trinta",  "Quarenta",
                                              "Cinquenta", "Sessenta", "Setenta", "Oitenta", "Noventa"};
const std::array<const char*, 10> kCentenas = {
    "",           "Cento",      "Duzentos",   "Trezentos",  "Quatrocentos",
    "Quinhentos", "Seiscentos", "Setecentos", "Oitocentos", "Novecentos"};
// Indexed by the units digit when the tens digit is 1; ten itself comes from kDezenas, so index 0
// is unused.
const std::array<const char*, 10> kOnzeADezenove = {
    "", "Onze", "Doze", "Treze", "Quatorze", "Quinze", "Dezesseis", "Dezessete", "Dezoito", "Dezenove"};
// Group 0 is the cents, 1 the units, 2 the thousands, and so on.
const std::array<const char*, 7> kPlural = {"Centavos", "Reais",    "Mil",        "Milhões",
                                            "Bilhões",  "Trilhões", "Quatrilhões"};
const std::array<const char*, 7> kSingular = {"Centavo", "Real",    "Mil",       "Milhão",
                                              "Bilhão",  "Trilhão", "Quatrilhão"};

// Every rejected value leaves the module here, as std::invalid_argument carrying the Portuguese
// message.
[[noreturn]] void recusar(const QString& motivo)
{
    throw std::invalid_argument(motivo.toStdString());
}

bool emBranco(const QString& r)
{
    return r.trimmed().isEmpty();
}

// Table words are decoded as UTF-8 because they hold accented letters such as in "Três"; each one
// is preceded by a blank, so a non-empty result starts with one.
void anexar(QString& r, const char* palavra)
{
    r += QLatin1Char(' ');
    r += QString::fromUtf8(palavra);
}

// The integer part and the cents, both already checked to be in range.
QString escrever(qint64 inteiro, int centavos, bool moeda)
{
    // groups[g] is the value of group g; the highest group written is the one holding the
    // integer part's highest digit (group 1 when the integer part is 0).
    std::array<int, 7> groups{};
    groups[0] = centavos;
    int highest = 1;
    // Example: 1200 gives groups[1] = 200 and groups[2] = 1, with highest 2.
    for (int g = 1; inteiro > 0; ++g) {
        groups[static_cast<size_t>(g)] = static_cast<int>(inteiro % 1000);
        highest = g;
        inteiro /= 1000;
    }

    QString r;
    for (int g = highest; g >= 0; --g) {
        const int value = groups[static_cast<size_t>(g)];
        const int hundreds = value / 100;
        const int tens = value / 10 % 10;
        const int units = value % 10;

        // Exactly one hundred is "Cem"; 101 to 199 start with "Cento".
        if (hundreds > 0)
            anexar(r, hundreds == 1 && tens == 0 && units == 0 ? "Cem"
                                                               : kCentenas[static_cast<size_t>(hundreds)]);
        // " e" goes before each tens or units word unless nothing is written yet; a hundreds word
        // takes none, so 350 reads "Trezentos e Cinquenta".
        const auto conjuncao = [&r] {
            if (!emBranco(r)) r += QStringLiteral(" e");
        };
        if (tens == 1 && units > 0) {
            conjuncao();
            anexar(r, kOnzeADezenove[static_cast<size_t>(units)]);
        } else {
            if (tens > 0) {
                conjuncao();
                anexar(r, kDezenas[static_cast<size_t>(tens)]);
            }
            if (units > 0) {
                conjuncao();
                anexar(r, kUnidades[static_cast<size_t>(units)]);
            }
        }

        // A zero group gets no name; only the units group may still need the currency word, so
        // 2000 ends "Dois Mil Reais" through groups[2] != 0, while a zero whole part writes
        // nothing and 0.50 reads " Cinquenta Centavos".
        if (value == 0) {
            if (g == 1) {
                if (!moeda) {
                    r += QLatin1Char(' ');
                } else if (groups[2] != 0) {
                    r += QStringLiteral(" Reais");
                } else if (highest > 2) {
                    // Nothing but zeros below the millions: "Um Milhão de Reais".
                    r += QStringLiteral(" de Reais");
                }
            }
            continue;
        }
        // Plain numbers give the units and cents groups a blank instead of a name; thousands and
        // higher keep theirs.
        if (!moeda && g <= 1) {
            r += QLatin1Char(' ');
            continue;
        }
        // The singular only for a group of exactly 1: 1 000 000 is "Um Milhão", 2 000 000 "Dois
        // Milhões".
        anexar(r, value == 1 ? kSingular[static_cast<size_t>(g)] : kPlural[static_cast<size_t>(g)]);
        // A following group that is a whole number of hundreds is joined with " e", as 1200 reads
        // "Um Mil e Duzentos Reais".
        if (g > 1) {
            const int lower = groups[static_cast<size_t>(g - 1)];
            if (lower > 0 && lower % 100 == 0) r += QStringLiteral(" e");
        }
    }
    return r;
}

// Only the exact text "M" selects currency wording; "m" does not.
bool moeda(const QString& modo)
{
    return modo == QLatin1String("M");
}

} // namespace

QString ValorPorExtenso::Extenso(double valor, const QString& modo)
{
    if (!std::isfinite(valor)) recusar(QStringLiteral("Valor inválido para escrever por extenso."));
    if (valor < 0)
        recusar(QStringLiteral("Valor negativo não pode ser escrito por extenso: %1").arg(valor, 0, 'f', 2));
    double inteira = std::floor(valor);
    // Checked on the double, before the cast to qint64, so an out-of-range value is never
    // converted.
    if (inteira >= static_cast<double>(kLimite))
        recusar(QStringLiteral("Valor grande demais para escrever por extenso: %1").arg(valor, 0, 'f', 2));
    // Cents are the fraction rounded to the nearest hundredth; 2.999 rounds to 100, which carries
    // into the whole part as 3 and 0 cents.
    auto centavos = static_cast<int>(std::llround((valor - inteira) * 100));
    auto inteiro = static_cast<qint64>(inteira);
    if (centavos == 100) {
        ++inteiro;
        centavos = 0;
    }
    // Checked again because that carry can lift the whole part to the limit.
    if (inteiro >= kLimite)
        recusar(QStringLiteral("Valor grande demais para escrever por extenso: %1").arg(valor, 0, 'f', 2));
    return escrever(inteiro, centavos, moeda(modo));
}

// Same results as the double overload, but taken from the decimal's integer units and scale, with
// no floating-point rounding.
QString ValorPorExtenso::Extenso(const db::Decimal& valor, const QString& modo)
{
    if (valor.units < 0)
        recusar(QStringLiteral("Valor negativo não pode ser escrito por extenso: %1").arg(valor.toString()));
    qint64 inteiro = 0;
    int centavos = 0;
    // Example: units 1235 at scale 1 gives escala 10, whole part 123 and 5 tenths, scaled up to 50
    // cents.
    if (valor.scale <= 2) {
        qint64 escala = 1;
        for (int i = 0; i < valor.scale; ++i)
            escala *= 10;
        inteiro = valor.units / escala;
        centavos = static_cast<int>(valor.units % escala);
        for (int i = valor.scale; i < 2; ++i)
            centavos *= 10;
    } else {
        // Shortening the scale cannot overflow, and rounds half away from zero.
        const qint64 emCentavos = valor.rescaled(2).units;
        inteiro = emCentavos / 100;
        centavos = static_cast<int>(emCentavos % 100);
    }
    if (inteiro >= kLimite)
        recusar(QStringLiteral("Valor grande demais para escrever por extenso: %1").arg(valor.toString()));
    return escrever(inteiro, centavos, moeda(modo));
}
