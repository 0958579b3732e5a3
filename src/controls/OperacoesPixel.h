#pragma once

#include <QImage>

// The three pixel operations the buttons and the background panel share. They work on the
// colour channels of 24-bit and 32-bit images and keep alpha; any other format is first
// converted to 32-bit with alpha.
class OperacoesPixel
{
public:
    // Brightness: every channel c becomes c + c * p / 100, clamped; p may be negative.
    static void Clarear(QImage& imagem, int percentual);
    // Contrast around the middle grey: channels move away from 127/128 by p percent of
    // their distance to it.
    static void Contrastar(QImage& imagem, int percentual);
    // Each channel of a pixel becomes the integer mean of its blue, green and red.
    static void TonsDeCinza(QImage& imagem);

    // The same rules on one channel value, 0..255.
    static int ClarearCanal(int canal, int percentual);
    static int ContrastarCanal(int canal, int percentual);

    // a * p / 100 rounded to the nearest integer, halves away from zero.
    static int Percentual(int valor, int percentual);
};
