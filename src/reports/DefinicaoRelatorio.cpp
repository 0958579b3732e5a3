/*
 * Reads and writes report definitions stored as JSON. carregar checks each entry through a Leitor
 * whose errors name the entry's path, builds the definition, and then runs validar over the whole.
 * salvar writes the definition back, leaving out values equal to their defaults, so that reading
 * them again gives the same result. sobreBase lays a definition over a model, matching pages,
 * bands and objects by name. The lookups by name return the first match or null.
 */
#include "DefinicaoRelatorio.h"

#include "ErroRelatorio.h"
#include "ExpressaoRelatorio.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <algorithm>

namespace relatorio {

namespace {

// The root's "formato" must equal this text for carregar to accept the file, and salvar always
// writes it.
const char* const kFormato = "gavinet-relatorio";

// Pairs each band type with the name stored in files. The list is searched linearly in both
// directions: reading goes through enumPorNome, writing through nomeTipoBanda.
const QList<QPair<TipoBanda, QString>>& nomesBanda()
{
    static const QList<QPair<TipoBanda, QString>> nomes{
        {TipoBanda::TituloRelatorio, QStringLiteral("ReportTitle")}, {TipoBanda::CabecalhoPagina, QStringLiteral("PageHeader")},
        {TipoBanda::RodapePagina, QStringLiteral("PageFooter")},     {TipoBanda::DadosMestre, QStringLiteral("MasterData")},
        {TipoBanda::DadosDetalhe, QStringLiteral("DetailData")},     {TipoBanda::CabecalhoGrupo, QStringLiteral("GroupHeader")},
        {TipoBanda::RodapeGrupo, QStringLiteral("GroupFooter")},     {TipoBanda::Sumario, QStringLiteral("ReportSummary")},
        {TipoBanda::DadosSubDetalhe, QStringLiteral("SubdetailData")}};
    return nomes;
}

// Pairs each object type with the name stored in files, used by lerObjeto and gravarObjeto in the
// same way as the band names.
const QList<QPair<TipoObjeto, QString>>& nomesObjeto()
{
    static const QList<QPair<TipoObjeto, QString>> nomes{{TipoObjeto::Texto, QStringLiteral("Memo")},
                                                         {TipoObjeto::Imagem, QStringLiteral("Picture")},
                                                         {TipoObjeto::Linha, QStringLiteral("Line")},
                                                         {TipoObjeto::Moldura, QStringLiteral("Frame")},
                                                         {TipoObjeto::CodigoBarras, QStringLiteral("Barcode128")},
                                                         {TipoObjeto::Subrelatorio, QStringLiteral("Subreport")}};
    return nomes;
}

// Reading fails with the path of the offending entry, so a broken definition is easy to find.
class Leitor
{
public:
    explicit Leitor(QString relatorio) : m_relatorio(std::move(relatorio)) {}

    // Because falhar is [[noreturn]], callers such as enumPorNome may end without a return. A
    // message reads, for example: Relatório "Vendas": definição inválida
    // (paginas[0].bandas[2].altura: esperado um número entre 0 e 10000).
    [[noreturn]] void falhar(const QString& onde, const QString& motivo) const
    {
        throw ErroRelatorio(QStringLiteral("Relatório \"%1\": definição inválida (%2: %3)").arg(m_relatorio, onde, motivo));
    }

