#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace relatorio {

enum class TipoObjeto { Texto, Imagem, Linha, Moldura, CodigoBarras, Subrelatorio };
enum class TipoBanda { TituloRelatorio, CabecalhoPagina, RodapePagina, DadosMestre, DadosDetalhe, CabecalhoGrupo, RodapeGrupo, Sumario, DadosSubDetalhe };
enum class Alinhamento { Esquerda, Centro, Direita };

struct FonteTexto
{
    QString nome = QStringLiteral("Arial");
    double tamanho = 10;
    bool negrito = false;
    bool italico = false;
    bool operator==(const FonteTexto&) const = default;
};

// One object of a band; coordinates in millimetres from the band's top left corner.
struct ObjetoRelatorio
{
    TipoObjeto tipo = TipoObjeto::Texto;
    QString nome;
    double x = 0, y = 0, largura = 0, altura = 0;
    QString texto;      // text with [expressions]; for bar codes, the code's expression
    FonteTexto fonte;
    Alinhamento alinhamento = Alinhamento::Esquerda;
    bool moldura = false;
    bool quebraLinha = false;
    QString formato;    // number or date mask applied to each expression's value
    QByteArray imagem;  // picture bytes (PNG, JPEG...)
    double espessura = 0.2; // lines and frames, in millimetres
    bool esticar = false;  // texts: the height grows to hold every line
    bool deslocar = false; // moves down by the growth of a stretched object above it
    QString visivel;       // print-if expression; empty: always printed
    QString pagina;        // subreports: the page whose bands run in its place
};

struct BandaRelatorio
{
    BandaRelatorio() = default;
    // The band's essentials in the order they are usually written; the rest keep their defaults.
    BandaRelatorio(TipoBanda tipo_, QString nome_, double altura_, QString dataset_, QString condicao_, bool manterJunto_,
                   bool novaPagina_, QList<ObjetoRelatorio> objetos_)
        : tipo(tipo_), nome(std::move(nome_)), altura(altura_), dataset(std::move(dataset_)), condicao(std::move(condicao_)),
          manterJunto(manterJunto_), novaPagina(novaPagina_), objetos(std::move(objetos_))
    {
    }

    TipoBanda tipo = TipoBanda::DadosMestre;
    QString nome;
    double altura = 5;
    QString dataset;        // data bands: the dataset's user name
    QString condicao;       // group headers: the expression whose change starts a group
    bool manterJunto = false; // groups and master rows: kept on one page when they fit
    bool novaPagina = false;  // group headers: each group starts on a new page
    QList<ObjetoRelatorio> objetos;
    QString visivel;                     // print-if expression; empty: always printed
    bool primeiraPagina = true;          // page header and footer: printed on the first page
    bool ultimaPagina = true;            // page header and footer: printed on the last page
    bool reimprimir = false;             // group headers: printed again at the top of each new page
    bool dividir = false;                // a band taller than the space left splits by lines
};

struct PaginaRelatorio
{
    QString nome;
    double largura = 210, altura = 297;
    double margemEsquerda = 10, margemDireita = 10, margemSuperior = 10, margemInferior = 10;
    QList<BandaRelatorio> bandas;

    const BandaRelatorio* banda(TipoBanda tipo) const;
};

struct ControleDialogo
{
    QString tipo; // "ListBox", "ComboBox", "CheckBox", "SpeedButton", "Button"
    QString nome;
    QString texto;
};

struct PaginaDialogo
{
    QString nome;
    QString titulo;
    QList<ControleDialogo> controles;
    const ControleDialogo* controle(const QString& nome) const;
};

struct DatasetRelatorio
{
    QString nome;          // user name, e.g. "frxDBDataset1"
    QString sql;           // a query of its own, run on the runner's connection; empty: given by the caller
    QString mestre;        // master dataset's user name, for detail data
    QString camposMestre;  // "DETALHE=MESTRE;..." pairs linking detail rows to the master row
};

// A report definition: pages of bands with their objects, dialog pages, datasets and
// variables. Saved as versioned JSON text, read back by carregar().
class DefinicaoRelatorio
{
public:
    static constexpr int kVersao = 2;

    QString nome;
    QString base; // base template file name the definition inherits from; empty when none
    QList<PaginaRelatorio> paginas;
    QList<PaginaDialogo> dialogos;
    QList<DatasetRelatorio> datasets;
    QList<QPair<QString, QString>> variaveis; // name, expression

    // Throws ErroRelatorio naming nomeRelatorio when the bytes are not a definition.
    static DefinicaoRelatorio carregar(const QByteArray& bytes, const QString& nomeRelatorio);
    QByteArray salvar() const;
    // Throws ErroRelatorio naming the report and the object when the definition would not
    // run: data bands without a dataset, details without their master band, texts and
    // expressions that do not parse, totals where nothing accumulates, subreports of
    // missing pages.
    void validar(const QString& nomeRelatorio) const;

    bool vazia() const { return paginas.isEmpty() && dialogos.isEmpty(); }
    const PaginaDialogo* dialogo(const QString& nome) const;
    const DatasetRelatorio* datasetDef(const QString& nome) const;
    // Every object of the report reached by name, or nullptr.
    ObjetoRelatorio* objeto(const QString& nome);
    // The definition over a base: the base's pages, bands and objects with this one's
    // additions and replacements (matched by name).
    DefinicaoRelatorio sobreBase(const DefinicaoRelatorio& modelo) const;
};

QString nomeTipoBanda(TipoBanda tipo);
QString nomeTipoObjeto(TipoObjeto tipo);
bool ehBandaDados(TipoBanda tipo);

} // namespace relatorio
