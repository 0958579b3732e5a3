#pragma once

#include "TImagemAnexo.h"

#include <QList>
#include <QString>

// Turns the local pictures of an HTML body into inline parts: every img source that names a
// local file gets the next content id and is replaced by "cid:" + id.
class ImagensEmail
{
public:
    struct Resultado
    {
        QString html;
        QList<TImagemAnexo> imagens;
    };

    // Remote (http, https), embedded (data:) and already inline (cid:) sources stay as they
    // are. The same picture used twice is sent once, under one id.
    static Resultado Reescrever(const QString& html);
    // The local path an img source names ("file:" URLs included); empty for other sources.
    static QString CaminhoLocal(const QString& origem);
};
