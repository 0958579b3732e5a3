#pragma once

#include <QImage>
#include <QString>

class QWidget;

// The screen picture a ticket carries: "ImgForm.jpg" in the folder "IMG_TELA" beside the
// program, a JPEG of quality 80, taken through platform::CapturaTela.
class ImagemTela
{
public:
    static constexpr int kLarguraMaxima = 900;
    static constexpr int kQualidade = 80;
    static const QString kNomeArquivo;

    static QString Caminho();
    // The calling window as the screen shows it, scaled down to 900 pixels wide when wider.
    // False (and no file) when the folder cannot be made or the picture not written.
    static bool CapturarJanela(const QWidget* janela);
    // The working area of the screen, with the window of class `classeJanela` copied in at its
    // place; without that window (or class), everything the program shows there.
    static bool CapturarAreaTrabalho(const QString& classeJanela);
    // Scaling rule: width capped at 900, height scaled and truncated.
    static QImage Reduzir(const QImage& imagem);

private:
    static bool gravar(const QImage& imagem);
};
