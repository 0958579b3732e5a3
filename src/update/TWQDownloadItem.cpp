/*
 * Turns an item's Destino and Arquivo into local paths.
 */
#include "TWQDownloadItem.h"

#include "platform/PlatformInfo.h"

#include <QRegularExpression>
#include <algorithm>

QString TWQDownloadItem::DisplayName() const
{
    return Arquivo.isEmpty() ? QStringLiteral("Novo arquivo") : Arquivo;
}

QString TWQDownloadItem::PastaDestino() const
{
    QString app = platform::PlatformInfo::dataDir();
    if (!app.endsWith(QLatin1Char('/'))) app += QLatin1Char('/');
    static const QRegularExpression marcador(QStringLiteral("%APP%"), QRegularExpression::CaseInsensitiveOption);
    QString pasta = Destino;
    // With dataDir "/opt/x", Destino "%APP%\Tabelas" becomes "%APP%/Tabelas", then
    // "/opt/x//Tabelas", then "/opt/x/Tabelas/".
    pasta.replace(QLatin1Char('\\'), QLatin1Char('/'));
    pasta.replace(marcador, app);
    // "%APP%\x" gives the folder's separator twice; one is enough.
    pasta.replace(app + QLatin1Char('/'), app);
    if (!pasta.endsWith(QLatin1Char('/'))) pasta += QLatin1Char('/');
    return pasta;
}

QString TWQDownloadItem::ArquivoDestino() const
{
    // lastIndexOf gives -1 when the character is absent, so a bare name is kept whole;
    // "sub\lista.csv" gives "lista.csv".
    const qsizetype corte = std::max({Arquivo.lastIndexOf(QLatin1Char('\\')), Arquivo.lastIndexOf(QLatin1Char('/')),
                                      Arquivo.lastIndexOf(QLatin1Char(':'))});
    return PastaDestino() + Arquivo.mid(corte + 1);
}
