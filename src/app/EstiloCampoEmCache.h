#pragma once

#include <QHash>
#include <QPixmap>
#include <QProxyStyle>

// The application's style, with the panel of a line edit (its rounded, antialiased frame
// and background) drawn once per size, state and palette and copied from then on. The
// scanning window repaints its code field and pairs counter at every scan, and drawing the
// frame anew cost more than the rest of their painting.
class EstiloCampoEmCache : public QProxyStyle
{
    Q_OBJECT
public:
    EstiloCampoEmCache();

    void drawPrimitive(PrimitiveElement elemento, const QStyleOption* opcao, QPainter* pintor,
                       const QWidget* widget = nullptr) const override;

private:
    struct Chave
    {
        int largura = 0;
        int altura = 0;
        uint estado = 0;
        qint64 paleta = 0;
        int linha = 0;
        int recursos = 0;
        qreal escala = 1;
        bool operator==(const Chave& o) const
        {
            return largura == o.largura && altura == o.altura && estado == o.estado && paleta == o.paleta &&
                   linha == o.linha && recursos == o.recursos && escala == o.escala;
        }
        friend size_t qHash(const Chave& c, size_t semente = 0)
        {
            return qHashMulti(semente, c.largura, c.altura, c.estado, c.paleta, c.linha, c.recursos);
        }
    };
    static constexpr qsizetype kMaximoPaineis = 64;
    // Keyed by plain numbers: the panel is looked up at every paint of the fields.
    mutable QHash<Chave, QPixmap> m_paineis;
};