    QJsonObject objeto(const QJsonValue& v, const QString& onde) const
    {
        if (!v.isObject())
            falhar(onde, QStringLiteral("esperado um objeto"));
        return v.toObject();
    }
    // An absent or null key gives an empty list, so the callers' loops run zero times; any other
    // value that is not an array fails.
    QJsonArray lista(const QJsonObject& o, const char* chave, const QString& onde) const
    {
        const QJsonValue v = o.value(QLatin1String(chave));
        if (v.isUndefined() || v.isNull())
            return {};
        if (!v.isArray())
            falhar(onde + QLatin1Char('.') + QLatin1String(chave), QStringLiteral("esperada uma lista"));
        return v.toArray();
    }
    // An absent or null key gives padrao. A number or a boolean is not converted to text; it fails
    // instead.
    QString texto(const QJsonObject& o, const char* chave, const QString& onde, const QString& padrao = {}) const
    {
        const QJsonValue v = o.value(QLatin1String(chave));
        if (v.isUndefined() || v.isNull())
            return padrao;
        if (!v.isString())
            falhar(onde + QLatin1Char('.') + QLatin1String(chave), QStringLiteral("esperado um texto"));
        return v.toString();
    }
    // The accepted range is 0 to 10000 inclusive, so -1 and 10001 fail and 10000 passes. validar's
    // medida checks the same range, so values set in the designer can be read again.
    double numero(const QJsonObject& o, const char* chave, const QString& onde, double padrao) const
    {
        const QJsonValue v = o.value(QLatin1String(chave));
        if (v.isUndefined() || v.isNull())
            return padrao;
        if (!v.isDouble() || v.toDouble() < 0 || v.toDouble() > 10000)
            falhar(onde + QLatin1Char('.') + QLatin1String(chave), QStringLiteral("esperado um número entre 0 e 10000"));
        return v.toDouble();
    }
    // An absent or null key reads as false, so every flag read here defaults to off.
    bool logico(const QJsonObject& o, const char* chave, const QString& onde) const
    {
        const QJsonValue v = o.value(QLatin1String(chave));
        if (v.isUndefined() || v.isNull())
            return false;
        if (!v.isBool())
            falhar(onde + QLatin1Char('.') + QLatin1String(chave), QStringLiteral("esperado verdadeiro ou falso"));
        return v.toBool();
    }

private:
    QString m_relatorio;
};

// Names match exactly and with case, so "memo" does not match "Memo". An absent "tipo" reads as
// empty text and fails as an unknown type with an empty name.
template <typename E>
E enumPorNome(const Leitor& l, const QList<QPair<E, QString>>& nomes, const QString& nome, const QString& onde)
{
    for (const auto& [valor, n] : nomes)
        if (n == nome)
            return valor;
    l.falhar(onde, QStringLiteral("tipo desconhecido \"%1\"").arg(nome));
}

// Every key is optional except "tipo". Keys that are absent keep the defaults of ObjetoRelatorio,
// or the values given explicitly here.
ObjetoRelatorio lerObjeto(const Leitor& l, const QJsonObject& o, const QString& onde)
{
    ObjetoRelatorio r;
    r.tipo = enumPorNome(l, nomesObjeto(), l.texto(o, "tipo", onde), onde + QStringLiteral(".tipo"));
    r.nome = l.texto(o, "nome", onde);
    r.x = l.numero(o, "x", onde, 0);
    r.y = l.numero(o, "y", onde, 0);
    r.largura = l.numero(o, "largura", onde, 0);
    r.altura = l.numero(o, "altura", onde, 0);
    r.texto = l.texto(o, "texto", onde);
    // The font is read only when the key is present. Its nome and tamanho then default to the
    // object's current values, while negrito and italico default to false.
    if (o.contains(QLatin1String("fonte"))) {
        const QJsonObject f = l.objeto(o.value(QLatin1String("fonte")), onde + QStringLiteral(".fonte"));
        r.fonte.nome = l.texto(f, "nome", onde, r.fonte.nome);
        r.fonte.tamanho = l.numero(f, "tamanho", onde, r.fonte.tamanho);
        r.fonte.negrito = l.logico(f, "negrito", onde);
        r.fonte.italico = l.logico(f, "italico", onde);
    }
    // Alignment defaults to left. Any text other than "esquerda", "centro" or "direita" fails.
    const QString alin = l.texto(o, "alinhamento", onde, QStringLiteral("esquerda"));
    if (alin == QLatin1String("centro"))
        r.alinhamento = Alinhamento::Centro;
    else if (alin == QLatin1String("direita"))
        r.alinhamento = Alinhamento::Direita;
    else if (alin != QLatin1String("esquerda"))
        l.falhar(onde + QStringLiteral(".alinhamento"), QStringLiteral("valor desconhecido \"%1\"").arg(alin));
    r.moldura = l.logico(o, "moldura", onde);
    r.quebraLinha = l.logico(o, "quebraLinha", onde);
    r.formato = l.texto(o, "formato", onde);
    r.espessura = l.numero(o, "espessura", onde, r.espessura);
    r.esticar = l.logico(o, "esticar", onde);
    r.deslocar = l.logico(o, "deslocar", onde);
    r.visivel = l.texto(o, "visivel", onde);
    r.pagina = l.texto(o, "pagina", onde);
    const QString img = l.texto(o, "imagem", onde);
    if (!img.isEmpty()) {
        // Decoding is strict: any character outside base64 fails, instead of being skipped.
        auto decod = QByteArray::fromBase64Encoding(img.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decod)
            l.falhar(onde + QStringLiteral(".imagem"), QStringLiteral("base64 inválido"));
        r.imagem = *decod;
    }
    return r;
}

// Geometry and name are always written. Every other key is written only when it differs from the
// default lerObjeto assumes, so reading the result gives the same object. The font is stored only
// for text objects, so the font of any other object type returns to its defaults after a save and
// a load.
QJsonObject gravarObjeto(const ObjetoRelatorio& r)
{
    QJsonObject o;
    for (const auto& [t, n] : nomesObjeto())
        if (t == r.tipo)
            o[QStringLiteral("tipo")] = n;
    o[QStringLiteral("nome")] = r.nome;
    o[QStringLiteral("x")] = r.x;
    o[QStringLiteral("y")] = r.y;
    o[QStringLiteral("largura")] = r.largura;
    o[QStringLiteral("altura")] = r.altura;
    if (!r.texto.isEmpty())
        o[QStringLiteral("texto")] = r.texto;
    if (r.tipo == TipoObjeto::Texto && !(r.fonte == FonteTexto{}))
        o[QStringLiteral("fonte")] = QJsonObject{{QStringLiteral("nome"), r.fonte.nome},
                                                 {QStringLiteral("tamanho"), r.fonte.tamanho},
                                                 {QStringLiteral("negrito"), r.fonte.negrito},
                                                 {QStringLiteral("italico"), r.fonte.italico}};
    if (r.alinhamento != Alinhamento::Esquerda)
        o[QStringLiteral("alinhamento")] = r.alinhamento == Alinhamento::Centro ? QStringLiteral("centro") : QStringLiteral("direita");
    if (r.moldura)
        o[QStringLiteral("moldura")] = true;
    if (r.quebraLinha)
        o[QStringLiteral("quebraLinha")] = true;
    if (!r.formato.isEmpty())
        o[QStringLiteral("formato")] = r.formato;
    // A framed text draws its frame with the same thickness as a frame object.
    if (r.tipo == TipoObjeto::Linha || r.tipo == TipoObjeto::Moldura || r.moldura)
        o[QStringLiteral("espessura")] = r.espessura;
    if (!r.imagem.isEmpty())
        o[QStringLiteral("imagem")] = QString::fromLatin1(r.imagem.toBase64());
    if (r.esticar)
        o[QStringLiteral("esticar")] = true;
    if (r.deslocar)
        o[QStringLiteral("deslocar")] = true;
    if (!r.visivel.isEmpty())
        o[QStringLiteral("visivel")] = r.visivel;
    if (!r.pagina.isEmpty())
        o[QStringLiteral("pagina")] = r.pagina;
    return o;
}

} // namespace

// Gives an empty name for a type that has no entry in nomesBanda.
QString nomeTipoBanda(TipoBanda tipo)
{
    for (const auto& [t, n] : nomesBanda())
        if (t == tipo)
            return n;
    return {};
}

QString nomeTipoObjeto(TipoObjeto tipo)
{
    for (const auto& [t, n] : nomesObjeto())
        if (t == tipo)
            return n;
    return {};
}

// Data bands are the three types that must name a dataset, as validar requires.
bool ehBandaDados(TipoBanda tipo)
{
    return tipo == TipoBanda::DadosMestre || tipo == TipoBanda::DadosDetalhe || tipo == TipoBanda::DadosSubDetalhe;
}

// Returns the first band of that type on the page, or null.
const BandaRelatorio* PaginaRelatorio::banda(TipoBanda tipo) const
{
    for (const auto& b : bandas)
        if (b.tipo == tipo)
            return &b;
    return nullptr;
}

const ControleDialogo* PaginaDialogo::controle(const QString& n) const
{
    for (const auto& c : controles)
        if (c.nome == n)
            return &c;
    return nullptr;
}

const PaginaDialogo* DefinicaoRelatorio::dialogo(const QString& n) const
{
    for (const auto& d : dialogos)
        if (d.nome == n)
            return &d;
    return nullptr;
}

const DatasetRelatorio* DefinicaoRelatorio::datasetDef(const QString& n) const
{
    for (const auto& d : datasets)
        if (d.nome == n)
            return &d;
    return nullptr;
}

// Searches pages, then bands, then objects, in order, and returns the first object with the name.
// The pointer allows editing and stays valid only while the lists are not changed.
ObjetoRelatorio* DefinicaoRelatorio::objeto(const QString& n)
{
    for (auto& p : paginas)
        for (auto& b : p.bandas)
            for (auto& o : b.objetos)
                if (o.nome == n)
                    return &o;
    return nullptr;
}

// Parsing goes in this order: the JSON text, the root object, the format marker and the version,
// then datasets, variables, pages with their bands and objects, and dialogs. Each step fails with
// the path of the first bad entry.
DefinicaoRelatorio DefinicaoRelatorio::carregar(const QByteArray& bytes, const QString& nomeRelatorio)
{
    const Leitor l(nomeRelatorio);
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &erro);
    // When the JSON cannot be parsed, the error names the byte offset Qt reports, for example
    // "posição 57".
    if (doc.isNull())
        l.falhar(QStringLiteral("posição %1").arg(erro.offset), erro.errorString());
    if (!doc.isObject())
        l.falhar(QStringLiteral("raiz"), QStringLiteral("esperado um objeto"));
    const QJsonObject raiz = doc.object();
    if (raiz.value(QLatin1String("formato")).toString() != QLatin1String(kFormato))
        l.falhar(QStringLiteral("formato"), QStringLiteral("não é uma definição de relatório do Gavinet"));
    const QJsonValue versao = raiz.value(QLatin1String("versao"));
    // A versao that is not a number, or that lies outside 1 to kVersao, fails, so a file written
    // by a newer format is refused.
    if (!versao.isDouble() || versao.toInt() < 1 || versao.toInt() > kVersao)
        l.falhar(QStringLiteral("versao"), QStringLiteral("versão não suportada"));

