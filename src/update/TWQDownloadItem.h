#pragma once

#include "TWQDownloadType.h"

#include <QString>

// One file of a download list: where it is on the server (relative to the list's base URL),
// the local folder it goes to ("%APP%" is the program's folder) and when to fetch it. The
// outcome of the last run is kept on the item, so the owner can tell the user what failed.
class TWQDownloadItem
{
public:
    QString Arquivo;
    QString Destino;
    TWQDownloadType Tipo = TWQDownloadType::tdBaixarInexistente;
    bool Enabled = false;

    // What the collection editor shows: the file, or "Novo arquivo" while it has none.
    QString DisplayName() const;

    // The local folder: every "%APP%" (any case) replaced by the program's folder, back
    // slashes as forward ones, ending in a separator.
    QString PastaDestino() const;
    // The folder followed by the file-name part of Arquivo.
    QString ArquivoDestino() const;

    // --- outcome of the last run, set by the list in the main thread ---
    enum class Resultado
    {
        NaoProcessado,
        Baixado,
        Mantido, // tdBaixarInexistente and the file already there
        Ignorado, // no Arquivo or no Destino
        Falhou,
    };
    Resultado UltimoResultado = Resultado::NaoProcessado;
    QString UltimoErro;
};
