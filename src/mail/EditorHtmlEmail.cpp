/*
 * Turns a toolbar and a CampoTextoEmail into an HTML message editor. The toolbar's actions and
 * combo boxes each build a character, block or list format and apply it at the text cursor, mostly
 * through aplicarFormato. The bold, italic and underline toggles also follow the cursor, so they
 * show the format of the text under it. Html and DefinirHtml read and replace the whole document,
 * and Acao finds a command by its caption.
 */
#include "EditorHtmlEmail.h"

#include "CampoTextoEmail.h"
#include "DialogosEmail.h"
#include "core/ESistemaError.h"
#include "core/TSistema.h"

#include <QAction>
#include <QComboBox>
#include <QFontComboBox>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

const QStringList EditorHtmlEmail::kTamanhos{QStringLiteral("Pequena"), QStringLiteral("Média"),
                                             QStringLiteral("Normal"),  QStringLiteral("Maior"),
                                             QStringLiteral("Grande"),  QStringLiteral("Extra Grande")};

int EditorHtmlEmail::TamanhoHtml(int indice)
{
    // Index 0 to 5 follows the order of kTamanhos, and HTML size 4 is skipped. Any other index
    // falls back to 3, so index 4 ("Grande") gives 6 and index 9 gives 3.
    static const int tamanhos[] = {1, 2, 3, 5, 6, 7};
    return indice >= 0 && indice < 6 ? tamanhos[indice] : 3;
}

qreal EditorHtmlEmail::PontosDoTamanhoHtml(int tamanho)
{
    // The points browsers give the HTML font sizes 1 to 7.
    static const qreal pontos[] = {7.5, 10, 12, 13.5, 18, 24, 36};
    // Out-of-range sizes are clamped before indexing: 0 is read as 1 (7.5 points), 9 as 7 (36
    // points) and 6 gives 24.
    return pontos[std::clamp(tamanho, 1, 7) - 1];
}

EditorHtmlEmail::EditorHtmlEmail(QWidget* parent) : QWidget(parent)
{
    montar();
}

QString EditorHtmlEmail::Html() const
{
    return m_campo->toHtml();
}

void EditorHtmlEmail::DefinirHtml(const QString& html)
{
    m_campo->document()->setHtml(html);
}

QAction* EditorHtmlEmail::Acao(const QString& texto) const
{
    // A linear search by the long caption set in montar, not the short button label; the first
    // match wins, and an unknown caption gives nullptr.
    for (QAction* a : m_barra->actions())
        if (a->text() == texto) return a;
    return nullptr;
}

void EditorHtmlEmail::aplicarFormato(const QTextCharFormat& formato)
{
    QTextCursor c = m_campo->textCursor();
    // With nothing selected, the word under the cursor takes the format.
    if (!c.hasSelection()) c.select(QTextCursor::WordUnderCursor);
    c.mergeCharFormat(formato);
    // Also sets the format for the next text typed at the cursor, so a toggle used on an empty
    // spot still affects what is typed next.
    m_campo->mergeCurrentCharFormat(formato);
}

void EditorHtmlEmail::recuar(int passo)
{
    QTextCursor c = m_campo->textCursor();
    QTextBlockFormat f = c.blockFormat();
    // Indent never goes below 0: at indent 0, "Diminuir Recuo" leaves the block as it is.
    f.setIndent(std::max(0, f.indent() + passo));
    c.setBlockFormat(f);
}

void EditorHtmlEmail::lista(int estilo)
{
    QTextCursor c = m_campo->textCursor();
    QTextListFormat f;
    // estilo must be a QTextListFormat::Style value. createList makes a new list from the cursor's
    // block or selected blocks.
    f.setStyle(static_cast<QTextListFormat::Style>(estilo));
    c.createList(f);
}

void EditorHtmlEmail::alinhar(Qt::Alignment a)
{
    m_campo->setAlignment(a);
}

