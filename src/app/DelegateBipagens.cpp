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
constexpr int kImagensKb = 1024;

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

const QImage& DelegateBipagens::imagem(const ChaveImagem& chave, const QFont& fonte) const
{
    if (QImage* i = m_imagens.object(chave))
        return *i;
    // Opaque, as the list's own surface: copied without blending, and the text's edges
    // smoothed against the same background it would have been drawn on.
    auto* i = new QImage((QSizeF(chave.tamanho) * chave.escala).toSize(), QImage::Format_RGB32);
    i->setDevicePixelRatio(chave.escala);
    i->fill(QColor::fromRgba(chave.fundo));
    {
        QPainter p(i);
        const QRect r(QPoint(0, 0), chave.tamanho);
        const QRect celula = chave.grade ? r.adjusted(0, 0, -1, -1) : r;
        if (chave.grade) {
            const QColor grade = QColor::fromRgba(chave.corGrade);
            p.fillRect(QRect(r.right(), r.top(), 1, r.height()), grade);
            p.fillRect(QRect(r.left(), r.bottom(), r.width() - 1, 1), grade);
        }
        const int largura = celula.width() - 2 * kMargem;
        if (!chave.texto.isEmpty() && largura > 0) {
            const QStaticText& t = preparado(chave.texto, largura, fonte);
            p.setFont(fonte);
            p.setPen(QColor::fromRgba(chave.frente));
            p.drawStaticText(QPointF(kMargem, (celula.height() - t.size().height()) / 2), t);
        }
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

bool DelegateBipagens::desenharAlgarismos(QPainter* painter, const QString& texto, const QRect& celula, int largura,
                                          const QFont& fonte) const
{
    Algarismos& a = m_algarismos;
    if (!a.bruta.isValid() || fonte != a.fonte) {
        a.fonte = fonte;
        a.bruta = QRawFont::fromFont(fonte);
        a.usaveis = a.bruta.isValid();
        const QString caracteres = QStringLiteral("0123456789:");
        const QList<quint32> glifos = a.usaveis ? a.bruta.glyphIndexesForString(caracteres) : QList<quint32>();
        const QList<QPointF> avancos = a.usaveis ? a.bruta.advancesForGlyphIndexes(glifos) : QList<QPointF>();
        a.usaveis = glifos.size() == 11 && avancos.size() == 11;
        for (int i = 0; a.usaveis && i < 11; ++i) {
            // A glyph missing from the font would come from another one, laid out.
            a.usaveis = glifos[i] != 0;
            a.glifo[i] = glifos[i];
            a.avanco[i] = avancos[i].x();
        }
        QStaticText linha(QStringLiteral("0"));
        linha.setTextFormat(Qt::PlainText);
        linha.prepare(QTransform(), fonte);
        a.altura = linha.size().height();
        a.ascendente = a.bruta.ascent();
        a.run.setRawFont(a.bruta);
    }
    if (!a.usaveis)
        return false;
    a.glifos.resize(texto.size());
    a.posicoes.resize(texto.size());
    qreal x = 0;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t c = texto[i].unicode();
        const int n = c >= u'0' && c <= u'9' ? c - u'0' : c == u':' ? 10 : -1;
        if (n < 0)
            return false;
        a.glifos[i] = a.glifo[n];
        a.posicoes[i] = QPointF(x, 0);
        x += a.avanco[n];
    }
    // A text cut to the cell's width ends in an ellipsis: laid out.
    if (x > largura)
        return false;
    a.run.setGlyphIndexes(a.glifos);
    a.run.setPositions(a.posicoes);
    painter->drawGlyphRun(
        QPointF(celula.left() + kMargem, celula.top() + (celula.height() - a.altura) / 2 + a.ascendente), a.run);
    return true;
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
    // Made for the list of scans: it reads the rows directly, not through three roles per cell.
    const auto* lista = qobject_cast<const ListaBipagens*>(index.model());
    if (!lista) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // A table that draws no grid of its own gets it here: each cell draws its right and
    // bottom lines where the table's grid would be.
    const auto* tabela = qobject_cast<const QTableView*>(option.widget);
    const bool grade = tabela && !tabela->showGrid();
    const QRect& r = option.rect;
    const QRect celula = grade ? r.adjusted(0, 0, -1, -1) : r;

    const ListaBipagens::Bipagem& b = lista->bipagem(index.row());
    const QString& texto = lista->textoExibido(index.row(), index.column());
    const QColor corFrente = ListaBipagens::corDoTexto(b);
    const QColor corPropria = ListaBipagens::corDoFundo(b);
    const QColor corFundo =
        corPropria.isValid()
            ? corPropria
            : option.palette.color((option.features & QStyleOptionViewItem::Alternate) ? QPalette::AlternateBase
                                                                                        : QPalette::Base);
    const bool opaco = corFundo.alpha() == 255 && painter->transform().isIdentity();

    // The code and the time change from scan to scan at a station's pace; the other columns
    // repeat along a run of boxes.
    if (opaco && index.column() != ListaBipagens::Codigo && index.column() != ListaBipagens::Hora) {
        if (option.font != m_fonteImagens) {
            m_imagens.clear();
            m_fonteImagens = option.font;
        }
        const qreal escala = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        const ChaveImagem chave{texto,   r.size(), corFrente.rgba(), corFundo.rgba(), grade ? corGrade(option).rgba() : 0,
                                grade, escala};
        painter->drawImage(r.topLeft(), imagem(chave, option.font));
        return;
    }

    if (grade) {
        const QColor cor = corGrade(option);
        painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), cor);
        painter->fillRect(QRect(r.left(), r.bottom(), r.width() - 1, 1), cor);
    }
    if (opaco || corPropria.isValid())
        painter->fillRect(celula, corFundo);
    const int largura = celula.width() - 2 * kMargem;
    if (texto.isEmpty() || largura <= 0)
        return;
    painter->setPen(corFrente);
    // Codes and times are digits and colons, new at every scan, and seldom cut.
    if (desenharAlgarismos(painter, texto, celula, largura, option.font))
        return;
    const QStaticText& t = preparado(texto, largura, option.font);
    // The text is already cut to the cell's width: no clipping, no saved painter state.
    if (painter->font() != option.font)
        painter->setFont(option.font);
    painter->drawStaticText(QPointF(celula.left() + kMargem, celula.top() + (celula.height() - t.size().height()) / 2), t);
}
