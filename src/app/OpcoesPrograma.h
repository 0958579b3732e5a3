#pragma once

#include <QString>
#include <QStringList>

// The program's command line. The run command gives none: the program then opens its window
// as always. Options the program does not know (Qt's own, such as -platform) are left to Qt.
class OpcoesPrograma
{
public:
    bool versao = false;    // --version: print the version and end
    bool verificar = false; // --verificar: check the station without a window and end
    bool ajuda = false;     // --help
    QString pastaConfig;    // --config-dir DIR: the station's settings folder
    QString erro;           // an option given wrongly; the program then ends with status 2

    static OpcoesPrograma Ler(const QStringList& argumentos);
    static QString Versao();
    static QString Uso();
};
