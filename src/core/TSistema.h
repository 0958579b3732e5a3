#pragma once

#include "ConfiguracaoIni.h"
#include "MessageBoxes.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class AcessoUsuarios;

#include "db/Connection.h"

namespace db {
class ClientDataSet;
class Query;
} // namespace db

// The program's system services: the settings of Parametros.ini, the six database
// connections, the business data modules, the parameter store, the server's date and a
// few company values, message boxes and dataset helpers. One instance, reached through
// Sistema(), lives from its first use to the end of the process.
class TSistema
{
public:
    ~TSistema();
    TSistema(const TSistema&) = delete;
    TSistema& operator=(const TSistema&) = delete;

    // The single instance; the first call reads the settings and throws when they are
    // unusable, leaving no instance behind.
    static TSistema* Instancia();
    // Frees the instance with its connections and data modules; for tests only.
    static void DestruirInstancia();

    static QString ResolverCaminhoMono(const QString& caminho);
    // Opens the settings file again and returns the value, "ERRO" when it is missing.
    static QString LerIni(const QString& secao, const QString& chave);
    static QString CaminhoIni();

    // --- settings ---
    const ConfiguracaoIni& Configuracao() const { return m_cfg; }
    QString TipoBanco() const { return m_cfg.tipoBanco; }
    QString VersaoFirebird() const { return m_cfg.versaoFirebird; }
    QString CaminhoBanco() const { return m_cfg.caminhoBanco; }
    QString CaminhoConsulta() const { return m_cfg.caminhoConsulta; }
    QString CaminhoCep() const { return m_cfg.caminhoCep; }
    QString CaminhoFabrica() const { return m_cfg.caminhoFabrica; }
    QString CaminhoCatalogo() const { return m_cfg.caminhoCatalogo; }
    QString CaminhoXml() const { return m_cfg.caminhoXml; }
    QString SenhaBanco() const { return m_cfg.senhaBanco; }
    QString ChaveBanco() const { return m_cfg.chaveBanco; }
    QString CodigoEmpresa() const { return m_cfg.codigoEmpresa; }
    QString TituloRelatorio() const { return m_cfg.tituloRelatorio; }
    int TamanhoGrade() const { return m_cfg.tamanhoGrade; }
    QString FilialPadrao() const { return m_cfg.filialPadrao; }
    QString FilialPadrao2() const { return m_cfg.filialPadrao2; }
    QString FilialPadrao3() const { return m_cfg.filialPadrao3; }
    QString FilialPadrao4() const { return m_cfg.filialPadrao4; }
    QString PastaRelatorios() const { return m_cfg.pastaRelatorios; }
    QString PastaFotos() const { return m_cfg.pastaFotos; }
    QString PastaFiguras() const { return m_cfg.pastaFiguras; }
    int FilialEstoque() const { return m_cfg.filialEstoque; }
    QStringList TiposNSai() const { return m_cfg.tiposNSai; }
    QStringList BloqueioCliente() const { return m_cfg.bloqueioCliente; }
    QStringList SituacaoItemPedidoVenda() const { return m_cfg.situacaoItemPedidoVenda; }

    // --- connections ---
    void CriarConexoes();
    void ConfigurarConexoes();
    void ConfigurarConexaoDevart(db::Connection* conexao, const QString& caminho, const QString& senha) const;
    db::Connection* connPrincipal() const { return m_connPrincipal; }
    db::Connection* connConsulta() const { return m_connConsulta; }
    db::Connection* connCep() const { return m_connCep; }
    db::Connection* connFabrica() const { return m_connFabrica; }
    db::Connection* connCatalogo() const { return m_connCatalogo; }
    db::Connection* connXml() const { return m_connXml; }

    // --- business data modules ---
    void CriarDataModules();
    QObject* dmIBCadastros() const { return m_dmIBCadastros; }
    QObject* dmIBTipos() const { return m_dmIBTipos; }
    QObject* dmIBProducao() const { return m_dmIBProducao; }
    QObject* dmIBFinanceiro() const { return m_dmIBFinanceiro; }
    QObject* dmIbAcesso() const { return m_dmIbAcesso; }
    QObject* dmIBTProd() const { return m_dmIBTProd; }
    QObject* dmIBFatur() const { return m_dmIBFatur; }
    // The access module answers for users and branches; when none is set, the access data
    // module itself is used if it implements AcessoUsuarios.
    void DefinirAcessoUsuarios(AcessoUsuarios* acesso) { m_acesso = acesso; }

