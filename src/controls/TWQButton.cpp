/*
 * A push button that draws its own glyph and caption when it has an image list or a picture of its
 * own, and otherwise paints as a plain push button. The glyph is looked up in the list by action
 * name first and by position second. setImageList resolves again whatever was set before a list
 * was known. Disposicao places glyph and caption inside the style's content area for paintEvent. A
 * click with a non-zero ModalResult ends the dialog window the button sits on.
 */
#include "TWQButton.h"

#include "OperacoesPixel.h"
#include "TWQImageList.h"

#include <QDialog>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <algorithm>

TWQButton::TWQButton(QWidget* parent) : QPushButton(parent)
{
    connect(this, &QPushButton::clicked, this, &TWQButton::aoClicar);
}

TWQButton::TWQButton(const QString& caption, const QString& action, QWidget* parent) : TWQButton(parent)
{
    setText(caption);
    setImageList(imPadrao());
    setAction(action);
}

void TWQButton::setIcon(const QImage& icon)
{
    m_icon = icon;
    updateGeometry();
    update();
}

void TWQButton::setImageList(TWQImageList* lista)
{
    // Disconnecting the old list stops its Alterada from repainting this button after a switch.
    if (m_imageList) disconnect(m_imageList, nullptr, this, nullptr);
    m_imageList = lista;
    if (lista) {
        connect(lista, &TWQImageList::Alterada, this, qOverload<>(&QWidget::update));
        // Names given before the list was known are resolved now.
        if (!m_action.isEmpty())
            setAction(m_action);
        else if (m_imageIndex >= 0)
            setImageIndex(m_imageIndex);
    }
    updateGeometry();
    update();
}

void TWQButton::setAction(const QString& action)
{
    m_indiceAcao = -1;
    m_action = action;
    if (m_imageList && !action.isEmpty()) {
        const int indice = m_imageList->IndiceDaAcao(action);
        if (indice >= 0) {
            // Only a name the list knows is normalized and takes over from the position; an
            // unknown name is kept as given so that a later setImageList can try it again.
            m_action = TWQImageItem::NormalizarAcao(action);
            m_imageIndex = -1;
            m_indiceAcao = indice;
        }
    }
    update();
}

void TWQButton::setImageIndex(int indice)
{
    // Any negative position becomes -1, meaning none.
    indice = std::max(indice, -1);
    // A position whose item has a name is handed to setAction, so it is then shown by name and
    // greyed when disabled, which a plain position is not.
    if (m_imageList && indice >= 0 && indice < m_imageList->Count() &&
        !m_imageList->Item(indice).Action().isEmpty()) {
        setAction(m_imageList->Item(indice).Action());
        return;
    }
    m_imageIndex = indice;
    update();
}

void TWQButton::setLayout(LayoutBotao::Posicao layout)
{
    m_layout = layout;
    update();
}

void TWQButton::setMargin(int margem)
{
    m_margin = margem;
    update();
}

void TWQButton::setSpacing(int espaco)
{
    m_spacing = espaco;
    update();
}

bool TWQButton::DesenhaPropria() const
{
    // A list alone is enough, even one with no picture for this button.
    return m_icon.width() > 0 || m_imageList;
}

QImage TWQButton::ImagemDesabilitada(const QImage& imagem, int contraste)
{
    QImage cinza = imagem.convertToFormat(QImage::Format_ARGB32);
    OperacoesPixel::TonsDeCinza(cinza);
    OperacoesPixel::Clarear(cinza, contraste);
    return cinza;
}

QImage TWQButton::ImagemExibida() const
{
    if (!m_imageList) return m_icon;
    if (m_indiceAcao >= 0 && m_indiceAcao < m_imageList->Count()) {
        const TWQImageItem& item = m_imageList->Item(m_indiceAcao);
        return isEnabled() ? item.Image() : ImagemDesabilitada(item.Image(), item.DisableContrast());
    }
    // A picture chosen by position is shown unchanged even on a disabled button, and only when it
    // is not empty.
    if (m_imageIndex >= 0 && m_imageIndex < m_imageList->Count() &&
        m_imageList->Item(m_imageIndex).Image().width() > 0)
        return m_imageList->Item(m_imageIndex).Image();
    return {};
}

