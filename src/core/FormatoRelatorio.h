#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace relatorio {

// Numbers and dates as the suite shows them: Brazilian separators ("1.234,56") and
// day-first dates, with the suite's masks ("#,##0.00", "dd/mm/yyyy hh:nn").
class FormatoRelatorio
{
public:
    static QString numero(double valor, const QString& mascara);
    static QString dataHora(const QDateTime& valor, const QString& mascara);
    // A value shown without a mask.
    static QString texto(const QVariant& valor);
    // A value shown with an object's mask: numbers and dates take it, texts ignore it.
    static QString comMascara(const QVariant& valor, const QString& mascara);
    static bool ehNumero(const QVariant& valor);
    static bool ehData(const QVariant& valor);
};

} // namespace relatorio
