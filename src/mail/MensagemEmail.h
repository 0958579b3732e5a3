#pragma once

#include "TImagemAnexo.h"

#include <QList>
#include <QString>

// One message for one recipient, as the sender builds it.
struct MensagemEmail
{
    QString Remetente;     // sender address
    QString NomeRemetente; // sender name, may be empty
    QString Destinatario;
    QString Assunto;
    QString Html;         // body, its pictures already referred to by "cid:"
    QString TextoSimples; // the same body as plain text, for readers without HTML
    QString Anexo;        // path of the attached file; empty for none
    QList<TImagemAnexo> Imagens;
};
