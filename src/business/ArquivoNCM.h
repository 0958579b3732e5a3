#pragma once

#include "TRegNCM.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reading the files of the NCM table: their text and the meaning of each line.
class ArquivoNCM
{
public:
    enum class Linha
    {
        Valida,
        Ignorada,  // as the import's rules say: empty description, other code lengths, too few pieces
        Malformada // not a line of this file at all: the file is not what it should be
    };

    // The files are Windows-1252; a file that is valid UTF-8 with accented letters (or has
    // a UTF-8 mark) is read as UTF-8, so a list saved by another tool keeps its accents.
    static QString Decodificar(const QByteArray& bytes);
    // The lines of the text, without their ends; a last empty line is not a line.
    static QStringList Linhas(const QString& texto);

    // A line of LISTA_NCM.csv: code (its digits) ";" description (quotes removed).
    // Valida only for a 4-digit section or an 8-digit item with a description.
    static Linha LerLinhaLista(const QString& linha, TRegNCM& reg, QString* motivo = nullptr);
    // A line of ncm_un_trib.csv: NCM;UN_TRIB;DESC_UN. Valida when the NCM has at most 8
    // characters and the unit is given.
    static Linha LerLinhaUnidade(const QString& linha, QString& ncm, QString& unidade, QString& descricao,
                                 QString* motivo = nullptr);
};
