#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// One ticket as the search window lists it, with its notes and attachments in order of id.
struct TicketRedmine
{
    struct Nota
    {
        int id = 0;
        int usuarioId = 0;
        QString usuarioNome;
        QString descNota;
        QDateTime dataCriacao;
    };
    struct Anexo
    {
        int id = 0;
        QString nomeArq;
        QString urlImg;
    };
    struct Campo
    {
        int id = 0;
        QString desc;
    };

    int idRedmine = 0;
    Campo projeto, tipo, status, prioridade, autor, atribuido;
    QString titulo;
    QString descricao;
    QDate dataInicio;
    Campo cfChave, cfUsuario, cfEmail, cfSistema;
    QDateTime dataCriacao;
    QDateTime dataAtualizacao;
    QList<Nota> notas;
    QList<Anexo> anexos;
};