    // --- parameter store ---
    QString LerParametro(const QString& grupo, const QString& parametro);
    int LerParametroInteiro(const QString& grupo, const QString& parametro);
    void GravarParametro(const QString& grupo, const QString& parametro, const QString& valor);
    int QtdeNumerosGrade();

    // --- server services and cached company values ---
    QDateTime DataServidor();
    // The same, on a connection of the caller's (a worker's own attachment).
    static QDateTime DataServidor(db::Connection* conexao);
    QString VersaoEngine();
    QString SiglaRepresentante();
    bool FornecedorSincronizado(int codigo);
    QString FormatoContaContabil();
    QString FormatarConta(const QString& codigo);
    // The formatting rule itself, for a given format of two-digit group lengths.
    static QString FormatarContaComFormato(const QString& formato, const QString& codigo);
    static int IdTransacao() { return 1; }

    // --- posting checks, saved queries, amounts in words ---
    // True when the period containing the date was closed for the branch and sector.
    bool MovimentoFechado(int filial, const QString& setor, const QDateTime& data);
    // Writes the query's text to the SQL folder and leaves it with its unused joins pruned.
    static void SalvarSQL(db::Query& query);
    static QString Extenso(double valor, const QString& modo);

    // --- messages ---
    void MensagemAlerta(const QString& texto);
    void MensagemErro(const QString& texto);

    // --- dataset helpers ---
    void PreencherDataSet(db::ClientDataSet& dataSet, const QString& sql);
    void AtribuirConexao(QObject* janela);
    void AtribuirConexaoModulo(QObject* modulo);
    static int ContarRegistros(const db::ClientDataSet* dataSet);
    static void DefinirCamposChave(db::ClientDataSet& dataSet, const QString& campos);
    static void SomenteDigitos(QChar& tecla);
    QStringList FiliaisUsuario();
    bool UsuarioNoGrupo(const QString& descricaoGrupo);
    static double Arredondar(int casas, double valor);

    // --- run-time state ---
    QString UsuarioLogado() const { return m_usuarioLogado; }
    void setUsuarioLogado(const QString& usuario) { m_usuarioLogado = usuario; }
    QString GruposUsuario() const { return m_gruposUsuario; }
    void setGruposUsuario(const QString& grupos) { m_gruposUsuario = grupos; }
    QObject* FormPrincipal() const { return m_formPrincipal; }
    void setFormPrincipal(QObject* form) { m_formPrincipal = form; }
    QObject* JanelaAtiva() const { return m_janelaAtiva; }
    void setJanelaAtiva(QObject* janela) { m_janelaAtiva = janela; }
    int FornecedorSelecionado() const { return m_fornecedorSelecionado; }
    void setFornecedorSelecionado(int codigo) { m_fornecedorSelecionado = codigo; }

private:
    explicit TSistema(ConfiguracaoIni cfg);

    std::unique_ptr<db::Query> novaConsulta() const;
    void configurarInterBase();
    void configurarFirebird();
    void vincularConexoes(QObject* dono);
    AcessoUsuarios* acesso() const;

    ConfiguracaoIni m_cfg;
    QString m_siglaRepresentante;
    QString m_formatoContaContabil;

    QPointer<db::Connection> m_connPrincipal, m_connConsulta, m_connCep, m_connFabrica, m_connCatalogo,
        m_connXml;
    QPointer<QObject> m_dmIBCadastros, m_dmIBTipos, m_dmIBProducao, m_dmIBFinanceiro, m_dmIbAcesso,
        m_dmIBTProd, m_dmIBFatur;
    AcessoUsuarios* m_acesso = nullptr;

    QString m_usuarioLogado;
    QString m_gruposUsuario;
    QPointer<QObject> m_formPrincipal;
    QPointer<QObject> m_janelaAtiva;
    int m_fornecedorSelecionado = 0;
};

// The system services; created on the first call.
TSistema* Sistema();

// Modal boxes with the program's fixed titles, through the current MessageBoxes.
void Alerta(const QString& texto);
void Erro(const QString& texto);
void Informacao(const QString& texto);
bool Confirmacao(const QString& texto, MessageBoxes::QuestionOptions botoes = MessageBoxes::NoOption);
