#include "AberturaUrl.h"

#include "platform/PlatformError.h"
#include "platform/ProcessoExterno.h"

#include <QDesktopServices>
#include <QStandardPaths>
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
    // Through our own start, so the browser gets the default signal mask (see ProcessoExterno).
    const QString abridor = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!abridor.isEmpty()) {
        try {
            platform::ProcessoExterno::IniciarDesanexado(abridor, {QString::fromLatin1(url)});
            return;
        } catch (const platform::PlatformError&) {
            // Left to the desktop's own way below.
        }
    }
    QDesktopServices::openUrl(QUrl::fromEncoded(url));
}

void AberturaUrl::setGravacao(QStringList* lista)
{
    gravacao() = lista;
}
