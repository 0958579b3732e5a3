#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace relatorio {

// Rows a report walks, read by position so that preparing a report moves no cursor of
// the caller's dataset.
class FonteDados
{
public:
    virtual ~FonteDados() = default;
    virtual QString nome() const = 0;
    virtual int contagem() const = 0;
    virtual QStringList campos() const = 0;
    virtual int indiceCampo(const QString& campo) const = 0; // -1 when absent
    virtual QVariant valor(int linha, int campo) const = 0;
};

} // namespace relatorio
