#pragma once

#include <QStringList>

// Hands an address to the desktop to open with its default program, behind a seam: tests
// record the addresses instead.
class AberturaUrl
{
public:
    static void Abrir(const QByteArray& url);
    // Not owned; while set, addresses are appended there and nothing is opened.
    static void setGravacao(QStringList* gravacao);
};
