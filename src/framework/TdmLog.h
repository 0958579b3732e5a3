#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

namespace db {
class Connection;
class Query;
class StoredProc;
} // namespace db

// A small module that writes one audit entry through GRAVALOG on the connection it is
// given, with the user name it is given and the server's current time.
class TdmLog : public QObject
{
    Q_OBJECT
public:
    TdmLog(QObject* owner, const QString& usuario, db::Connection* conexao);
    ~TdmLog() override;

    // The first `tamanho` characters of a longer text; a shorter one unchanged.
    static QString Truncar(const QString& texto, int tamanho);

    QDateTime DataHoraServidor();
    void GravarLog(const QString& chave, const QString& tabela, const QString& campo,
                   const QString& valorAnterior, const QString& valorAtual);

    QString Usuario() const { return m_usuario; }
    db::Query* sqlDataServidor() const { return m_sqlDataServidor; }
    db::StoredProc* stpGravarLog() const { return m_stpGravarLog; }

private:
    QString m_usuario;
    db::Query* m_sqlDataServidor;
    db::StoredProc* m_stpGravarLog;
};