    DefinicaoRelatorio d;
    d.nome = l.texto(raiz, "nome", QStringLiteral("raiz"));
    d.base = l.texto(raiz, "base", QStringLiteral("raiz"));
    // The counter i numbers each list's entries only for the error paths, such as "datasets[3]".
    int i = 0;
    for (const QJsonValue& v : l.lista(raiz, "datasets", QStringLiteral("raiz"))) {
        const QString onde = QStringLiteral("datasets[%1]").arg(i++);
        const QJsonObject o = l.objeto(v, onde);
        // The fields follow the order of DatasetRelatorio's members: nome, sql, mestre,
        // camposMestre.
        DatasetRelatorio ds{l.texto(o, "nome", onde), l.texto(o, "sql", onde), l.texto(o, "mestre", onde),
                            l.texto(o, "camposMestre", onde)};
        d.datasets.append(ds);
    }
    i = 0;
    for (const QJsonValue& v : l.lista(raiz, "variaveis", QStringLiteral("raiz"))) {
        const QString onde = QStringLiteral("variaveis[%1]").arg(i++);
        const QJsonObject o = l.objeto(v, onde);
        d.variaveis.append({l.texto(o, "nome", onde), l.texto(o, "valor", onde)});
    }
    i = 0;
    for (const QJsonValue& v : l.lista(raiz, "paginas", QStringLiteral("raiz"))) {
        const QString onde = QStringLiteral("paginas[%1]").arg(i++);
        const QJsonObject o = l.objeto(v, onde);
        PaginaRelatorio p;
        p.nome = l.texto(o, "nome", onde);
        p.largura = l.numero(o, "largura", onde, p.largura);
        p.altura = l.numero(o, "altura", onde, p.altura);
        p.margemEsquerda = l.numero(o, "margemEsquerda", onde, p.margemEsquerda);
        p.margemDireita = l.numero(o, "margemDireita", onde, p.margemDireita);
        p.margemSuperior = l.numero(o, "margemSuperior", onde, p.margemSuperior);
        p.margemInferior = l.numero(o, "margemInferior", onde, p.margemInferior);
        int j = 0;
        for (const QJsonValue& vb : l.lista(o, "bandas", onde)) {
            const QString ondeB = onde + QStringLiteral(".bandas[%1]").arg(j++);
            const QJsonObject ob = l.objeto(vb, ondeB);
            BandaRelatorio b;
            b.tipo = enumPorNome(l, nomesBanda(), l.texto(ob, "tipo", ondeB), ondeB + QStringLiteral(".tipo"));
            b.nome = l.texto(ob, "nome", ondeB);
            b.altura = l.numero(ob, "altura", ondeB, b.altura);
            b.dataset = l.texto(ob, "dataset", ondeB);
            b.condicao = l.texto(ob, "condicao", ondeB);
            b.manterJunto = l.logico(ob, "manterJunto", ondeB);
            b.novaPagina = l.logico(ob, "novaPagina", ondeB);
            b.visivel = l.texto(ob, "visivel", ondeB);
            // When primeiraPagina is absent it defaults to true. When it is present but null,
            // logico reads false. ultimaPagina follows the same rule.
            b.primeiraPagina = !ob.contains(QLatin1String("primeiraPagina")) || l.logico(ob, "primeiraPagina", ondeB);
            b.ultimaPagina = !ob.contains(QLatin1String("ultimaPagina")) || l.logico(ob, "ultimaPagina", ondeB);
            b.reimprimir = l.logico(ob, "reimprimir", ondeB);
            b.dividir = l.logico(ob, "dividir", ondeB);
            int k = 0;
            for (const QJsonValue& vo : l.lista(ob, "objetos", ondeB)) {
                const QString ondeO = ondeB + QStringLiteral(".objetos[%1]").arg(k++);
                b.objetos.append(lerObjeto(l, l.objeto(vo, ondeO), ondeO));
            }
            p.bandas.append(b);
        }
        d.paginas.append(p);
    }
    i = 0;
    for (const QJsonValue& v : l.lista(raiz, "dialogos", QStringLiteral("raiz"))) {
        const QString onde = QStringLiteral("dialogos[%1]").arg(i++);
        const QJsonObject o = l.objeto(v, onde);
        PaginaDialogo pd{l.texto(o, "nome", onde), l.texto(o, "titulo", onde), {}};
        int j = 0;
        for (const QJsonValue& vc : l.lista(o, "controles", onde)) {
            const QString ondeC = onde + QStringLiteral(".controles[%1]").arg(j++);
            const QJsonObject oc = l.objeto(vc, ondeC);
            pd.controles.append({l.texto(oc, "tipo", ondeC), l.texto(oc, "nome", ondeC), l.texto(oc, "texto", ondeC)});
        }
        d.dialogos.append(pd);
    }
    // validar runs last, so a definition that parses but breaks a rule is never returned.
    d.validar(nomeRelatorio);
    return d;
}

