#pragma once

#include <QImage>
#include <QString>

// One named picture of an image list. Buttons find it by its name, which is kept in upper
// case so that "pesquisar" and "PESQUISAR" name the same picture.
class TWQImageItem
{
public:
    TWQImageItem() = default;
    TWQImageItem(const QString& action, const QImage& image, const QString& caption = {},
                 int disableContrast = 0);

    QString Action() const { return m_action; }
    void setAction(const QString& action);
    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption) { m_caption = caption; }
    QImage Image() const { return m_image; }
    void setImage(const QImage& image) { m_image = image; }
    // Percentage by which the greyed picture of a disabled button is lightened.
    int DisableContrast() const { return m_disableContrast; }
    void setDisableContrast(int percentual) { m_disableContrast = percentual; }

    // The name in the form stored and compared: upper case by the locale's rules.
    static QString NormalizarAcao(const QString& action);

private:
    QString m_action;
    QString m_caption;
    QImage m_image;
    int m_disableContrast = 0;
};
