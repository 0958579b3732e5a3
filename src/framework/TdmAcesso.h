#pragma once

#include "PacoteDados.h"

#include "core/AcessoUsuarios.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace db {
class ClientDataSet;
class Connection;
class DataSetProvider;
class Query;
} // namespace db

// The access database (users, their branches, groups and personal menus), whatever the
// server. It owns connLogin and the datasets over USUARIOS, GRUPOS, FILIAL_USUARIOS and
// BD_PRINCIPAL; the operations on menus and logins belong to the server's module and do
// nothing here.
class TdmAcesso : public QObject, public AcessoUsuarios
{
    Q_OBJECT
public:
    explicit TdmAcesso(QObject* owner = nullptr);
    ~TdmAcesso() override;

    db::Connection* connLogin() const { return m_connLogin; }
    db::Query* sqlUsu() const { return m_sqlUsu; }
    db::DataSetProvider* dspUsu() const { return m_dspUsu; }
    db::ClientDataSet* cdsUsu() const { return m_cdsUsu; }
    db::Query* sqlFilialUsu() const { return m_sqlFilialUsu; }
    db::DataSetProvider* dspFilialUsu() const { return m_dspFilialUsu; }
    db::ClientDataSet* cdsFilialUsu() const { return m_cdsFilialUsu; }
    db::Query* sqlCodGrupoUsuario() const { return m_sqlCodGrupoUsuario; }
    db::Query* sqlBdPrinc() const { return m_sqlBdPrinc; }

    // Leaves cdsUsu on the user's row, editable: a caller that changes it posts and
    // applies with no error tolerance.
    void LocalizarUsuario(const QString& nome);

    virtual bool TabelasMenuUsuarioExistem();
    virtual void IncluirGrupoMenuUsuario(const QString& grupo, const QString& usuario);
    virtual void ExcluirGrupoMenuUsuario(const QString& grupo, const QString& usuario);
    virtual void IncluirOpcaoMenuUsuario(const QString& grupo, const QString& usuario, const QString& opcao);
    virtual void ExcluirOpcaoMenuUsuario(const QString& grupo, const QString& usuario, const QString& opcao);
    // One row per option of the user: DESC_GRUPO (null when the group is gone) and OPCAO_OP.
    virtual PacoteDados OpcoesMenuUsuario(const QString& usuario);
    virtual void GravarLogin(const QString& usuario, const QString& privilegio, const QString& ip,
                             const QString& nomeComputador);
    virtual bool SenhaBancoPrincipalGravada();

    // What the system services ask of the access database.
    QStringList filiaisDoUsuario(const QString& usuario) override;
    QString codigoDoGrupo(const QString& descricao) override;

protected:
    // A window that binds everything it owns to the main connection may own this module
    // too; every operation first puts the module's statements back on its own connection.
    virtual void vincularConexoes();
    void vincular(db::Query* consulta) const;

private:
    db::Connection* m_connLogin;
    db::Query* m_sqlUsu;
    db::DataSetProvider* m_dspUsu;
    db::ClientDataSet* m_cdsUsu;
    db::Query* m_sqlFilialUsu;
    db::DataSetProvider* m_dspFilialUsu;
    db::ClientDataSet* m_cdsFilialUsu;
    db::Query* m_sqlCodGrupoUsuario;
    db::Query* m_sqlBdPrinc;
};