// Writes the mirror image of carregar. Optional keys are left out when empty or at their defaults,
// while pages, bands and each band's object list are always written, even when empty.
QByteArray DefinicaoRelatorio::salvar() const
{
    QJsonObject raiz;
    raiz[QStringLiteral("formato")] = QLatin1String(kFormato);
    // salvar always writes the current kVersao, whatever version the definition was read from.
    raiz[QStringLiteral("versao")] = kVersao;
    raiz[QStringLiteral("nome")] = nome;
    if (!base.isEmpty())
        raiz[QStringLiteral("base")] = base;
    QJsonArray dss;
    for (const auto& ds : datasets) {
        QJsonObject o{{QStringLiteral("nome"), ds.nome}};
        if (!ds.sql.isEmpty())
            o[QStringLiteral("sql")] = ds.sql;
        if (!ds.mestre.isEmpty())
            o[QStringLiteral("mestre")] = ds.mestre;
        if (!ds.camposMestre.isEmpty())
            o[QStringLiteral("camposMestre")] = ds.camposMestre;
        dss.append(o);
    }
    if (!dss.isEmpty())
        raiz[QStringLiteral("datasets")] = dss;
    QJsonArray vars;
    for (const auto& [n, v] : variaveis)
        vars.append(QJsonObject{{QStringLiteral("nome"), n}, {QStringLiteral("valor"), v}});
    if (!vars.isEmpty())
        raiz[QStringLiteral("variaveis")] = vars;
    QJsonArray pags;
    for (const auto& p : paginas) {
        QJsonObject o{{QStringLiteral("nome"), p.nome},
                      {QStringLiteral("largura"), p.largura},
                      {QStringLiteral("altura"), p.altura},
                      {QStringLiteral("margemEsquerda"), p.margemEsquerda},
                      {QStringLiteral("margemDireita"), p.margemDireita},
                      {QStringLiteral("margemSuperior"), p.margemSuperior},
                      {QStringLiteral("margemInferior"), p.margemInferior}};
        QJsonArray bandas;
        for (const auto& b : p.bandas) {
            QJsonObject ob{{QStringLiteral("tipo"), nomeTipoBanda(b.tipo)},
                           {QStringLiteral("nome"), b.nome},
                           {QStringLiteral("altura"), b.altura}};
            if (!b.dataset.isEmpty())
                ob[QStringLiteral("dataset")] = b.dataset;
            if (!b.condicao.isEmpty())
                ob[QStringLiteral("condicao")] = b.condicao;
            if (b.manterJunto)
                ob[QStringLiteral("manterJunto")] = true;
            if (b.novaPagina)
                ob[QStringLiteral("novaPagina")] = true;
            if (!b.visivel.isEmpty())
                ob[QStringLiteral("visivel")] = b.visivel;
            if (!b.primeiraPagina)
                ob[QStringLiteral("primeiraPagina")] = false;
            if (!b.ultimaPagina)
                ob[QStringLiteral("ultimaPagina")] = false;
            if (b.reimprimir)
                ob[QStringLiteral("reimprimir")] = true;
            if (b.dividir)
                ob[QStringLiteral("dividir")] = true;
            QJsonArray objs;
            for (const auto& obj : b.objetos)
                objs.append(gravarObjeto(obj));
            ob[QStringLiteral("objetos")] = objs;
            bandas.append(ob);
        }
        o[QStringLiteral("bandas")] = bandas;
        pags.append(o);
    }
    raiz[QStringLiteral("paginas")] = pags;
    QJsonArray dlgs;
    for (const auto& d : dialogos) {
        QJsonArray ctrls;
        for (const auto& c : d.controles) {
            QJsonObject oc{{QStringLiteral("tipo"), c.tipo}, {QStringLiteral("nome"), c.nome}};
            if (!c.texto.isEmpty())
                oc[QStringLiteral("texto")] = c.texto;
            ctrls.append(oc);
        }
        // A dialog always gets its nome, titulo and controles keys, even when they are empty.
        dlgs.append(QJsonObject{{QStringLiteral("nome"), d.nome}, {QStringLiteral("titulo"), d.titulo}, {QStringLiteral("controles"), ctrls}});
    }
    if (!dlgs.isEmpty())
        raiz[QStringLiteral("dialogos")] = dlgs;
    // The JSON is written indented, which is easier to read and compare than compact output.
    return QJsonDocument(raiz).toJson(QJsonDocument::Indented);
}

