#pragma once

#include "TWQImageItem.h"

#include <QList>
#include <QObject>

// A list of named pictures that buttons take their glyphs from. The program shares one,
// imPadrao(), so the same action shows the same picture in every window.
class TWQImageList : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Width READ Width WRITE setWidth)
    Q_PROPERTY(int Height READ Height WRITE setHeight)

public:
    explicit TWQImageList(QObject* parent = nullptr);

    const QList<TWQImageItem>& Images() const { return m_images; }
    void setImages(const QList<TWQImageItem>& images);
    int Count() const { return static_cast<int>(m_images.size()); }
    // Throws std::out_of_range for a position outside the list.
    const TWQImageItem& Item(int index) const;
    void Add(const TWQImageItem& item);
    void Clear();
    // Position of the first item named action (compared in upper case); -1 when none.
    int IndiceDaAcao(const QString& action) const;

    // The glyph size buttons lay out for.
    int Width() const { return m_width; }
    void setWidth(int width);
    int Height() const { return m_height; }
    void setHeight(int height);

    // The names of the shared list's pictures, in their order.
    static const QStringList& NomesPadrao();

signals:
    void Alterada();

private:
    QList<TWQImageItem> m_images;
    int m_width = 16;
    int m_height = 16;
};

// The shared list of the program's standard pictures, loaded from the compiled-in resources
// on first use; lives until the process ends.
TWQImageList* imPadrao();
