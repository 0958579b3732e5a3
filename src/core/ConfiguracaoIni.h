#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

class IniFile;

// Every value the system services keep from Parametros.ini, read once at start. Most are
// only held for the suite's windows; the names follow the file's section and key.
struct ConfiguracaoIni
{
    // Reads the values in the order the suite always has, with their defaults, resolves
    // "MONO:" paths against the executable's folder and chooses the database password.
    // Throws ESistemaError when the database type is missing or an integer key that must
    // be numeric is not.
    static ConfiguracaoIni ler(const IniFile& ini, const QString& pastaExecutavel);

    // "MONO:x" (any letter case) means the file x in the bdados folder beside the executable.
    static QString resolverCaminhoMono(const QString& caminho, const QString& pastaExecutavel);
    // The database password for a key of the settings; empty for an unknown key.
    static QString senhaDaChave(const QString& chave);

    // Banco
    QString tipoBanco;
    QString versaoFirebird;
    QString chaveBanco;
    QString senhaBanco;

    // OBS
    int obsLinhas = 0;
    int obsCaracteresLinha = 0;

    QString movtoLanctoForCli;
    QString lancamentoAdd;
    QString lancamentoAddRec;

    // Intervalo Dias Dup: the texts as read, and their values unless they are "INTERRO".
    QString intervaloDiasTexto;
    QString intervaloDiasDeAteTexto;
    std::optional<int> intervaloDias;
    std::optional<int> intervaloDiasDeAte;
    int dtBaseProrr = 0;

    // Paths
    QString caminhoBanco;
    QString caminhoFabrica;
    QString caminhoCep;
    QString caminhoCatalogo;
    QString caminhoXml;
    QString caminhoConsulta;

    QString quitacaoJuros;
    QString quitacaoDesconto;
    QString quitacaoDespesa;
    int tamanhoGrade = 25;
    double diferencaMaxima = 0.0;
    QString comGrade;
    QString tituloRelatorio;
    QString filialPadrao;
    QString filialPadrao2;
    QString filialPadrao3;
    QString filialPadrao4;
    QString avisoDebSituacao;
    int avisoDebDiasLimite = 0;
    QString gradePedidoVenda;
    QString grupoSolado;
    QString grupoSalto;
    QString usaGradePadrao;
    QString pastaRelatorios;
    QString estoqueNegativo;
    bool padronizacaoCodigoAutomatico = true;
    QString bancoNotaBanco;
    QString bancoNotaSituacao;
    QString notaEntradaSituacao;
    QString notaEntradaTipoDocto;
    QString serieNota;
    bool pedidoVendaNumeroAutomatico = true;
    QString pedidoVendaCadProdForaDeLinha;
    bool exibeFoto = true;
    int tipoAtualizacaoProducao = 2;
    QString obrigatorioSetorAnterior;
    int qtdeMaxPadronizacoes = 6;
    int qtdeMpFichaProdLinhas = 30;
    int qtdeMpFichaProdColunas = 2;

    // RelatorioWQL: report template files and the photo folder
    QString relDuplicatas;
    QString relFichaProd;
    QString relFichaAux;
    QString relFichaComp;
    QString relRotuloCaixa;
    QString relEtiqAvulsa;
    QString relEtiqColetiva;
    QString relEtiqIndiv;
    QString relConserto;
    QString relFichaTecnica;
    QString relEtiquetas;
    QString relNotaFiscal;
    QString relOrcamento;
    QString relRankVendas;
    QString relRankVendasLinha;
    QString relMalaDireta;
    QString pastaFotos;

    // EmissNota
    int notaNumLinhas = 3;
    int notaTamLinha = 30;
    int notaNumLinhasExt = 5;
    int notaTamLinhaExt = 100;
    int notaNumDups = 3;
    QString notaImprimirDireto;

    QString descrProdutoNota;
    QString dirNotasEmitidas;
    QString dirNotasSalvas;
    QString dirOrcamentos;
    QString temSubFicha;
    double notaEntradaDiferenca = 0.0;
    bool quitarDuplicatas = true;
    QString avisoDebCarteira;
    QString pastaContabil;
    QString codigoEmpresa;
    QString temSubFicha2;
    QString autorizacaoPedido;
    QString tipoPedidoNota;
    double percentualAbatimento = 0.0;
    QString gradeFichaProd;
    QString cadCoresCodigoAutomatico;
    QString fichaAuxiliarMudaPagina;
    int filialEstoque = 100;
    quint8 corRelBarras = 1;
    quint8 corEtiqIndiv = 1;
    QString avisoDebSitQ;
    QString pastaFiguras;

    // Whole sections, as "key=value" lines
    QStringList tiposNSai;
    QStringList bloqueioCliente;
    QStringList situacaoItemPedidoVenda;
};
