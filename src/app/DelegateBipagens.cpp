#include "DelegateBipagens.h"

#include "ListaBipagens.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTableView>
#include <algorithm>

namespace {

constexpr int kMargem = 3;
// Seven columns of the twenty rows, twice over while a column is being resized.
constexpr int kTextosGuardados = 2 * 7 * 21;
// Pictures of cells, in kB: a full list of different products and answers, twice over.
constexpr int kImagensKb = 2048;

} // namespace

DelegateBipagens::DelegateBipagens(QObject* parent)
    : QStyledItemDelegate(parent), m_textos(kTextosGuardados), m_imagens(kImagensKb)
{
}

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

const QImage& DelegateBipagens::imagem(const ChaveImagem& chave, const QStaticText& texto, qreal topo,
                                       const QFont& fonte) const
{
    if (fonte != m_fonteImagens) {
        m_imagens.clear();
        m_fonteImagens = fonte;
    }
    if (QImage* i = m_imagens.object(chave))
        return *i;
    // Opaque, as the list's own surface: copied without blending, and the text's edges
    // smoothed against the same background it would have been drawn on.
    auto* i = new QImage((QSizeF(chave.tamanho) * chave.escala).toSize(), QImage::Format_RGB32);
    i->setDevicePixelRatio(chave.escala);
    i->fill(QColor::fromRgba(chave.fundo));
    {
        QPainter p(i);
        p.setFont(fonte);
        p.setPen(QColor::fromRgba(chave.frente));
        p.drawStaticText(QPointF(kMargem, topo), texto);
    }
    const qsizetype kb = std::max<qsizetype>(1, i->sizeInBytes() / 1024);
    // A picture larger than the whole cache is not kept: drawn now, and again next time.
    if (kb > m_imagens.maxCost()) {
        m_imagemAvulsa.reset(i);
        return *m_imagemAvulsa;
    }
    // The new picture stays: the cache makes room by dropping the least recently used.
    m_imagens.insert(chave, i, kb);
    return *i;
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
    const bool temFundo = fundo.canConvert<QBrush>();
    const QString texto = index.data(Qt::DisplayRole).toString();
    const int largura = celula.width() - 2 * kMargem;
    if (texto.isEmpty() || largura <= 0) {
        if (temFundo)
            painter->fillRect(celula, fundo.value<QBrush>());
        return;
    }
    const QStaticText& t = preparado(texto, largura, option.font);
    const QVariant frente = index.data(Qt::ForegroundRole);
    const QColor corFrente =
        frente.canConvert<QBrush>() ? frente.value<QBrush>().color() : option.palette.color(QPalette::Text);
    const qreal topo = (celula.height() - t.size().height()) / 2;

    // The time and the code change from scan to scan; the other columns repeat.
    const int coluna = index.column();
    if (coluna != ListaBipagens::Hora && coluna != ListaBipagens::Codigo) {
        const QBrush pincel = temFundo ? fundo.value<QBrush>() : QBrush();
        const QColor corFundo =
            temFundo ? pincel.color()
                     : option.palette.color((option.features & QStyleOptionViewItem::Alternate) ? QPalette::AlternateBase
                                                                                                 : QPalette::Base);
        if ((!temFundo || pincel.style() == Qt::SolidPattern) && corFundo.alpha() == 255 &&
            painter->transform().isIdentity()) {
            const qreal escala = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
            const ChaveImagem chave{texto, celula.size(), corFrente.rgba(), corFundo.rgba(), escala};
            painter->drawImage(celula.topLeft(), imagem(chave, t, topo, option.font));
            return;
        }
    }

    if (temFundo)
        painter->fillRect(celula, fundo.value<QBrush>());
    // The text is already cut to the cell's width: no clipping, no saved painter state.
    painter->setPen(corFrente);
    if (painter->font() != option.font)
        painter->setFont(option.font);
    painter->drawStaticText(QPointF(celula.left() + kMargem, celula.top() + topo), t);
}
