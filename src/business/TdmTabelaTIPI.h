#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class ExibicaoProgresso;
class TWQDownloadList;
namespace db {
class ClientDataSet;
class Connection;
class DataSetProvider;
class Query;
} // namespace db

// The tax classification (NCM) table TABELA_TIPI: its sections and items, the imports of the
// files in "tabela_tipi" beside the program, the refresh from the maker's download server,
// the list built from the Omie service, and items added and deleted with their audit rows.
// Each import runs in one transaction: a bad line leaves the table as it was.
class TdmTabelaTIPI : public QObject
{
    Q_OBJECT
public:
    static const QString kArquivoLista;    // "LISTA_NCM.csv"
    static const QString kArquivoUnidades; // "ncm_un_trib.csv"
    static const QString kTabela;          // "TABELA_TIPI"

    // Binds its queries to the main connection and reads the Omie credentials.
    explicit TdmTabelaTIPI(QObject* owner = nullptr);
    ~TdmTabelaTIPI() override;

    // The folder "tabela_tipi" beside the program, ending in "/".
    static QString PastaTabela();

    void AbrirSecoes();
    // The items whose code begins with the section's code.
    void AbrirItens(const QString& secao);
    QString SecaoAberta() const { return m_secaoAberta; }

    // Adds an 8-digit item; false (after saying why) when the code is not 8 digits, is
    // already stored, or the description is empty.
    bool InserirNCM(const QString& codigo, const QString& descricao, const QString& unidade);
    // Deletes the current item of cdsTabTipi after confirmation; refused for an item with
    // both tributary unit fields filled. True when it was deleted.
    bool ExcluirNCM();
    // Stores the withholding rate of an item ("1,5", "1.5"; empty clears it) with its audit
    // row. Throws ESistemaError for a text that is not a rate.
    void AlterarAliquota(const QString& codigo, const QString& valor);

    // Starts the download of the listed files; the imports follow when it ends, in the
    // main thread (AtualizacaoConcluida then tells how it went). The display is updated
    // while it runs and closed at the end; it must outlive the refresh or this module.
    void AtualizarPorDownload(ExibicaoProgresso* progresso);
    bool AtualizandoPorDownload() const { return m_emDownload; }
    // True while the refresh's code runs on the main thread (a progress step, the imports,
    // their messages): it lets events run, and the window must not be freed under it.
    bool Ocupado() const { return m_emUso > 0; }
    // Stops the refresh: the running download keeps the old file, nothing is imported and
    // AtualizacaoConcluida tells it was cancelled.
    void CancelarDownload();
    // Builds LISTA_NCM.csv from the Omie service (blocking) and returns its path.
    QString GerarListaOmie(ExibicaoProgresso* progresso);
    // The two halves, for a window that asks on a background worker: the lines of the list,
    // every page (worker-safe: it touches nothing of the module; a cancellation stops it at
    // the next page), then the file written whole in place of the old one, with its message.
    static QStringList BaixarListaOmie(const QString& servidor, const QString& appKey, const QString& appSecret,
                                       const std::function<void(int pagina, int total)>& aoLerPagina = {});
    QString GravarListaOmie(const QStringList& linhas);

    // Lines of an import that were not lines of its file (no ";", letters in the code,
    // control characters): skipped, counted, and the first of them kept to be told.
    struct LinhasIgnoradas
    {
        int quantidade = 0;
        int primeira = 0; // its number in the file, from 1
        QString texto;
        // What to tell the user, empty when no line was skipped.
        QString Descricao(const QString& arquivo) const;
    };

    // Both return how many rows they wrote; a missing file writes none. Lines that are not
    // lines of the file are skipped (see Ignoradas...); a file with no valid line at all is
    // refused with ESistemaError, as is a row the database refuses (naming the line), and
    // the table is then unchanged.
    int ImportarListaNCM(ExibicaoProgresso* progresso = nullptr);
    int AtualizarUnidadesTributarias(ExibicaoProgresso* progresso = nullptr);
    const LinhasIgnoradas& IgnoradasLista() const { return m_ignoradasLista; }
    const LinhasIgnoradas& IgnoradasUnidades() const { return m_ignoradasUnidades; }

    db::ClientDataSet* cdsSecao() const { return m_cdsSecao; }
    db::ClientDataSet* cdsTabTipi() const { return m_cdsTabTipi; }
    TWQDownloadList* dwTabelaTipi() const { return m_dwTabelaTipi; }

    QString AppKey;
    QString AppSecret;
    QString ServidorOmie;
    // Writes one audit row; by default through the global data module.
    std::function<void(const QString& chave, const QString& tabela, const QString& campo, const QString& anterior,
                       const QString& atual)>
        GravarLog;

signals:
    // The refresh from the download server ended; the message says what went wrong, if anything.
    void AtualizacaoConcluida(bool sucesso, const QString& mensagem);
    // The refresh's code has left the stack (Ocupado turned false).
    void Livre();

private:
    db::Connection* conexao();
    void downloadConcluido();
    db::Query* novaQuery(const QString& nome, const QStringList& sql);

    db::Query* m_sqlSecao;
    db::DataSetProvider* m_dspSecao;
    db::ClientDataSet* m_cdsSecao;
    db::Query* m_sqlTabTipi;
    db::DataSetProvider* m_dspTabTipi;
    db::ClientDataSet* m_cdsTabTipi;
    db::Query* m_sqlAtuRegTabelaTipi;
    db::Query* m_sqlUpdUnTrib;
    db::Query* m_sqlCodigos;
    db::Query* m_sqlExiste;
    db::Query* m_sqlInsere;
    db::Query* m_sqlExclui;
    db::Query* m_sqlAliquota;
    TWQDownloadList* m_dwTabelaTipi;
    QString m_secaoAberta;
    ExibicaoProgresso* m_progressoDownload = nullptr;
    bool m_emDownload = false;
    int m_emUso = 0;
    class EmUso;
    LinhasIgnoradas m_ignoradasLista;
    LinhasIgnoradas m_ignoradasUnidades;
};
