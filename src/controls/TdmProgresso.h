#pragma once

#include <QImage>
#include <QObject>
#include <vector>

// The progress display's pictures: picture n (0 to 100) shows n percent as a ring filled
// clockwise with the number in its middle. They are drawn on first use instead of being
// shipped as image files.
class TdmProgresso : public QObject
{
    Q_OBJECT
public:
    static constexpr int kQuantidade = 101;
    static constexpr int kLado = 300;

    explicit TdmProgresso(QObject* parent = nullptr);

    // Throws std::out_of_range outside 0..100.
    const QImage& Imagem(int percentual);
    static QImage Desenhar(int percentual, int lado = kLado);

private:
    std::vector<QImage> m_imagens;
};
