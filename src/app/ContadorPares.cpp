#include "ContadorPares.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// A line edit's own margins around its text.
constexpr int kMargemVertical = 1;
constexpr int kMargemHorizontal = 2;

QStyleOptionFrame opcaoQuadro(const QWidget* w)
{
    QStyleOptionFrame opcao;
    opcao.initFrom(w);
    opcao.rect = w->contentsRect();
    opcao.lineWidth = w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opcao, w);
    opcao.midLineWidth = 0;
    opcao.state |= QStyle::State_Sunken | QStyle::State_ReadOnly;
    opcao.features = QStyleOptionFrame::None;
    return opcao;
}

} // namespace

ContadorPares::ContadorPares(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // As a line edit: it takes its share of a row's width, and its own height.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ContadorPares::setText(const QString& texto)
{
    if (texto == m_texto)
        return;
    m_texto = texto;
    update(areaTexto(opcaoQuadro(this)));
}

const ContadorPares::Caractere& ContadorPares::caractere(QChar c) const
{
    auto it = m_caracteres.find(c);
    if (it == m_caracteres.end()) {
        Caractere novo;
        novo.texto = QStaticText(QString(c));
        novo.texto.setTextFormat(Qt::PlainText);
        novo.texto.prepare(QTransform(), font());
        novo.avanco = QFontMetricsF(font()).horizontalAdvance(c);
        it = m_caracteres.insert(c, novo);
    }
    return *it;
}

QRect ContadorPares::areaTexto(const QStyleOptionFrame& opcao) const
{
    return style()->subElementRect(QStyle::SE_LineEditContents, &opcao, this)
        .adjusted(kMargemHorizontal, kMargemVertical, -kMargemHorizontal, -kMargemVertical);
}

void ContadorPares::paintEvent(QPaintEvent* /*evento*/)
{
    QPainter pintor(this);
    const QStyleOptionFrame opcao = opcaoQuadro(this);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opcao, &pintor, this);
    if (m_texto.isEmpty())
        return;
    const QRect area = areaTexto(opcao);
    qreal largura = 0;
    for (const QChar c : m_texto)
        largura += caractere(c).avanco;
    const QFontMetrics fm(font());
    // Centred as a line edit centres its text: horizontally in the area, vertically on the
    // font's height
    // (a line edit keeps one pixel for its cursor in the width it centres).
    qreal x = area.left() + (area.width() - (qRound(largura) + 1)) / 2;
    const int y = area.top() + (area.height() - fm.height() + 1) / 2;
    pintor.setPen(palette().color(QPalette::Text));
    pintor.setClipRect(area);
    for (const QChar c : m_texto) {
        const Caractere& cc = caractere(c);
        pintor.drawStaticText(QPointF(x, y), cc.texto);
        x += cc.avanco;
    }
}

void ContadorPares::changeEvent(QEvent* evento)
{
    if (evento->type() == QEvent::FontChange || evento->type() == QEvent::StyleChange) {
        m_caracteres.clear();
        updateGeometry();
    }
    QWidget::changeEvent(evento);
}

QSize ContadorPares::sizeHint() const
{
    // The size a line edit asks for with this font.
    const QFontMetrics fm(font());
    const int h = qMax(fm.height(), 14) + 2 * kMargemVertical;
    const int w = fm.horizontalAdvance(QLatin1Char('x')) * 17 + 2 * kMargemHorizontal;
    const QStyleOptionFrame opcao = opcaoQuadro(this);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &opcao, QSize(w, h), this);
}

QSize ContadorPares::minimumSizeHint() const
{
    const QFontMetrics fm(font());
    const int h = fm.height() + qMax(2 * kMargemVertical, fm.leading());
    const int w = fm.maxWidth() + 2 * kMargemHorizontal;
    const QStyleOptionFrame opcao = opcaoQuadro(this);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &opcao, QSize(w, h), this);
}
