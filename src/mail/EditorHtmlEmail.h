#pragma once

#include <QWidget>

class CampoTextoEmail;
class QAction;
class QComboBox;
class QFontComboBox;
class QTextCharFormat;
class QToolBar;

// The message editor with its formatting toolbar; every command acts on the current selection.
// The document's HTML is the message body.
class EditorHtmlEmail : public QWidget
{
    Q_OBJECT

public:
    explicit EditorHtmlEmail(QWidget* parent = nullptr);

    QString Html() const;
    // Replaces the whole document.
    void DefinirHtml(const QString& html);
    CampoTextoEmail* Campo() const { return m_campo; }
    QToolBar* Barra() const { return m_barra; }
    // A toolbar command by its caption ("Negrito", "Hiperlink", ...).
    QAction* Acao(const QString& texto) const;

    // Size names and the HTML font size each stands for.
    static const QStringList kTamanhos;
    static int TamanhoHtml(int indice);
    static qreal PontosDoTamanhoHtml(int tamanho);

    QFontComboBox* cbFonte = nullptr;
    QComboBox* cbTamanho = nullptr;

private:
    void montar();
    void aplicarFormato(const QTextCharFormat& formato);
    void recuar(int passo);
    void lista(int estilo);
    void alinhar(Qt::Alignment a);

    CampoTextoEmail* m_campo = nullptr;
    QToolBar* m_barra = nullptr;
};