QSize TWQButton::TamanhoGlifo() const
{
    // The list's size wins even when no item matches, so the caption keeps the glyph's room.
    if (m_imageList) return {m_imageList->Width(), m_imageList->Height()};
    if (m_icon.width() > 0) return m_icon.size();
    return {0, 0};
}

QRect TWQButton::areaConteudo() const
{
    QStyleOptionButton opcao;
    initStyleOption(&opcao);
    return style()->subElementRect(QStyle::SE_PushButtonContents, &opcao, this);
}

LayoutBotao::Resultado TWQButton::Disposicao() const
{
    const QRect area = areaConteudo();
    const QSize texto = text().isEmpty()
                            ? QSize(0, 0)
                            : fontMetrics().size(Qt::TextShowMnemonic | Qt::TextSingleLine, text());
    LayoutBotao::Resultado r =
        LayoutBotao::Calcular(area.size(), TamanhoGlifo(), texto, m_layout, m_margin, m_spacing);
    // LayoutBotao works in content-area coordinates; these lines move both points into the
    // button's own.
    r.glifo += area.topLeft();
    r.texto += area.topLeft();
    return r;
}

QSize TWQButton::sizeHint() const
{
    const QSize base = QPushButton::sizeHint();
    if (!DesenhaPropria()) return base;
    const QSize glifo = TamanhoGlifo();
    const bool horizontal = m_layout == LayoutBotao::blGlyphLeft || m_layout == LayoutBotao::blGlyphRight;
    // Example: base 75 x 23, a 16 x 16 glyph on the left and spacing 4 give 95 x 24.
    const int espaco = std::max(m_spacing, 4);
    return horizontal
               ? QSize(base.width() + glifo.width() + espaco, std::max(base.height(), glifo.height() + 8))
               : QSize(std::max(base.width(), glifo.width() + 8), base.height() + glifo.height() + espaco);
}

void TWQButton::paintEvent(QPaintEvent* event)
{
    if (!DesenhaPropria()) {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter p(this);
    QStyleOptionButton opcao;
    initStyleOption(&opcao);
    // Text and icon are cleared so the style draws only the bevel; both are drawn below at the
    // computed places.
    opcao.text.clear();
    opcao.icon = QIcon();
    p.drawControl(QStyle::CE_PushButtonBevel, opcao);

    LayoutBotao::Resultado r = Disposicao();
    // A pressed button's content moves a pixel to the right, as the themed buttons do.
    if (isDown()) {
        r.glifo.rx() += 1;
        r.texto.rx() += 1;
    }
    const QImage imagem = ImagemExibida();
    if (!imagem.isNull()) p.drawImage(QRect(r.glifo, TamanhoGlifo()), imagem);

    if (!text().isEmpty()) {
        const QSize tamanho = fontMetrics().size(Qt::TextShowMnemonic | Qt::TextSingleLine, text());
        const QRect caixa(r.texto, tamanho);
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
        if (isEnabled()) {
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(caixa, flags, text());
        } else {
            // Embossed: highlight one pixel down and right, then the shadow in place.
            p.setPen(palette().color(QPalette::Light));
            p.drawText(caixa.translated(1, 1), flags, text());
            p.setPen(palette().color(QPalette::Dark));
            p.drawText(caixa, flags, text());
        }
    }

    if (hasFocus()) {
        QStyleOptionFocusRect foco;
        foco.initFrom(this);
        foco.rect = rect().adjusted(4, 4, -4, -4);
        p.drawPrimitive(QStyle::PE_FrameFocusRect, foco);
    }
}

void TWQButton::aoClicar()
{
    if (m_modalResult == 0) return;
    // Only a button whose top-level window is a dialog closes it; elsewhere the result is ignored.
    if (auto* dialogo = qobject_cast<QDialog*>(window())) dialogo->done(m_modalResult);
}
