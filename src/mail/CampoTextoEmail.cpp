/*
 * A rich-text editor in which every picture is a file on disk. Image data pasted or dropped
 * without HTML is written as a PNG into the widget's temporary folder, then inserted by path just
 * like a picture chosen from disk.
 */
#include "CampoTextoEmail.h"

#include "core/ESistemaError.h"

#include <QImage>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

CampoTextoEmail::CampoTextoEmail(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(true);
}

void CampoTextoEmail::InserirImagem(const QString& caminho)
{
    // A file that cannot be read as an image throws before the document is touched.
    const QImage imagem(caminho);
    if (imagem.isNull()) throw ESistemaError(QStringLiteral("Não foi possível abrir a imagem: ") + caminho);
    const QUrl url = QUrl::fromLocalFile(caminho);
    // The image is registered as a document resource under its file URL, and the inserted format
    // names that URL, so it displays without reloading.
    document()->addResource(QTextDocument::ImageResource, url, imagem);
    QTextImageFormat formato;
    formato.setName(url.toString());
    textCursor().insertImage(formato);
}

void CampoTextoEmail::InserirImagem(const QImage& imagem)
{
    if (!m_pasta.isValid())
        throw ESistemaError(QStringLiteral("Não foi possível criar a pasta das imagens coladas: ") +
                            m_pasta.errorString());
    // The counter numbers the files imagem1.png, imagem2.png and so on, so pastes never overwrite
    // each other while the widget lives.
    const QString caminho = m_pasta.filePath(QStringLiteral("imagem%1.png").arg(++m_coladas));
    if (!imagem.save(caminho, "PNG"))
        throw ESistemaError(QStringLiteral("Não foi possível gravar a imagem colada em ") + caminho);
    InserirImagem(caminho);
}

bool CampoTextoEmail::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasImage() || QTextEdit::canInsertFromMimeData(source);
}

void CampoTextoEmail::insertFromMimeData(const QMimeData* source)
{
    // Content that carries HTML goes to QTextEdit, so formatted pastes keep their markup; only
    // bare image data becomes a file.
    if (source->hasImage() && !source->hasHtml()) {
        InserirImagem(qvariant_cast<QImage>(source->imageData()));
        return;
    }
    QTextEdit::insertFromMimeData(source);
}
