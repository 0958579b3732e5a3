#pragma once

#include "TListaCamposLog.h"
#include "TWQConfigPesq.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

namespace db {
class ClientDataSet;
class Query;
class StoredProc;
class TWQClientDataSet;
class Value;
} // namespace db

// The global data module, created first at start. It writes the change audit log: before
// a window applies a client dataset's changes to a table it hands the dataset over, and
// every inserted row, deleted row and changed field becomes one GRAVALOG call.
class TDmGlobal : public QObject
{
    Q_OBJECT
public:
    // Binds the module's components to the main connection. The first call of the system
    // services happens here; when it fails the module still exists (start-up goes on) and
    // the failure's message is kept in ErroCriacao for the start-up code to show.
    explicit TDmGlobal(QObject* owner = nullptr);
    ~TDmGlobal() override;

    QString ErroCriacao() const { return m_erroCriacao; }

    // Writes the audit rows of every pending change of the dataset, which holds changes
    // not yet applied to `tabela`. Call it before applying; the changes stay pending.
    void GravarLogAlteracoes(const QString& tabela, db::ClientDataSet& dataSet);
    // One GRAVALOG call, texts cut to the procedure's lengths, with the logged-in user and
    // the server's time.
    void GravarLog(const QString& chave, const QString& tabela, const QString& campo,
                   const QString& valorAnterior, const QString& valorAtual);
    // The key fields of the table: the registry, else the catalogue's primary key, else
    // the fields of the dataset's current index.
    void CamposChave(const db::ClientDataSet& dataSet, const QString& tabela, QStringList& lista);
    // Adds the primary-key fields of the table from the catalogue, in key order. The name
    // is used as given: catalogue names are upper case.
    void ChavePrimaria(const QString& tabela, QStringList& lista);

    // The search registry, filled at creation with one entry per kind of data.
    TWQConfigPesq* wqConfigPesquisa() const { return m_wqConfigPesquisa; }

    db::StoredProc* stpGravarLog() const { return m_stpGravarLog; }
    // The report store's row of a report file and form (params "arquivo", "formulario"),
    // and the sort orders of a report (param "REPORT").
    // Both come bound to the current main connection.
    db::TWQClientDataSet* cdsRelatorio();
    db::TWQClientDataSet* cdsRelatorioOrdenacoes();
    db::Query* sqlChavePrimaria() const { return m_sqlChavePrimaria; }

private:
    void RegistrarPesquisas();
    // The connections are created after this module, so the binding is redone on use
    // until the components sit on the current main connection.
    void garantirConexao();
    QString valorChave(const db::ClientDataSet& dataSet, const QStringList& campos,
                       const std::vector<db::Value>& linha) const;
    void compararCampos(const QString& tabela, const QString& chave, const db::ClientDataSet& dataSet,
                        const std::vector<db::Value>& anteriores, const std::vector<db::Value>& atuais);

    db::StoredProc* m_stpGravarLog;
    db::Query* m_sqlChavePrimaria;
    db::TWQClientDataSet* m_cdsRelatorio;
    db::TWQClientDataSet* m_cdsRelatorioOrdenacoes;
    TListaCamposLog m_camposLog;
    TWQConfigPesq* m_wqConfigPesquisa;
    QString m_erroCriacao;
};

// The global data module of the running program; null before it is created.
TDmGlobal* DmGlobal();
