/*
 * Rewrites each img src that names a local file as a cid reference and lists each such file once
 * under its id. Sources with other schemes, and empty ones, are left as they stand in the HTML.
 */
#include "ImagensEmail.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>

QString ImagensEmail::CaminhoLocal(const QString& origem)
{
    const QString o = origem.trimmed();
    if (o.isEmpty()) return {};
    static const QRegularExpression esquema(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    const auto m = esquema.match(o);
    // "C:" is a drive, not a scheme.
    if (m.hasMatch() && m.captured(1).size() > 1) {
        if (m.captured(1).compare(QStringLiteral("file"), Qt::CaseInsensitive) == 0)
            return QUrl(o).toLocalFile();
        return {};
    }
    return o;
}

ImagensEmail::Resultado ImagensEmail::Reescrever(const QString& html)
{
    // The src attribute of each img tag, quoted either way.
    static const QRegularExpression img(
        QStringLiteral("<img\\b[^>]*?\\bsrc\\s*=\\s*(\"([^\"]*)\"|'([^']*)')"),
        QRegularExpression::CaseInsensitiveOption);
    Resultado r;
    QHash<QString, QString> ids;
    QString saida;
    qsizetype ultimo = 0;
    auto it = img.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        // Group 2 holds a double-quoted value and group 3 a single-quoted one; the group that did
        // not match starts at -1.
        const int grupo = m.capturedStart(2) >= 0 ? 2 : 3;
        const QString origem = m.captured(grupo);
        // The editor writes "&amp;" and friends inside attributes; the file name has the plain text.
        QString caminho = CaminhoLocal(QString(origem)
                                           .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
                                           .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                                           .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                                           .replace(QStringLiteral("&amp;"), QStringLiteral("&")));
        // A skipped source does not move ultimo, so its original text is copied later unchanged.
        if (caminho.isEmpty()) continue;
        QString id = ids.value(caminho);
        if (id.isEmpty()) {
            // Ids are six zero-padded digits in order of first appearance: the first file is
            // "000001". A repeated path reuses its id and is attached only once.
            id = QStringLiteral("%1").arg(r.imagens.size() + 1, 6, 10, QLatin1Char('0'));
            ids.insert(caminho, id);
            r.imagens.append(TImagemAnexo{id, caminho});
        }
        // Only the attribute's value is replaced; the quotes and the rest of the tag are copied as
        // they were.
        saida += QStringView(html).mid(ultimo, m.capturedStart(grupo) - ultimo);
        saida += QStringLiteral("cid:") + id;
        ultimo = m.capturedEnd(grupo);
    }
    saida += QStringView(html).mid(ultimo);
    r.html = saida;
    return r;
}
