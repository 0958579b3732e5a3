/*
 * Builds the login data module: its own login connection, plus the user, user-branch, group-code
 * and main-database queries bound to it. The user and branch queries are read through provider and
 * client dataset pairs. Each lookup rebinds the queries to the login connection, opens the data
 * and returns plain values.
 */
#include "TdmAcesso.h"

#include "db/ClientDataSet.h"
#include "db/Connection.h"
#include "db/DataSetProvider.h"
#include "db/Query.h"

namespace {

template <typename T> T* criar(QObject* dono, const char* nome)
{
    // Each component is owned by the module through Qt parenting, so deleting the module deletes
    // all of them.
    T* objeto = new T(dono);
    objeto->setObjectName(QString::fromLatin1(nome));
    return objeto;
}

} // namespace

TdmAcesso::TdmAcesso(QObject* owner)
    : QObject(owner), m_connLogin(criar<db::Connection>(this, "connLogin")),
      m_sqlUsu(criar<db::Query>(this, "sqlUsu")), m_dspUsu(criar<db::DataSetProvider>(this, "dspUsu")),
      m_cdsUsu(criar<db::ClientDataSet>(this, "cdsUsu")),
      m_sqlFilialUsu(criar<db::Query>(this, "sqlFilialUsu")),
      m_dspFilialUsu(criar<db::DataSetProvider>(this, "dspFilialUsu")),
      m_cdsFilialUsu(criar<db::ClientDataSet>(this, "cdsFilialUsu")),
      m_sqlCodGrupoUsuario(criar<db::Query>(this, "sqlCodGrupoUsuario")),
      m_sqlBdPrinc(criar<db::Query>(this, "sqlBdPrinc"))
{
    setObjectName(QStringLiteral("dmAcesso"));
    m_sqlUsu->setSql(
        QStringList{QStringLiteral("Select * from Usuarios where NOME_US =:NOME order by NOME_US")});
    m_dspUsu->setDataSet(m_sqlUsu);
    m_cdsUsu->setProvider(m_dspUsu);
    // The client dataset declares the NOME parameter itself, because that is the parameter
    // LocalizarUsuario fills before opening.
    m_cdsUsu->params().rebuild({QStringLiteral("NOME")});

    m_sqlFilialUsu->setSql(
        QStringList{QStringLiteral("Select * from filial_usuarios"), QStringLiteral("order by usuario_fu")});
    m_dspFilialUsu->setDataSet(m_sqlFilialUsu);
    m_cdsFilialUsu->setProvider(m_dspFilialUsu);

    m_sqlCodGrupoUsuario->setSql(QStringList{QStringLiteral("Select CODIGO_GR "),
                                             QStringLiteral("from Grupos"),
                                             QStringLiteral("where DESC_GR = :DESC_GRUPO")});
    m_sqlBdPrinc->setSql(
        QStringList{QStringLiteral("select cast(SENHA as BLOB)  as SENHA from BD_PRINCIPAL")});
    // The qualified call runs this class's version even if a subclass overrides it, because the
    // subclass is not yet built at this point.
    TdmAcesso::vincularConexoes();
}

TdmAcesso::~TdmAcesso() = default;

void TdmAcesso::vincular(db::Query* consulta) const
{
    consulta->setConnection(m_connLogin);
}

void TdmAcesso::vincularConexoes()
{
    // Every query is pointed at the login connection; the lookups call this again before each use
    // so the queries stay bound to it.
    for (db::Query* q : {m_sqlUsu, m_sqlFilialUsu, m_sqlCodGrupoUsuario, m_sqlBdPrinc})
        vincular(q);
}

void TdmAcesso::LocalizarUsuario(const QString& nome)
{
    vincularConexoes();
    // The dataset is closed before the text changes, so the next open runs the new statement with
    // the new parameter value.
    m_cdsUsu->close();
    // The name is bound, not spliced into the text: names such as D'AVILA carry quotes.
    m_sqlUsu->setSql(QStringList{QStringLiteral("SELECT * FROM USUARIOS WHERE NOME_US = :NOME")});
    m_cdsUsu->params().byName(QStringLiteral("NOME")).setAsString(nome);
    m_cdsUsu->open();
}

bool TdmAcesso::TabelasMenuUsuarioExistem()
{
    return false;
}

void TdmAcesso::IncluirGrupoMenuUsuario(const QString&, const QString&) {}

void TdmAcesso::ExcluirGrupoMenuUsuario(const QString&, const QString&) {}

void TdmAcesso::IncluirOpcaoMenuUsuario(const QString&, const QString&, const QString&) {}

void TdmAcesso::ExcluirOpcaoMenuUsuario(const QString&, const QString&, const QString&) {}

PacoteDados TdmAcesso::OpcoesMenuUsuario(const QString&)
{
    return {};
}

void TdmAcesso::GravarLogin(const QString&, const QString&, const QString&, const QString&) {}

bool TdmAcesso::SenhaBancoPrincipalGravada()
{
    return false;
}

QStringList TdmAcesso::filiaisDoUsuario(const QString& usuario)
{
    vincularConexoes();
    m_cdsFilialUsu->close();
    m_cdsFilialUsu->open();
    QStringList filiais;
    // Field positions are looked up once, so the loop reads values by index.
    const int usuarioFu = m_cdsFilialUsu->fieldByName(QStringLiteral("USUARIO_FU")).index();
    const int filialFu = m_cdsFilialUsu->fieldByName(QStringLiteral("FILIAL_FU")).index();
    // The whole table is read and filtered here with an exact, case-sensitive comparison; a user
    // with no rows gets an empty list.
    for (int linha = 0; linha < m_cdsFilialUsu->recordCount(); ++linha)
        if (m_cdsFilialUsu->value(linha, usuarioFu).asString() == usuario)
            filiais.append(m_cdsFilialUsu->value(linha, filialFu).asString());
    return filiais;
}

QString TdmAcesso::codigoDoGrupo(const QString& descricao)
{
    vincularConexoes();
    db::Query& q = *m_sqlCodGrupoUsuario;
    q.close();
    q.paramByName(QStringLiteral("DESC_GRUPO")).setAsString(descricao);
    q.open();
    // Only the first row counts; a description that matches no group gives an empty code.
    const QString codigo = q.eof() ? QString() : q.fieldByName(QStringLiteral("CODIGO_GR")).asString();
    // The query is closed again so the next call starts from a closed query.
    q.close();
    return codigo;
}
