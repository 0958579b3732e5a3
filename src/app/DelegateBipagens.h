#pragma once

#include <QCache>
#include <QGlyphRun>
#include <QImage>
#include <QRawFont>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <memory>
#include <utility>

// Paints the list of scans. Each scan moves every row down one, so the whole list is painted
// again after every scan; the style's own painting lays each cell's text out anew, which
// costs the scan a few milliseconds. Here each text is laid out once, when its row first
// shows, and drawn from that layout at every later paint. A run of boxes repeats the same
// product, pattern, brand, size and answer row after row: those cells are drawn once into a
// picture, background, text and grid, and copied from then on, which costs a fraction of
// drawing the text's glyphs again.
class DelegateBipagens : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit DelegateBipagens(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    struct ChaveImagem
    {
        QString texto;
        QSize tamanho;
        QRgb frente = 0;
        QRgb fundo = 0;
        QRgb corGrade = 0;
        bool grade = false;
        qreal escala = 1;
        bool operator==(const ChaveImagem& o) const
        {
            return texto == o.texto && tamanho == o.tamanho && frente == o.frente && fundo == o.fundo &&
                   corGrade == o.corGrade && grade == o.grade && escala == o.escala;
        }
        friend size_t qHash(const ChaveImagem& c, size_t semente = 0)
        {
            return qHashMulti(semente, c.texto, c.tamanho.width(), c.tamanho.height(), c.frente, c.fundo);
        }
    };

    const QStaticText& preparado(const QString& texto, int largura, const QFont& fonte) const;
    const QImage& imagem(const ChaveImagem& chave, const QFont& fonte) const;
    QColor corGrade(const QStyleOptionViewItem& option) const;
    bool desenharAlgarismos(QPainter* painter, const QString& texto, const QRect& celula, int largura,
                            const QFont& fonte) const;

    // Keyed by text and width: a row keeps its layouts as it moves down, a column that
    // changes width lays its texts out again.
    using Chave = std::pair<int, QString>;
    mutable QCache<Chave, QStaticText> m_textos;
    // Cells of repeated texts as drawn, by text, size and colours; the font they were drawn
    // with, to start again when the list's font changes.
    mutable QCache<ChaveImagem, QImage> m_imagens;
    mutable QFont m_fonteImagens;
    mutable std::unique_ptr<QImage> m_imagemAvulsa;
    // The glyphs of digits and the colon in the list's font, found once: a new code and a
    // new time each scan are drawn from them without laying the text out.
    struct Algarismos
    {
        QFont fonte;
        QRawFont bruta;
        quint32 glifo[11] = {};
        qreal avanco[11] = {};
        qreal altura = 0; // of a line of the font, as a laid-out text has it
        qreal ascendente = 0;
        bool usaveis = false;
        QList<quint32> glifos; // the run being drawn, kept to spare allocations
        QList<QPointF> posicoes;
        QGlyphRun run;
    };
    mutable Algarismos m_algarismos;
    // The style's grid colour, asked once per palette.
    mutable QColor m_corGrade;
    mutable qint64 m_paletaGrade = 0;
};
