#pragma once

#include <QString>

// A picture of the message body sent as an inline part: the body refers to it as "cid:" + id.
struct TImagemAnexo
{
    QString ContentId; // six digits, "000001" upwards
    QString Caminho;   // local path of the picture
};
