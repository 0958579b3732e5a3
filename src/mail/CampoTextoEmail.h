#pragma once

#include <QTemporaryDir>
#include <QTextEdit>

// The message editor: rich text whose pictures are always files, so the sender can attach
// them. A picture pasted or dropped as data is saved to a private folder first.
class CampoTextoEmail : public QTextEdit
{
    Q_OBJECT

public:
    explicit CampoTextoEmail(QWidget* parent = nullptr);

    // Inserts the picture file at the cursor.
    void InserirImagem(const QString& caminho);
    // Inserts image data (from the clipboard) as a new picture file.
    void InserirImagem(const QImage& imagem);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    QTemporaryDir m_pasta;
    int m_coladas = 0;
};
