#pragma once

#include "DefinicaoRelatorio.h"
#include "MotorRelatorio.h"
#include "RelatorioPreparado.h"

#include "db/ClientDataSet.h"
#include "db/Query.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPrinter;
class QWidget;

namespace relatorio {
class FonteDados;
}

// The report runner: lists the reports stored for a window key, loads the chosen
// definition from REPORTS, hands it variables and the caller's datasets, applies the
// stored sort orders, shows it in a preview and offers the list again. It also opens
// stored reports in the designer and saves them back.
class TdmFastReport : public QObject
{
    Q_OBJECT
public:
    // The windows and blocking interactions of a run. Each has a default built on this
    // layer's windows; tests script them.
    struct Janelas
    {
        // Selection window over the list of reports; returns the chosen code (0 = none).
        std::function<int(TdmFastReport&)> selecionar;
        // The preview with print, export and e-mail (and the own preview with batch printing).
        std::function<void(TdmFastReport&)> visualizar;
        std::function<void(TdmFastReport&)> visualizarProprio;
        // The designer on the loaded definition; it saves through SalvarRelatorio.
        std::function<void(TdmFastReport&)> projetar;
        // Save-options window: 0 save, 1 new report, 2 cancel.
        std::function<int(TdmFastReport&)> opcoesSalvar;
        // Description window, pre-filled; empty when not confirmed.
        std::function<std::optional<QString>(TdmFastReport&, const QString& atual)> descricao;
        // Print dialog: false when the user gives up.
        std::function<bool(QPrinter&)> dialogoImpressao;
        // Called before each job of a batch print, with the job's number from 1.
        std::function<void(QPrinter&, int lote)> aoImprimirLote;
        // The standard e-mail window: subject, message, attachment path.
        std::function<void(const QString& assunto, const QString& mensagem, const QString& anexo)> janelaEmail;
        // The desktop mail program: subject, HTML body, attachment path; shown, never sent.
        std::function<void(const QString& assunto, const QString& corpoHtml, const QString& anexo)> emailDesktop;
        // The report's ordering dialog, from a preview of the designer: the dataset (user
        // name) and its new ordering text, or nothing when cancelled.
        std::function<std::optional<std::pair<QString, QString>>(TdmFastReport&)> dialogoOrdenacao;
    };
    // Installed for every runner created afterwards.
    static Janelas& janelasPadrao();

    struct LinhaOrdenacao
    {
        int id = 0;
        int codReports = 0;
        QString frxUserName;
        QString ordenacao;
        QString ordemOrig;
        QString indexNameOrig;
    };

    // Reads the report settings of the company (CONFIG_RELATORIOS); over a server, behind the
    // owner's progress display, and a read cancelled there throws platform::ErroCancelado.
    explicit TdmFastReport(QWidget* dono = nullptr);
    ~TdmFastReport() override;

    Janelas janelas;

    // --- state set by the caller ---
    db::ClientDataSet* DataSet() const { return m_dataSet; }
    void setDataSet(db::ClientDataSet* dataSet) { m_dataSet = dataSet; }
    // Further datasets of the calling window offered to reports under a user name.
    void AdicionarDataset(const QString& nomeUsuario, db::ClientDataSet* dataSet);
    QString Titulo, Formulario;
    int CodigoRelatorio = 0;
    bool PreviewProprio = false;
    QString AssuntoEmail;
    QList<QPair<QString, QString>> Variaveis;
    // Read at creation from CONFIG_RELATORIOS.
    QString NomeEmpresa, CodEmpresa, RelatorioBase;
    bool EmailPadrao = false;
    bool EmbutirFontesPdf = false;
    // Sort-order state.
    bool Projetando = false;
    QString Ordenacao, OrdemOriginal, ModoOrdenacao;
    QStringList MestresDetalhe;
    std::vector<LinhaOrdenacao> ordenacoes;

    relatorio::MotorRelatorio& frxReport() { return m_report; }
    db::ClientDataSet& cdsRepForm() { return m_lista; }
    QWidget* dono() const { return m_dono; }

