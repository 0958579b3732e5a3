#include "AberturaUrl.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
QStringList*& gravacao()
{
    static QStringList* lista = nullptr;
    return lista;
}
} // namespace

void AberturaUrl::Abrir(const QByteArray& url)
{
    if (gravacao()) {
        gravacao()->append(QString::fromLatin1(url));
        return;
    }
    QDesktopServices::openUrl(QUrl::fromEncoded(url));
}

void AberturaUrl::setGravacao(QStringList* lista)
{
    gravacao() = lista;
}
