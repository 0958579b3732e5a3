#pragma once

#include "db/Query.h"

#include <QObject>
#include <QPointer>

// Branch validation used by every stock posting before it writes. Its statement stays
// prepared for the life of the window that owns it.
class TRotProc : public QObject
{
    Q_OBJECT
public:
    // Without a connection it asks on the main one.
    explicit TRotProc(QObject* owner = nullptr, db::Connection* conexao = nullptr);

    // True when the branch exists in FILIAL.
    bool FilialValida(int filial);

    // The statement, with its :FILIAL parameter; the scan's checks run it inside their block.
    static QString Sql();

private:
    db::Query m_consulta;
    QPointer<db::Connection> m_conexao;
};