void EditorHtmlEmail::montar()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_barra = new QToolBar(this);
    m_barra->setObjectName(QStringLiteral("tbFormatacao"));
    m_barra->setIconSize(QSize(16, 16));
    m_campo = new CampoTextoEmail(this);
    m_campo->setObjectName(QStringLiteral("edMensagem"));
    layout->addWidget(m_barra);
    // Stretch 1 gives the text field all extra height; the toolbar keeps its own size.
    layout->addWidget(m_campo, 1);

    // addAction sets the short label as the action's text, then setText replaces it with the long
    // caption that Acao searches for. The short label stays as the icon text and the long caption
    // becomes the tooltip.
    const auto acao = [this](const QString& texto, const QString& rotulo, auto&& funcao,
                             bool marcavel = false) {
        QAction* a = m_barra->addAction(rotulo);
        a->setText(texto);
        a->setIconText(rotulo);
        a->setToolTip(texto);
        a->setCheckable(marcavel);
        // A checkable action passes its new checked state as the bool; the plain commands take no
        // argument and ignore it.
        connect(a, &QAction::triggered, this, funcao);
        return a;
    };

    acao(
        QStringLiteral("Negrito"), QStringLiteral("N"),
        [this](bool ligado) {
            QTextCharFormat f;
            f.setFontWeight(ligado ? QFont::Bold : QFont::Normal);
            aplicarFormato(f);
        },
        true);
    acao(
        QStringLiteral("Itálico"), QStringLiteral("I"),
        [this](bool ligado) {
            QTextCharFormat f;
            f.setFontItalic(ligado);
            aplicarFormato(f);
        },
        true);
    acao(
        QStringLiteral("Sublinhado"), QStringLiteral("S"),
        [this](bool ligado) {
            QTextCharFormat f;
            f.setFontUnderline(ligado);
            aplicarFormato(f);
        },
        true);
    acao(QStringLiteral("Selecione a cor para o Texto"), QStringLiteral("Cor"), [this] {
        const QColor cor = DialogosEmail::EscolherCor(this, m_campo->textColor());
        // An invalid colour from the dialog ends the command and leaves the text unchanged.
        if (!cor.isValid()) return;
        QTextCharFormat f;
        f.setForeground(cor);
        aplicarFormato(f);
    });

    cbFonte = new QFontComboBox(m_barra);
    cbFonte->setObjectName(QStringLiteral("cbFonte"));
    m_barra->addWidget(cbFonte);
    // textActivated fires only on a user choice, so setting the box from code applies no font.
    connect(cbFonte, &QFontComboBox::textActivated, this, [this](const QString& familia) {
        QTextCharFormat f;
        f.setFontFamilies({familia});
        aplicarFormato(f);
    });
    cbTamanho = new QComboBox(m_barra);
    cbTamanho->setObjectName(QStringLiteral("cbTamanho"));
    cbTamanho->addItems(kTamanhos);
    // Starts on "Normal", which maps to HTML size 3, that is 12 points.
    cbTamanho->setCurrentIndex(2);
    m_barra->addWidget(cbTamanho);
    connect(cbTamanho, &QComboBox::activated, this, [this](int indice) {
        QTextCharFormat f;
        // The choice goes through both tables, so for example "Maior" (index 3) gives HTML size 5
        // and 18 points.
        f.setFontPointSize(PontosDoTamanhoHtml(TamanhoHtml(indice)));
        aplicarFormato(f);
    });

    m_barra->addSeparator();
    acao(QStringLiteral("Numeração"), QStringLiteral("1."), [this] { lista(QTextListFormat::ListDecimal); });
    acao(QStringLiteral("Marcadores"), QStringLiteral("•"), [this] { lista(QTextListFormat::ListDisc); });
    acao(QStringLiteral("Diminuir Recuo"), QStringLiteral("«"), [this] { recuar(-1); });
    acao(QStringLiteral("Aumentar Recuo"), QStringLiteral("»"), [this] { recuar(1); });
    acao(QStringLiteral("Inserir Imagem"), QStringLiteral("Img"), [this] {
        const QString caminho = DialogosEmail::EscolherImagem(this);
        // An empty path means no picture was chosen.
        if (caminho.isEmpty()) return;
        try {
            m_campo->InserirImagem(caminho);
        } catch (const ESistemaError& e) {
            // An ESistemaError from inserting the picture is shown through Erro rather than
            // leaving the slot.
            Erro(e.message());
        }
    });
    acao(QStringLiteral("Alinhar à Esquerda"), QStringLiteral("Esq"), [this] { alinhar(Qt::AlignLeft); });
    acao(QStringLiteral("Centralizar"), QStringLiteral("Cen"), [this] { alinhar(Qt::AlignHCenter); });
    acao(QStringLiteral("Alinhar à Direita"), QStringLiteral("Dir"), [this] { alinhar(Qt::AlignRight); });
    acao(QStringLiteral("Inserir Linha Horizontal"), QStringLiteral("—"),
         [this] { m_campo->textCursor().insertHtml(QStringLiteral("<hr />")); });
    m_barra->addSeparator();
    acao(QStringLiteral("Recortar ..."), QStringLiteral("Rec"), [this] { m_campo->cut(); });
    acao(QStringLiteral("Copiar ..."), QStringLiteral("Cop"), [this] { m_campo->copy(); });
    acao(QStringLiteral("Colar ..."), QStringLiteral("Col"), [this] { m_campo->paste(); });
    acao(QStringLiteral("Hiperlink"), QStringLiteral("Link"), [this] {
        const QString endereco = DialogosEmail::DigitarLink(this).trimmed();
        if (endereco.isEmpty()) return;
        QTextCursor c = m_campo->textCursor();
        // A selection keeps its text and becomes the link; with no selection, the address itself
        // is inserted as the link text.
        const QString texto = c.hasSelection() ? c.selectedText() : endereco;
        QTextCharFormat f;
        f.setAnchor(true);
        f.setAnchorHref(endereco);
        f.setForeground(QColor(Qt::blue));
        f.setFontUnderline(true);
        // insertText replaces any selection. The blue underline is set in the format itself, so it
        // stays in the HTML.
        c.insertText(texto, f);
    });
    acao(QStringLiteral("Desfazer"), QStringLiteral("Desf"), [this] { m_campo->undo(); });

    // The toggles show the format where the cursor stands.
    connect(m_campo, &QTextEdit::currentCharFormatChanged, this, [this](const QTextCharFormat& f) {
        // setChecked does not emit triggered, so syncing the toggles reapplies no format. Any
        // weight from Bold upward counts as bold.
        Acao(QStringLiteral("Negrito"))->setChecked(f.fontWeight() >= QFont::Bold);
        Acao(QStringLiteral("Itálico"))->setChecked(f.fontItalic());
        Acao(QStringLiteral("Sublinhado"))->setChecked(f.fontUnderline());
    });
}