    // --- runner ---
    // The list, the chosen report in its preview, the list again, until none is chosen. A
    // read from the server cancelled with its display's "Cancelar" ends the run.
    void Executar();
    // Loads by code when above 0, else by the file-name part of the name; a missing row
    // leaves the target as it was. Throws ErroRelatorio when the stored bytes do not parse.
    void CarregarRelatorio(relatorio::MotorRelatorio& alvo, int codigo, const QString& nomeArquivo);
    // Step E: only the four fixed variables and Variaveis survive.
    void DefinirVariaveis();
    // Prepares the loaded report over the datasets, its base template applied.
    relatorio::RelatorioPreparado Preparar();
    const relatorio::RelatorioPreparado& preparado() const { return m_preparado; }
    relatorio::RelatorioPreparado& PrepararEGuardar();
    void ImprimirEmLotes(int registrosPorLote);
    // Prints the prepared report; the print dialog first when asked.
    bool Imprimir(QPrinter& impressora, const relatorio::RelatorioPreparado& r, bool comDialogo);
    void ExportarParaEmail(const QString& pasta, const QString& pdf, const QString& html);
    // The preview's e-mail entry: the standard window or the desktop mail program.
    void EnviarEmail();
    // The calling window's user functions offered to expressions.
    QVariant FuncaoUsuario(const QString& nome, const QVariantList& argumentos);

    // --- sort orders and designer ---
    void PrepararOrdenacao();
    void RestaurarOrdenacao();
    // Returns the name of the index made, empty when the order was cleared.
    QString AplicarOrdem(db::ClientDataSet& dataSet, const QString& ordem);
    QString NomeIndice(const db::ClientDataSet* dataSet) const { return m_indices.value(dataSet); }
    void Projetar(int codigo);
    // The designer's save of the definition; true when stored.
    bool SalvarRelatorio(const relatorio::DefinicaoRelatorio& definicao);
    // A double click on a prepared object in a preview. True when the report was sorted
    // again and prepared anew (reordenado() tells the windows showing it).
    bool ObjetoClicado(const QString& nomeObjeto);
    // The ordering dialog's controls the definition lacks ("listDisp", "listSelec", "sbUp", "sbDown").
    QStringList ControlesOrdenacaoAusentes() const;
    // Whether the current user may change reports (right of the FAST_REPORT group).
    bool PodeAlterar();
    // The datasets a report of mode "TD" lists, by user name.
    QStringList ListaDatasets() const;
    db::ClientDataSet* DatasetPorNome(const QString& nomeUsuario) const;
    static QString Descricao(const db::ClientDataSet& lista, int codigo);
    static bool DescricaoExiste(const db::ClientDataSet& lista, const QString& descricao);

    // Registered script functions, in order: name, declaration, description.
    static const QList<std::array<QString, 3>>& FuncoesQtx();

signals:
    // The order changed from a preview while designing: the prepared report is new and the
    // design has a change to save.
    void reordenado();

private:
    // A select's rows. Over a server, from the owner's thread, a worker reads them on an
    // attachment of its own behind the progress display ("Lendo <oQue>...", "Cancelar") over
    // the owner: a link that stops answering holds neither the owner nor a station's scanning
    // under it. `parametros` runs on that worker. A cancelled read throws
    // platform::ErroCancelado; a failed one the client's error, saying what was being read.
    db::Query::Rows ler(const QStringList& sql, std::function<void(db::Query&)> parametros, const QString& oQue);
    bool lerEmSegundoPlano() const;

    void executarLista();
    bool EscolherRelatorio();
    void AbrirLista();
    void CarregarOrdenacoes(int codigo);
    void GravarOrdenacoes(int codigo, bool novas);
    int linhaDaLista(int codigo) const;
    void bloquearDono(bool bloquear);

    QPointer<QWidget> m_dono;
    QPointer<db::ClientDataSet> m_dataSet;
    // The main dataset link's dataset: the caller's, or the working batch.
    QPointer<db::ClientDataSet> m_vinculo;
    QList<QPair<QString, QPointer<db::ClientDataSet>>> m_extras;
    relatorio::MotorRelatorio m_report;
    relatorio::RelatorioPreparado m_preparado;
    db::ClientDataSet m_lista;
    std::vector<std::unique_ptr<relatorio::FonteDados>> m_fontes;
    std::vector<std::unique_ptr<db::ClientDataSet>> m_consultas;
    QHash<const db::ClientDataSet*, QString> m_indices;
    // A caller's dataset order as it was before the report: its named index, or its fields
    // with those sorted from high to low.
    struct OrdemAntes
    {
        QString indice, campos, decrescentes;
    };
    static OrdemAntes ordemDe(const db::ClientDataSet& dataSet);
    void guardarOrdem(db::ClientDataSet& dataSet);
    QHash<const db::ClientDataSet*, OrdemAntes> m_ordensAntes;
};
