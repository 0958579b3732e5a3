/*
 * Reads the suite's INI settings into a ConfiguracaoIni value. ler pulls each key through small
 * lambdas that supply its default, and converts the few integer settings held as text. It rewrites
 * paths marked MONO: to sit under the executable's bdados folder, picks the database password from
 * the key number, and rejects a file with no database type. Most missing keys fall back to marker
 * texts such as ERRO or PATHERROR rather than failing, so later code receives those texts.
 */
#include "ConfiguracaoIni.h"

#include "ESistemaError.h"
#include "IniFile.h"

namespace {

// Default for the two day-interval keys; when the text read still equals it, the matching integer
// field is not converted.
const QString kSemIntervalo = QStringLiteral("INTERRO");

// The settings' integer conversion: an invalid text stops the program's start with the
// conversion's own message rather than running on with a made-up value.
int converterInteiro(const QString& texto)
{
    // parseInteger yields an empty optional for text it cannot read; that becomes an ESistemaError
    // quoting the text.
    if (const auto v = IniFile::parseInteger(texto)) return *v;
    throw ESistemaError(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
}

} // namespace

QString ConfiguracaoIni::resolverCaminhoMono(const QString& caminho, const QString& pastaExecutavel)
{
    // Case-insensitive prefix test: 'mono:x.fdb' and 'MONO:x.fdb' both qualify; any other path
    // comes back unchanged.
    if (caminho.left(5).toUpper() != QLatin1String("MONO:")) return caminho;
    QString pasta = pastaExecutavel;
    // Trailing slashes are trimmed, so '/opt/app//' with 'MONO:dados.fdb' gives
    // '/opt/app/bdados/dados.fdb'.
    while (pasta.size() > 1 && pasta.endsWith(QLatin1Char('/')))
        pasta.chop(1);
    return pasta + QStringLiteral("/bdados/") + caminho.mid(5);
}

QString ConfiguracaoIni::senhaDaChave(const QString& chave)
{
    static const char* const senhas[] = {"plumbtree", "pawdrt51", "TobRun47", "taWreK63",
                                         "suB27Hop",  "Ked39fuN", "jol52wub", "ruv44tep"};
    // Only the texts '1' to '8' select an entry, by position; '0', '9' or '01' give an empty
    // string.
    for (int i = 0; i < 8; ++i)
        if (chave == QString::number(i + 1)) return QString::fromLatin1(senhas[i]);
    return {};
}

// The only throw statements here are in converterInteiro and the final database-type check.
ConfiguracaoIni ConfiguracaoIni::ler(const IniFile& ini, const QString& pastaExecutavel)
{
    ConfiguracaoIni c;
    auto s = [&ini](const char* secao, const char* chave, const QString& padrao) {
        return ini.readString(QString::fromLatin1(secao), QString::fromLatin1(chave), padrao);
    };
    auto i = [&ini](const char* secao, const char* chave, int padrao) {
        return ini.readInteger(QString::fromLatin1(secao), QString::fromLatin1(chave), padrao);
    };
    auto f = [&ini](const char* secao, const char* chave) {
        return ini.readFloat(QString::fromLatin1(secao), QString::fromLatin1(chave), 0.0);
    };
    // True only for exactly 'S', case-sensitively; a missing key counts as 'S', so these options
    // default to on, while 's' or 'Sim' turn them off.
    auto flag = [&s](const char* secao, const char* chave) {
        return s(secao, chave, QStringLiteral("S")) == QLatin1String("S");
    };
    const QString vazio;

    // 'ERRO' marks a missing Banco key; the check at the end rejects it.
    c.tipoBanco = s("Banco", "Banco", QStringLiteral("ERRO"));
    c.versaoFirebird = s("Banco", "VersaoFirebird", QStringLiteral("2.5"));
    // Read as text and converted with converterInteiro, so unlike the keys read with i, a
    // non-numeric value throws ESistemaError.
    const QString linhas = s("OBS", "Linhas", QStringLiteral("0"));
    const QString caracteres = s("OBS", "CaracteresLinha", QStringLiteral("0"));
    c.movtoLanctoForCli = s("MovtoLancto", "ForCli", QStringLiteral("ERRO"));
    // The default '0' converts to 0.
    c.obsLinhas = converterInteiro(linhas);
    c.obsCaracteresLinha = converterInteiro(caracteres);
    c.lancamentoAdd = s("Lancamento", "Add", QStringLiteral("ADDERRO"));
    c.lancamentoAddRec = s("Lancamento", "AddRec", QStringLiteral("ADDERRO"));
    // Both interval keys stay as text here and are converted only at the end, and only when
    // present.
    c.intervaloDiasTexto = s("Intervalo Dias Dup", "Dias", kSemIntervalo);
    c.intervaloDiasDeAteTexto = s("Intervalo Dias Dup", "DiasDeAte", kSemIntervalo);
    // PATHERROR has no MONO: prefix, so a missing path passes through resolverCaminhoMono
    // unchanged.
    c.caminhoBanco = s("Paths", "DB", QStringLiteral("PATHERROR"));
    c.caminhoFabrica = s("Paths", "DB_FABRICA", QStringLiteral("PATHERROR"));
    c.caminhoCep = s("Paths", "DBCEP", QStringLiteral("PATHERROR"));
    c.caminhoCatalogo = s("Paths", "DB_CATALOGO", QStringLiteral("PATHERROR"));
    c.caminhoXml = s("Paths", "DB_XML", QStringLiteral("PATHERROR"));
    c.caminhoConsulta = s("Paths", "DBCons", QStringLiteral("PATHCONSERROR"));
    c.dtBaseProrr = i("Intervalo Dias Dup", "DtBaseProrr", 0);
    c.quitacaoJuros = s("QuitacaoDup", "Juros", QStringLiteral("S"));
    c.quitacaoDesconto = s("QuitacaoDup", "Desconto", QStringLiteral("S"));
    c.quitacaoDespesa = s("QuitacaoDup", "Despesa", QStringLiteral("S"));
    c.tamanhoGrade = i("TamanhoGrade", "Tamanho", 25);
    // f always falls back to 0.0 when the key is missing.
    c.diferencaMaxima = f("Diferenca", "Maxima");
    c.comGrade = s("Grade", "ComGrade", QStringLiteral("S"));
    c.tituloRelatorio = s("CabecPad", "TituloRel", QStringLiteral(" "));
    c.filialPadrao = s("FilialPadrao", "FilialPad", vazio);
    c.filialPadrao2 = s("FilialPadrao", "FilialPad2", vazio);
    c.filialPadrao3 = s("FilialPadrao", "FilialPad3", vazio);
    c.filialPadrao4 = s("FilialPadrao", "FilialPad4", vazio);
    c.avisoDebSituacao = s("AvisoDeb", "Situacao", QStringLiteral("00"));
    c.avisoDebDiasLimite = i("AvisoDeb", "DiasLimite", 0);
    c.gradePedidoVenda = s("GradePedVend", "Grade", QStringLiteral("S"));
    c.grupoSolado = s("GrupoSolado", "GrupoSd", QStringLiteral("08"));
    c.grupoSalto = s("GrupoSalto", "Salto", QStringLiteral("09"));
    c.usaGradePadrao = s("UsaGradePad", "Gradepad", vazio);
    c.pastaRelatorios = s("DirRelato", "Pasta", QStringLiteral("C:\\Temp"));
    c.estoqueNegativo = s("Estoque", "Negativo", QStringLiteral("N"));
    c.padronizacaoCodigoAutomatico = flag("PADRONIZACAO", "CODAUTOINC");
    c.bancoNotaBanco = s("BancoNota", "Banco", vazio);
    c.bancoNotaSituacao = s("BancoNota", "Sit", vazio);
    c.notaEntradaSituacao = s("NotaEntrada", "Situacao", vazio);
    c.notaEntradaTipoDocto = s("NotaEntrada", "TIPO_DOCTO", vazio);
    c.serieNota = s("SerieNota", "Serie", QStringLiteral("1"));
    c.pedidoVendaNumeroAutomatico = flag("PEDVENDA", "NUM_AUTOMATICO");
    c.pedidoVendaCadProdForaDeLinha = s("PEDVENDA", "CADPRODFORADELINHA", QStringLiteral("N"));
    c.exibeFoto = flag("GERAL", "EXIBE_FOTO");
    c.tipoAtualizacaoProducao = i("AtualizaProducao", "TipodeAtualizacao", 2);
    c.obrigatorioSetorAnterior = s("AtualizaProducao", "ObrigatorioSetorAnterior", QStringLiteral("S"));
    c.qtdeMaxPadronizacoes = i("QtdeMAXPadroniz", "NPadroniz", 6);
    c.qtdeMpFichaProdLinhas = i("QtdeMPFprod", "Nlinhas", 30);
    c.qtdeMpFichaProdColunas = i("QtdeMPFprod", "Ncolunas", 2);

    c.relDuplicatas = s("RelatorioWQL", "Duplicatas", vazio);
    c.relFichaProd = s("RelatorioWQL", "FichaProd", vazio);
    c.relFichaAux = s("RelatorioWQL", "FichaAux", vazio);
    c.relFichaComp = s("RelatorioWQL", "FichaComp", vazio);
    c.relRotuloCaixa = s("RelatorioWQL", "RotuloCaixa", vazio);
    c.relEtiqAvulsa = s("RelatorioWQL", "EtiqAvulsa", vazio);
    c.relEtiqColetiva = s("RelatorioWQL", "EtiqColetiva", vazio);
    c.relEtiqIndiv = s("RelatorioWQL", "EtiqIndiv", vazio);
    c.relConserto = s("RelatorioWQL", "Rconserto", vazio);
    c.relFichaTecnica = s("RelatorioWQL", "FichaTecnica", vazio);
    c.relEtiquetas = s("RelatorioWQL", "Etiquetas", vazio);
    c.relNotaFiscal = s("RelatorioWQL", "NotaFiscal", vazio);
    c.relOrcamento = s("RelatorioWQL", "Orcamento", vazio);
    c.relRankVendas = s("RelatorioWQL", "RankVendas", vazio);
    c.relRankVendasLinha = s("RelatorioWQL", "RankVLinha", vazio);
    c.relMalaDireta = s("RelatorioWQL", "MalaDireta", vazio);
    c.pastaFotos = s("RelatorioWQL", "PastaFotos", vazio);

    c.notaNumLinhas = i("EmissNota", "NumLinhas", 3);
    c.notaTamLinha = i("EmissNota", "TamLinha", 30);
    c.notaNumLinhasExt = i("EmissNota", "NumLinhasExt", 5);
    c.notaTamLinhaExt = i("EmissNota", "TamLinhaExt", 100);
    c.notaNumDups = i("EmissNota", "NumDups", 3);
    c.notaImprimirDireto = s("EmissNota", "ImprimirDireto", vazio);
    c.descrProdutoNota = s("DescrProdNF", "Descr", vazio);
    c.dirNotasEmitidas = s("DirEmissNota", "Emitidas", vazio);
    c.dirNotasSalvas = s("DirEmissNota", "Salvas", vazio);
    c.dirOrcamentos = s("DirEmissNota", "Orcamento", vazio);
    c.temSubFicha = s("UsarSubFicha", "TemSubFicha", QStringLiteral("S"));
    c.notaEntradaDiferenca = f("NotaEntrada", "Diferenca");
    // Kept in a local and turned into the quitarDuplicatas flag further down.
    const QString quitarDups = s("AvisoDeb", "QuitarDups", QStringLiteral("S"));
    c.avisoDebCarteira = s("AvisoDeb", "Carteira", QStringLiteral("C"));
    c.pastaContabil = s("PastaContabil", "PastaCont", QStringLiteral(" "));
    c.codigoEmpresa = s("CodigoDaEmpresa", "CodEmpresa", QStringLiteral(" "));
    c.temSubFicha2 = s("UsarSubFicha", "TemSubFicha", QStringLiteral("S"));
    c.autorizacaoPedido = s("PedAutoriz", "AutorizPed", QStringLiteral(" "));
    c.tipoPedidoNota = s("TipoPvNF", "TipoPV", vazio);
    c.percentualAbatimento = f("TipoPvNF", "PercAbat");
    c.gradeFichaProd = s("GradeFichaProd", "GradeProd", vazio);
    c.cadCoresCodigoAutomatico = s("CadCores", "CodAuto", QStringLiteral("N"));
    c.fichaAuxiliarMudaPagina = s("FichaAuxiliar", "MudaPagina", QStringLiteral("S"));
    c.filialEstoque = i("PROD_ESTOQUE", "FILIAL", 100);

    // The key defaults to '1', so a file without CHAVE still gets the first entry of senhaDaChave.
    c.chaveBanco = s("Banco", "CHAVE", QStringLiteral("1"));
    c.senhaBanco = senhaDaChave(c.chaveBanco);

    // Resolved after all reads; caminhoFabrica and caminhoConsulta are left as read.
    c.caminhoBanco = resolverCaminhoMono(c.caminhoBanco, pastaExecutavel);
    c.caminhoCatalogo = resolverCaminhoMono(c.caminhoCatalogo, pastaExecutavel);
    c.caminhoCep = resolverCaminhoMono(c.caminhoCep, pastaExecutavel);
    c.caminhoXml = resolverCaminhoMono(c.caminhoXml, pastaExecutavel);

    // The file holds plain numbers here; a byte is what the label printing expects.
    c.corRelBarras = static_cast<quint8>(i("MPCorOuCor", "RelBarras", 1));
    // The cast keeps the low 8 bits: 257 becomes 1 and -1 becomes 255.
    c.corEtiqIndiv = static_cast<quint8>(i("MPCorOuCor", "EtiqIndiv", 1));
    // True only for exactly 'S', and a missing key counts as 'S'.
    c.quitarDuplicatas = quitarDups == QLatin1String("S");
    c.avisoDebSitQ = s("AvisoDeb", "SitQ", QStringLiteral("10"));
    c.pastaFiguras = s("PathFigura", "pathF", vazio);
    // These three are taken as whole sections rather than single keys.
    c.tiposNSai = ini.readSection(QStringLiteral("TiposNSai"));
    c.bloqueioCliente = ini.readSection(QStringLiteral("BloqueioCliente"));
    c.situacaoItemPedidoVenda = ini.readSection(QStringLiteral("SituacaoItemPedidoVenda"));

    // An absent key leaves the text at the marker and the integer field at its starting value.
    if (c.intervaloDiasDeAteTexto != kSemIntervalo)
        c.intervaloDiasDeAte = converterInteiro(c.intervaloDiasDeAteTexto);
    if (c.intervaloDiasTexto != kSemIntervalo) c.intervaloDias = converterInteiro(c.intervaloDiasTexto);

    // Checked last: every setting has already been read, but the caller gets no value at all when
    // the database type is missing.
    if (c.tipoBanco == QLatin1String("ERRO"))
        throw ESistemaError(QStringLiteral("Banco de dados não configurado no arquivo INI"));
    return c;
}
