#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class ClientDataSet;
}

// The list sender: one message per row of a dataset, handed to the desktop's mail program
// (this desktop has no Outlook to automate). Rows that fail are written, one address a line,
// to "ErrosEmail.txt" beside the program.
class TOleOutLook
{
public:
    db::ClientDataSet* DataSet = nullptr;
    QString CampoDestinatario;
    QString CampoAssunto;
    QString CampoCorpo;
    QString CampoAnexo; // optional; several paths separated by ";"
    // Told of each row's outcome when set.
    std::function<void(const QString&)> Log;

    // Throws ESistemaError when the dataset or a field is missing; returns the addresses that
    // failed (also written to the error file). Run on a background worker, a cancellation stops
    // it before the next row.
    QStringList Enviar();

    // After Enviar: the rows handed over, those never tried because of a cancellation, and why
    // the error file could not be written (empty when it was, or was not needed).
    int Entregues = 0;
    int NaoProcessados = 0;
    QString ErroArquivoErros;

    static QString ArquivoErros();
};
