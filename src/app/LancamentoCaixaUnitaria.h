#pragma once

#include "db/ClientDataSet.h"
#include "db/DataSetProvider.h"
#include "db/Query.h"

#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

enum class SentidoLancamento { Saida, Entrada };

// The box as the lookup shows it.
struct CaixaUnitaria
{
    QString produto, descricaoProduto, padronizacao, descricaoPadronizacao, tamanho, marca;
};

// What one scan came to, for the window to show.
struct ResultadoBipagem
{
    enum class Tipo { CodigoInvalido, NaoLocalizado, Recusado, Bloqueado, Lancado, NaoLancado };
    Tipo tipo = Tipo::CodigoInvalido;
    QString mensagem;
    std::optional<CaixaUnitaria> caixa; // set once the box was found
    bool sucesso() const { return tipo == Tipo::Lancado; }
};

// The connection went while the commit was on its way: the movement may or may not be on
// the server. Carries what is needed to ask the server later.
struct DesfechoIncerto : db::DatabaseError
{
    DesfechoIncerto(const QString& erro, qint64 codigo, int codigoMovimento, const CaixaUnitaria& caixa)
        : db::DatabaseError(erro), codigo(codigo), codigoMovimento(codigoMovimento), caixa(caixa)
    {
    }
    qint64 codigo;
    int codigoMovimento; // the number the movement got; 0 when not known
    CaixaUnitaria caixa;
};

// Everything a scanning station does for one scan, without the screen: the box lookup,
// the checks in their order, and the movement written in one transaction: one statement
// and the commit, so a scan over a server costs three round trips. Postings of
// the same box and of the same stock row are serialised by row locks taken at the start
// of the transaction, so the checks see what other stations committed meanwhile. On a
// database file the embedded engine holds for this process alone, the box lock is kept
// in the process's memory instead of on the box row: no other station can reach the file,
// and the row lock would cost one more page written per posting.
class LancamentoCaixaUnitaria : public QObject
{
    Q_OBJECT
public:
    explicit LancamentoCaixaUnitaria(SentidoLancamento sentido, QObject* parent = nullptr);
    ~LancamentoCaixaUnitaria() override;

    SentidoLancamento sentido() const { return m_sentido; }

    // Window state loaded at creation.
    int Filial = 0;
    bool AlertaSonoro = false;
    bool ProdEstoqueMov = false;
    QString TipoMovimento;
    bool PermitirNegativo = false;

    // How long a scan waits for a box or stock row that another station holds. A station
    // whose connection died mid-posting holds its locks until the server notices; past
    // this wait the scan is refused instead of freezing the window.
    static constexpr int kEsperaBloqueioSegundos = 30;
    int EsperaBloqueio = kEsperaBloqueioSegundos;
    static const QString kMensagemBloqueio;
    // The box lookup is written to the SQL folder when the statements are built; a second
    // preparation of the same window (its posting worker's) leaves the file to the first.
    bool SalvarConsultaCaixa = true;

    // Reads the window's parameters; a database error passes on.
    void CarregarParametros();
    // The same, read on the given connection in one statement, with no message box: for a
    // worker that reads them off the window's thread.
    void CarregarParametros(db::Connection& conexao);
    // The brand table as read when the statements were built.
    struct Marcas
    {
        QList<db::FieldDef> campos;
        std::vector<std::vector<db::Value>> linhas;
    };
    // Binds the statements, builds the scan's statement and loads the brands (or takes the
    // ones given), then applies the branch of Gavinet.Ini when it is above 0. Stations run on
    // the main connection; a test may give each simulated station a connection of its own.
    void Preparar(db::Connection* conexao = nullptr, const Marcas* marcasDaJanela = nullptr);
    const Marcas& marcas() const { return m_marcas; }
    // The brands a worker read, for a window that did not prepare statements of its own.
    void UsarMarcas(const Marcas& marcas);

    // A database error passes on; a lost connection during the commit comes as
    // DesfechoIncerto.
    ResultadoBipagem LancarBipagem(const QString& texto);
    // Whether a posting whose commit was cut off is on the server: true or false once the
    // transaction that wrote it has surely ended, none while its box is still held.
    std::optional<bool> ConfirmarLancamento(qint64 codigo, int codigoMovimento);
    // Called as soon as the box is found, before the checks and the posting, so the screen
    // shows it even when the posting then fails.
    std::function<void(const CaixaUnitaria&)> aoLocalizarCaixa;
    // Called with the movement written and the locks held, just before the commit; tests
    // hold a station here to show what another station does meanwhile.
    std::function<void()> antesDeConfirmar;

    // The longest text the barcode field takes as one code.
    static constexpr int kTamanhoMaximoCodigo = 20;
    // The barcode as an exact number; none when the text is not a plain decimal number, is
    // longer than the field or has more digits than a box number. A fraction comes back as
    // -1, which no box carries.
    static std::optional<qint64> ConverterCodigo(const QString& texto);

    QString CodigoMarca(const QString& descricao);
    void GravarMovimento(qint64 codigo, const CaixaUnitaria& caixa, const QDateTime& data);
    bool GravarMovimentoDocumento(qint64 codigo, const CaixaUnitaria& caixa, const QDateTime& data);

    // Texts of this direction.
    QString mensagemJaLancada() const;
    QString mensagemSucesso() const;

    // The box row as the scan's statement reads it first, with the box lock when the lock
    // is on the row (its one parameter is P_COD).
    static QString SqlCaixa(bool travar);
private:
    // Longest brand list passed to the scan's statement as one text parameter (the server's
    // limit for a text is 32,765 bytes); a longer one is read by the statement itself.
    static constexpr int kMaxListaMarcas = 32000;
    // The brand list as the scan's statement reads it (see MontarBipagem).
    static QString ListaMarcas(const std::vector<std::vector<db::Value>>& linhas);

    // What the scan's one statement returned: the box, and what the checks need.
    struct Bipagem
    {
        bool achou = false;
        CaixaUnitaria caixa;
        QDateTime dataServidor;
        bool jaLancada = false;
        bool filialValida = false;
        QDateTime fechamento;
        int saldoDisponivel = 0;
        bool inserido = false; // the statement wrote the movement row
        int codigoMovimento = 0;
    };

    void MontarConsultaCaixa();
    void MontarBipagem(bool travarCaixa, bool marcasNoTexto);
    Bipagem Executar(qint64 codigo, bool gravar);
    std::optional<CaixaUnitaria> CaixaAposErro(qint64 codigo);
    int NumeroMovimento(qint64 codigo);
    std::optional<QString> ValidarLancamento(const Bipagem& v);
    void preencherMovimento(db::ClientDataSet& cds, qint64 codigo, const CaixaUnitaria& caixa, const QDateTime& data,
                            int qtdePendente);

    SentidoLancamento m_sentido;
    db::Connection* m_conexao = nullptr;
    bool m_travaCaixaLocal = false; // the box lock kept in memory, not on the box row
    QString m_listaMarcas;
    Marcas m_marcas;

    db::Query* sqlCod;
    db::Query* sqlCodBloco;
    db::Query* sqlBipagem;
    db::Query* sqlMovEst;
    db::DataSetProvider* dspMovEst;
    db::ClientDataSet* cdsMovEst;
    db::Query* sqlMovEstDoc;
    db::DataSetProvider* dspMovEstDoc;
    db::ClientDataSet* cdsMovEstDoc;
    db::ClientDataSet* cdsMarcas;
};