// Starts from the model and lets this definition override it. Pages are matched by nome and
// appended when the model lacks them. Bands within a matched page are matched by nome; a matched
// band takes this band's properties but keeps the model's objects, which are then overridden or
// extended by name. For example, model objects {a, b} under this band's {b', c} give {a, b', c}.
// Dialogs and datasets from this definition are added only when the model has none with that name.
// Variables are always appended after the model's.
DefinicaoRelatorio DefinicaoRelatorio::sobreBase(const DefinicaoRelatorio& modelo) const
{
    DefinicaoRelatorio r = modelo;
    // The result keeps this definition's name, and its base is cleared so the merged definition
    // stands on its own.
    r.nome = nome;
    r.base.clear();
    for (const auto& p : paginas) {
        auto pi = std::find_if(r.paginas.begin(), r.paginas.end(), [&](const PaginaRelatorio& x) { return x.nome == p.nome; });
        if (pi == r.paginas.end()) {
            r.paginas.append(p);
            continue;
        }
        for (const auto& b : p.bandas) {
            auto bi = std::find_if(pi->bandas.begin(), pi->bandas.end(), [&](const BandaRelatorio& x) { return x.nome == b.nome; });
            if (bi == pi->bandas.end()) {
                pi->bandas.append(b);
                continue;
            }
            // The model's objects are copied before the assignment, because assigning this band
            // would replace them with this band's objects.
            auto objetosBase = bi->objetos;
            *bi = b;
            bi->objetos = objetosBase;
            for (const auto& o : b.objetos) {
                auto oi = std::find_if(bi->objetos.begin(), bi->objetos.end(), [&](const ObjetoRelatorio& x) { return x.nome == o.nome; });
                if (oi == bi->objetos.end())
                    bi->objetos.append(o);
                else
                    *oi = o;
            }
        }
    }
    for (const auto& d : dialogos)
        if (!r.dialogo(d.nome))
            r.dialogos.append(d);
    for (const auto& ds : datasets)
        if (!r.datasetDef(ds.nome))
            r.datasets.append(ds);
    for (const auto& v : variaveis)
        r.variaveis.append(v);
    return r;
}

} // namespace relatorio

