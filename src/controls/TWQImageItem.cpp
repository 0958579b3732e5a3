/*
 * Keeps the action name normalised to upper case, both at construction and on every rename.
 */
#include "TWQImageItem.h"

#include <QLocale>

TWQImageItem::TWQImageItem(const QString& action, const QImage& image, const QString& caption,
                           int disableContrast)
    : m_caption(caption), m_image(image), m_disableContrast(disableContrast)
{
    setAction(action);
}

void TWQImageItem::setAction(const QString& action)
{
    m_action = NormalizarAcao(action);
}

QString TWQImageItem::NormalizarAcao(const QString& action)
{
    // Follows the current locale's casing rules.
    return QLocale().toUpper(action);
}
