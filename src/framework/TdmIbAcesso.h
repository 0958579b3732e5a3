#pragma once

#include "TdmAcesso.h"

// The access database on an InterBase or Firebird server: both connections configured
// from Parametros.ini, the personal menus, the LOGIN record (creating its table when
// missing) and the stored password check.
class TdmIbAcesso : public TdmAcesso
{
    Q_OBJECT
public:
    // Reads Paths/ACESSO, Paths/USER and Banco/Banco and configures connLogin and
    // connUser. The InterBase route opens connLogin here, so an unreachable database makes
    // the creation fail; the Devart route opens it on first use.
    explicit TdmIbAcesso(QObject* owner = nullptr);
    ~TdmIbAcesso() override;

    // Makes the system services' CriarDataModules create this module for "TdmIbAcesso".
    static void RegistrarFabrica();

    db::Connection* connUser() const { return m_connUser; }
    db::Connection* ibAcesso() const { return m_ibAcesso; }
    db::Query* sqlTabExiste() const { return m_sqlTabExiste; }
    db::Query* sqlCampoExiste() const { return m_sqlCampoExiste; }
    db::ClientDataSet* cdsGruposMenu() const { return m_cdsGruposMenu; }
    db::ClientDataSet* cdsOpcoesMenu() const { return m_cdsOpcoesMenu; }
    db::DataSetProvider* dspOpcoesUsuario() const { return m_dspOpcoesUsuario; }
    db::Query* sqlLogin() const { return m_sqlLogin; }

    bool TabelasMenuUsuarioExistem() override;
    void IncluirGrupoMenuUsuario(const QString& grupo, const QString& usuario) override;
    void ExcluirGrupoMenuUsuario(const QString& grupo, const QString& usuario) override;
    void IncluirOpcaoMenuUsuario(const QString& grupo, const QString& usuario, const QString& opcao) override;
    void ExcluirOpcaoMenuUsuario(const QString& grupo, const QString& usuario, const QString& opcao) override;
    PacoteDados OpcoesMenuUsuario(const QString& usuario) override;
    void GravarLogin(const QString& usuario, const QString& privilegio, const QString& ip,
                     const QString& nomeComputador) override;
    bool SenhaBancoPrincipalGravada() override;

    // Creates LOGIN when missing and adds the columns that older versions lacked.
    void PrepararTabelaLogin();
    // Runs the LOGIN script as SYSDBA on its own attachment; failing statements (such as
    // a generator that already exists) are skipped.
    void CriarTabelaLogin();
    static QString ScriptTabelaLogin();

protected:
    void vincularConexoes() override;

private:
    void ConfigurarConexoesInterBase(const QString& caminhoAcesso, const QString& caminhoUser);
    bool tabelaExiste(const QString& tabela);
    bool campoExiste(const QString& tabela, const QString& campo);
    int codigoGrupoMenu(const QString& grupo, const QString& usuario);
    bool opcaoExiste(const QString& usuario, int grupo, const QString& opcao);
    void abrirOpcoesMenu(const QString& usuario, int grupo, const QString& opcao);
    void executar(const QStringList& sql, const QList<std::pair<QString, QString>>& parametros);

    db::Connection* m_connUser;
    db::Connection* m_ibAcesso;
    db::Query* m_sqlTabExiste;
    db::Query* m_sqlCampoExiste;
    db::Query* m_sqlGruposMenu;
    db::DataSetProvider* m_dspGruposMenu;
    db::ClientDataSet* m_cdsGruposMenu;
    db::Query* m_sqlOpcoesMenu;
    db::DataSetProvider* m_dspOpcoesMenu;
    db::ClientDataSet* m_cdsOpcoesMenu;
    db::Query* m_sqlOpcoesUsuario;
    db::DataSetProvider* m_dspOpcoesUsuario;
    db::Query* m_sqlLogin;
};
