#include "DelegateBipagens.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTableView>

namespace {

constexpr int kMargem = 3;
// Seven columns of the twenty rows, twice over while a column is being resized.
constexpr int kTextosGuardados = 2 * 7 * 21;

} // namespace

DelegateBipagens::DelegateBipagens(QObject* parent) : QStyledItemDelegate(parent), m_textos(kTextosGuardados) {}

const QStaticText& DelegateBipagens::preparado(const QString& texto, int largura, const QFont& fonte) const
{
    const Chave chave{largura, texto};
    if (QStaticText* t = m_textos.object(chave))
        return *t;
    auto* t = new QStaticText(QFontMetrics(fonte).elidedText(texto, Qt::ElideRight, largura));
    t->setTextFormat(Qt::PlainText);
    t->prepare(QTransform(), fonte);
    m_textos.insert(chave, t);
    return *t;
}

QColor DelegateBipagens::corGrade(const QStyleOptionViewItem& option) const
{
    if (option.palette.cacheKey() != m_paletaGrade || !m_corGrade.isValid()) {
        const QWidget* w = option.widget;
        QStyle* estilo = w ? w->style() : QApplication::style();
        m_corGrade = QColor::fromRgba(static_cast<QRgb>(estilo->styleHint(QStyle::SH_Table_GridLineColor, &option, w)));
        m_paletaGrade = option.palette.cacheKey();
    }
    return m_corGrade;
}

void DelegateBipagens::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A table that draws no grid of its own gets it here: each cell draws its right and
    // bottom lines where the table's grid would be, two solid fills instead of the table's
    // line drawing over the whole strip.
    const auto* tabela = qobject_cast<const QTableView*>(option.widget);
    QRect celula = option.rect;
    if (tabela && !tabela->showGrid()) {
        const QColor grade = corGrade(option);
        const QRect& r = option.rect;
        painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), grade);
        painter->fillRect(QRect(r.left(), r.bottom(), r.width() - 1, 1), grade);
        celula.adjust(0, 0, -1, -1);
    }
    const QVariant fundo = index.data(Qt::BackgroundRole);
    if (fundo.canConvert<QBrush>())
        painter->fillRect(celula, fundo.value<QBrush>());
    const QString texto = index.data(Qt::DisplayRole).toString();
    if (texto.isEmpty())
        return;
    const int largura = celula.width() - 2 * kMargem;
    if (largura <= 0)
        return;
    const QStaticText& t = preparado(texto, largura, option.font);
    // The text is already cut to the cell's width: no clipping, no saved painter state.
    const QVariant frente = index.data(Qt::ForegroundRole);
    painter->setPen(frente.canConvert<QBrush>() ? frente.value<QBrush>().color()
                                                : option.palette.color(QPalette::Text));
    if (painter->font() != option.font)
        painter->setFont(option.font);
    const qreal topo = celula.top() + (celula.height() - t.size().height()) / 2;
    painter->drawStaticText(QPointF(celula.left() + kMargem, topo), t);
}