namespace relatorio {

namespace {

// Where totals have nothing to add up: the title and the page header come before any
// row, and a group header before the rows of its group.
bool semAcumulador(TipoBanda tipo)
{
    // These three band types are printed before any row of their data, so an aggregate placed in
    // them has nothing to add up.
    return tipo == TipoBanda::TituloRelatorio || tipo == TipoBanda::CabecalhoPagina || tipo == TipoBanda::CabecalhoGrupo;
}

// Collects the aggregate nodes of the tree through ExpressaoRelatorio::agregados and reports
// whether there were any.
bool temAgregado(const NoExpressao& no)
{
    std::vector<const NoExpressao*> ags;
    ExpressaoRelatorio::agregados(no, ags);
    return !ags.empty();
}

} // namespace

// Checks the whole definition, and the first rule broken throws. The checks are: dataset and
// variable names, expressions, page and band sizes, the order of data bands, the targets of totals
// in data bands, and where subreports may appear and which pages they run.
void DefinicaoRelatorio::validar(const QString& nomeRelatorio) const
{
    // Uses the same message format as Leitor::falhar, so errors from reading and from validating
    // look alike.
    const auto falhar = [&](const QString& onde, const QString& motivo) {
        throw ErroRelatorio(QStringLiteral("Relatório \"%1\": definição inválida (%2: %3)").arg(nomeRelatorio, onde, motivo));
    };
    // Parses an expression or a text, turning its fault into one that names the object.
    const auto expressao = [&](const QString& onde, const QString& texto, bool agregadosPermitidos) {
        // Blank text means no expression, for example no print condition, and is accepted.
        if (texto.trimmed().isEmpty())
            return;
        std::unique_ptr<NoExpressao> no;
        try {
            no = ExpressaoRelatorio::analisar(texto);
        } catch (const ErroRelatorio& e) {
            // The parser's error is thrown again with the location added, so the user sees which
            // object holds the bad expression.
            falhar(onde, e.message());
        }
        // Aggregates are refused in variables, in group conditions, and in the bands listed in
        // semAcumulador.
        if (!agregadosPermitidos && temAgregado(*no))
            falhar(onde, QStringLiteral("total (SUM, COUNT...) num lugar sem acumulador"));
    };
    const auto textoObjeto = [&](const QString& onde, const QString& texto, bool agregadosPermitidos) {
        TextoCompilado t;
        try {
            // The text is split into parts; only the parts that carry an expression are checked
            // for aggregates.
            t = TextoCompilado::compilar(texto);
        } catch (const ErroRelatorio& e) {
            falhar(onde, e.message());
        }
        if (!agregadosPermitidos)
            for (const auto& p : t.partes())
                if (p.expressao && temAgregado(*p.expressao))
                    falhar(onde, QStringLiteral("total (SUM, COUNT...) num lugar sem acumulador"));
    };
    // A total in a data band adds up its own dataset (a running total) or a dataset below
    // it, per row; any other dataset has no rows that belong to the band's row.
    const auto totaisDeDados = [&](const QString& onde, const QString& dataset, const QString& texto) {
        const TextoCompilado t = TextoCompilado::compilar(texto);
        for (const auto& p : t.partes()) {
            if (!p.expressao)
                continue;
            std::vector<const NoExpressao*> ags;
            ExpressaoRelatorio::agregados(*p.expressao, ags);
            for (const NoExpressao* ag : ags) {
                // The aggregate's first argument names the dataset it adds up. A total with no
                // argument, with no dataset named, or on the band's own dataset is accepted at
                // once.
                const QString alvo = ag->filhos.empty() ? QString() : ExpressaoRelatorio::dataset(*ag->filhos[0]);
                if (alvo.isEmpty() || alvo.compare(dataset, Qt::CaseInsensitive) == 0)
                    continue;
                // The walk goes up the mestre chain from the target dataset. For example, a SUM
                // over Itens, whose mestre is Pedidos, in a band on Pedidos matches on the first
                // step. A dataset that has no mestre ends the walk and fails. At most ten steps
                // are taken, so a chain of mestres that loops back still ends.
                bool abaixo = false;
                QString atual = alvo;
                for (int passos = 0; passos < 10 && !abaixo; ++passos) {
                    const DatasetRelatorio* def = datasetDef(atual);
                    if (!def || def->mestre.isEmpty())
                        break;
                    atual = def->mestre;
                    abaixo = atual.compare(dataset, Qt::CaseInsensitive) == 0;
                }
                if (!abaixo)
                    falhar(onde, QStringLiteral("total %1 sobre \"%2\", que não é o dataset da banda nem um detalhe dele").arg(ag->nome, alvo));
            }
        }
    };
    // Measures the reader accepts, so that what the designer lets through loads again.
    const auto medida = [&](const QString& onde, double v) {
        // The negated form also refuses NaN, because every comparison with NaN is false.
        if (!(v >= 0 && v <= 10000))
            falhar(onde, QStringLiteral("esperado um número entre 0 e 10000"));
    };
    int i = 0;
    // Dataset names are only checked for being blank.
    for (const auto& ds : datasets) {
        if (ds.nome.trimmed().isEmpty())
            falhar(QStringLiteral("datasets[%1].nome").arg(i), QStringLiteral("vazio"));
        ++i;
    }
    // Variables are evaluated outside any band, so their expressions may hold no aggregate.
    for (const auto& [nomeVar, valor] : variaveis) {
        if (nomeVar.trimmed().isEmpty())
            falhar(QStringLiteral("variáveis"), QStringLiteral("variável sem nome"));
        expressao(QStringLiteral("variável \"%1\"").arg(nomeVar), valor, false);
    }
    // Collects the pages already run by a subreport, so that one page cannot serve two subreports.
    QStringList alvos;
    for (const auto& p : paginas) {
        const QString ondeP = QStringLiteral("página \"%1\"").arg(p.nome);
        for (double v : {p.largura, p.altura, p.margemEsquerda, p.margemDireita, p.margemSuperior, p.margemInferior})
            medida(ondeP, v);
        // Besides the range check, a page must be at least 20 in each direction and leave room
        // inside its margins. For example, a height of 297 with top and bottom margins of 150 each
        // leaves no room (300 ≥ 297) and fails.
        if (p.largura < 20 || p.altura < 20 || p.margemSuperior + p.margemInferior >= p.altura ||
            p.margemEsquerda + p.margemDireita >= p.largura)
            falhar(ondeP, QStringLiteral("tamanho ou margens impossíveis"));
        // The bands are checked in list order. A detail band needs a master band earlier on the
        // same page, and a new master resets the detail flag, so a subdetail band needs a detail
        // band after the latest master.
        bool temMestre = false, temDetalhe = false;
        for (const auto& b : p.bandas) {
            const QString ondeB = QStringLiteral("banda \"%1\"").arg(b.nome);
            medida(ondeB, b.altura);
            // Bands outside semAcumulador may hold aggregates in their print condition and in
            // their objects.
            const bool acumula = !semAcumulador(b.tipo);
            if (ehBandaDados(b.tipo) && b.dataset.isEmpty())
                falhar(ondeB, QStringLiteral("banda de dados sem dataset"));
            if (b.tipo == TipoBanda::DadosMestre) {
                temMestre = true;
                temDetalhe = false;
            } else if (b.tipo == TipoBanda::DadosDetalhe) {
                if (!temMestre)
                    falhar(ondeB, QStringLiteral("banda de detalhe sem uma banda mestre antes dela"));
                temDetalhe = true;
            } else if (b.tipo == TipoBanda::DadosSubDetalhe && !temDetalhe) {
                falhar(ondeB, QStringLiteral("banda de subdetalhe sem uma banda de detalhe antes dela"));
            }
            // A group condition may never hold an aggregate, even in a band that accumulates.
            expressao(ondeB + QStringLiteral(", condição do grupo"), b.condicao, false);
            expressao(ondeB + QStringLiteral(", condição de impressão"), b.visivel, acumula);
            for (const auto& o : b.objetos) {
                const QString ondeO = QStringLiteral("objeto \"%1\" da banda \"%2\"").arg(o.nome, b.nome);
                // Every object is checked, whatever its type, including its thickness and font
                // size, so the values the writer stores always load again.
                for (double v : {o.x, o.y, o.largura, o.altura, o.espessura, o.fonte.tamanho})
                    medida(ondeO, v);
                if (o.fonte.tamanho < 1)
                    falhar(ondeO, QStringLiteral("fonte de tamanho menor que 1"));
                if (o.tipo == TipoObjeto::Texto || o.tipo == TipoObjeto::CodigoBarras)
                    textoObjeto(ondeO, o.texto, acumula);
                // The dataset check on totals applies only to text and bar-code objects in data
                // bands; in other bands only the semAcumulador rule applies.
                if (ehBandaDados(b.tipo) && (o.tipo == TipoObjeto::Texto || o.tipo == TipoObjeto::CodigoBarras))
                    totaisDeDados(ondeO, b.dataset, o.texto);
                expressao(ondeO + QStringLiteral(", condição de impressão"), o.visivel, acumula);
                if (o.tipo == TipoObjeto::Subrelatorio) {
                    // Bands the engine lays out again on every page run no subreport there.
                    if (b.tipo == TipoBanda::CabecalhoPagina || b.tipo == TipoBanda::RodapePagina ||
                        (b.tipo == TipoBanda::CabecalhoGrupo && b.reimprimir))
                        falhar(ondeO, QStringLiteral("subrelatório em %1 não é suportado").arg(b.tipo == TipoBanda::CabecalhoGrupo
                                                                                                ? QStringLiteral("cabeçalho de grupo reimpresso")
                                                                                                : nomeTipoBanda(b.tipo)));
                    // The subreport must name a page that exists, that is not its own page, and
                    // that no other subreport has claimed; this last rule is kept through alvos.
                    const bool existe = std::any_of(paginas.begin(), paginas.end(), [&](const PaginaRelatorio& x) { return x.nome == o.pagina; });
                    if (!existe)
                        falhar(ondeO, QStringLiteral("a página \"%1\" do subrelatório não existe").arg(o.pagina));
                    if (o.pagina == p.nome)
                        falhar(ondeO, QStringLiteral("o subrelatório não pode ser a própria página"));
                    if (alvos.contains(o.pagina))
                        falhar(ondeO, QStringLiteral("a página \"%1\" já é de outro subrelatório").arg(o.pagina));
                    alvos << o.pagina;
                }
            }
        }
    }
    // A page that runs in a subreport may not hold subreports of its own: no page runs inside itself.
    for (const auto& p : paginas)
        if (alvos.contains(p.nome))
            for (const auto& b : p.bandas)
                for (const auto& o : b.objetos)
                    if (o.tipo == TipoObjeto::Subrelatorio)
                        falhar(QStringLiteral("objeto \"%1\" da banda \"%2\"").arg(o.nome, b.nome),
                               QStringLiteral("um subrelatório não pode conter outro"));
}

} // namespace relatorio
