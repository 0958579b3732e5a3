#pragma once

#include <QFrame>
#include <QImage>
#include <QRect>

// The progress display's white sheet: it paints white over everything and then the current
// picture stretched into its rectangle.
class TPanelDraw : public QFrame
{
    Q_OBJECT
public:
    explicit TPanelDraw(QWidget* parent = nullptr);

    void MostrarImagem(const QImage& imagem);
    const QImage& Imagem() const { return m_imagem; }
    QRect Retangulo() const { return m_retangulo; }
    void setRetangulo(const QRect& r) { m_retangulo = r; }
    // How many pictures were shown, for whoever watches how often it repaints.
    int Exibicoes() const { return m_exibicoes; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_imagem;
    QRect m_retangulo;
    int m_exibicoes = 0;
};
