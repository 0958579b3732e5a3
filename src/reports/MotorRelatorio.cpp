#include "MotorRelatorio.h"

#include "ErroRelatorio.h"
#include "ExpressaoRelatorio.h"
#include "FonteDados.h"
#include "core/FormatoRelatorio.h"
#include "MedidorTexto.h"

#include <QHash>
#include <algorithm>
#include <QRegularExpression>
#include <limits>
#include <map>
#include <optional>

namespace relatorio {

namespace {

// Stands for the page count until the last page is known.
const QChar kMarcaTotalPaginas(0xE000);

} // namespace

void MotorRelatorio::setDefinicao(const DefinicaoRelatorio& definicao)
{
    m_definicao = definicao;
    m_variaveis = definicao.variaveis;
}

void MotorRelatorio::limpar()
{
    m_definicao = DefinicaoRelatorio();
    m_variaveis.clear();
}

void MotorRelatorio::registrarFonte(FonteDados* fonte)
{
    for (qsizetype i = 0; i < m_fontes.size(); ++i)
        if (m_fontes[i]->nome().compare(fonte->nome(), Qt::CaseInsensitive) == 0) {
            m_fontes[i] = fonte;
            return;
        }
    m_fontes.append(fonte);
}

FonteDados* MotorRelatorio::fonte(const QString& nome) const
{
    for (FonteDados* f : m_fontes)
        if (f->nome().compare(nome, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

void MotorRelatorio::setVariavel(const QString& nome, const QString& expressao)
{
    for (auto& v : m_variaveis)
        if (v.first.compare(nome, Qt::CaseInsensitive) == 0) {
            v.second = expressao;
            return;
        }
    m_variaveis.append({nome, expressao});
}

QString MotorRelatorio::variavel(const QString& nome) const
{
    for (const auto& v : m_variaveis)
        if (v.first.compare(nome, Qt::CaseInsensitive) == 0)
            return v.second;
    return {};
}

void MotorRelatorio::registrarFuncao(const QString& declaracao, const QString& descricao, const QString& categoria)
{
    static const QRegularExpression re(QStringLiteral("^\\s*function\\s+([A-Za-z_][A-Za-z0-9_]*)"), QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(declaracao);
    if (!m.hasMatch())
        throw ErroRelatorio(QStringLiteral("Declaração de função inválida: %1").arg(declaracao));
    m_funcoes.append({m.captured(1).toUpper(), declaracao, descricao, categoria});
}

// One run of the preparation: the compiled bands, the running totals and the page being filled.
// One run of the preparation: the compiled pages, the running totals and the page being filled.
class Preparacao : public ContextoExpressao
{
public:
    Preparacao(const MotorRelatorio& motor, qint64 totalPaginas = 0) : m(motor), m_totalPaginas(totalPaginas) {}

    // An expression used the page count before it was known.
    bool usouTotalPaginas() const { return m_usouTotalPaginas; }

    RelatorioPreparado executar()
    {
        const auto& paginas = m.m_definicao.paginas;
        for (const auto& p : paginas)
            m_estruturas.push_back(estruturar(p));
        // Pages that run inside a subreport are not pages of their own.
        QStringList alvos;
        for (const auto& e : m_estruturas)
            for (const auto& b : e->bandas)
                for (const auto& oc : b->objetos)
                    if (oc.def->tipo == TipoObjeto::Subrelatorio)
                        alvos << oc.def->pagina;
        for (auto& e : m_estruturas)
            if (!alvos.contains(e->pagina->nome))
                executarPagina(*e);
        // Page numbers "of N" are known only now.
        const QString total = QString::number(r.paginas.size());
        for (const auto& [pagina, item] : m_pendentesTotal)
            r.paginas[pagina].itens[item].texto.replace(kMarcaTotalPaginas, total);
        return std::move(r);
    }

    QVariant campo(const NoExpressao& no) override
    {
        if (!no.fonteCache) {
            FonteDados* f = m.fonte(no.nome);
            if (!f)
                throw ErroRelatorio(QStringLiteral("dataset \"%1\" não existe").arg(no.nome));
            const int i = f->indiceCampo(no.campo);
            if (i < 0)
                throw ErroRelatorio(QStringLiteral("campo %1.\"%2\" não existe").arg(no.nome, no.campo));
            no.fonteCache = f;
            no.indiceCache = i;
        }
        const auto* f = static_cast<const FonteDados*>(no.fonteCache);
        const auto it = m_linhas.find(f);
        const int linha = it == m_linhas.end() ? 0 : it->second;
        return f->valor(linha, no.indiceCache);
    }

    QVariant variavel(const QString& nome) override
    {
        const QString n = nome.toUpper();
        if (n == QLatin1String("PAGE") || n == QLatin1String("PAGE#"))
            return static_cast<qint64>(r.paginas.size());
        if (n == QLatin1String("TOTALPAGES") || n == QLatin1String("TOTALPAGES#")) {
            if (m_totalPaginas > 0)
                return m_totalPaginas;
            // Not known yet: the report is laid out again once it is.
            m_usouTotalPaginas = true;
            return static_cast<qint64>(r.paginas.size());
        }
        if (n == QLatin1String("LINE") || n == QLatin1String("LINE#"))
            return static_cast<qint64>(m_linhaAtual + 1);
        if (n == QLatin1String("DATE"))
            return QDate::currentDate();
        if (n == QLatin1String("TIME"))
            return QTime::currentTime();
        auto it = m_variaveis.find(n);
        if (it == m_variaveis.end()) {
            bool achou = false;
            for (const auto& [nv, expr] : m.m_variaveis)
                if (nv.toUpper() == n) {
                    auto no = expr.trimmed().isEmpty() ? nullptr : ExpressaoRelatorio::analisar(expr);
                    std::vector<const NoExpressao*> ags;
                    if (no)
                        ExpressaoRelatorio::agregados(*no, ags);
                    if (!ags.empty())
                        throw ErroRelatorio(QStringLiteral("variável \"%1\": total (SUM, COUNT...) num lugar sem acumulador").arg(nome));
                    it = m_variaveis.emplace(n, std::move(no)).first;
                    achou = true;
                    break;
                }
            if (!achou)
                throw ErroRelatorio(QStringLiteral("variável \"%1\" não existe").arg(nome));
        }
        if (!it->second)
            return QString();
        if (++m_profundidade > 50)
            throw ErroRelatorio(QStringLiteral("variável \"%1\" refere-se a si mesma").arg(nome));
        QVariant v = ExpressaoRelatorio::avaliar(*it->second, *this);
        --m_profundidade;
        return v;
    }

    QVariant funcao(const QString& nome, const QVariantList& args) override
    {
        for (const auto& f : m.m_funcoes)
            if (f.nome == nome) {
                if (!m.m_tratador)
                    return {};
                return m.m_tratador(nome, args);
            }
        throw ErroRelatorio(QStringLiteral("função \"%1\" não existe").arg(nome));
    }

    QVariant agregado(const NoExpressao& no) override
    {
        // Every total got its accumulator when its band was compiled; one without is a
        // definition the loader should have refused.
        if (no.indiceCache < 0 || no.indiceCache >= static_cast<int>(m_acumuladores.size()))
            throw ErroRelatorio(QStringLiteral("total %1 num lugar sem acumulador").arg(no.nome));
        const Acumulador& a = m_acumuladores[no.indiceCache];
        // COUNT() counts rows, COUNT(x) the values present; the others skip nulls, and
        // over no value MIN, MAX and AVG have nothing to show.
        if (no.nome == QLatin1String("COUNT"))
            return no.filhos.empty() ? a.linhas : a.valores;
        if (no.nome == QLatin1String("AVG"))
            return a.valores ? QVariant(a.soma / static_cast<double>(a.valores)) : QVariant();
        if (no.nome == QLatin1String("MIN"))
            return a.minimo;
        if (no.nome == QLatin1String("MAX"))
            return a.maximo;
        return a.soma;
    }

private:
    struct Estrutura;
    struct NoDados;
    struct ObjetoCompilado
    {
        const ObjetoRelatorio* def = nullptr;
        TextoCompilado texto;
        std::unique_ptr<NoExpressao> visivel;
        const NoExpressao* unica = nullptr; // the text is this one expression
        int estilo = 0;
        int estiloOculto = 0; // the same without a frame: a hidden text keeps its place, unseen
        int imagem = -1;
        int nome = -1;
    };
    struct BandaCompilada
    {
        const BandaRelatorio* def = nullptr;
        std::vector<ObjetoCompilado> objetos;
        std::vector<int> acumuladores;
        std::unique_ptr<NoExpressao> condicao, visivel;
        bool estica = false;   // its height depends on its texts
        bool depende = false;  // its texts show totals or page numbers
        bool subrelatorios = false;
        // Totals of a data band over a dataset below it: worked out over the rows that
        // belong to the band's current row, before it prints.
        std::vector<std::pair<int, NoDados*>> porLinha;
        NoDados* dados = nullptr; // data bands: their node; group footers: the band whose groups they close
    };
    struct Acumulador
    {
        const NoExpressao* no = nullptr;
        const FonteDados* fonte = nullptr; // the dataset whose rows feed it
        double soma = 0;
        qint64 linhas = 0, valores = 0;
        QVariant minimo, maximo;
    };
    // A data band with its groups and the data bands that depend on it.
    struct NoDados
    {
        BandaCompilada* banda = nullptr;
        FonteDados* fonte = nullptr;
        const FonteDados* mestre = nullptr;
        std::vector<QPair<int, int>> ligacao; // detail field, master field
        std::vector<BandaCompilada*> cabecalhos; // outermost first
        std::vector<BandaCompilada*> rodapes;    // in band order: innermost first
        std::vector<std::unique_ptr<NoDados>> filhos;
        std::vector<int> acumula; // the totals each printed row of this band feeds
        NoDados* pai = nullptr;
        int nivel = 0;
    };
    // One step of a page's body: a data band with everything under it, or a band printed once.
    struct Passo
    {
        NoDados* no = nullptr;
        BandaCompilada* banda = nullptr;
    };
    struct Estrutura
    {
        const PaginaRelatorio* pagina = nullptr;
        std::vector<std::unique_ptr<BandaCompilada>> bandas;
        std::vector<std::unique_ptr<NoDados>> mestres;
        BandaCompilada *titulo = nullptr, *cabecalho = nullptr, *rodape = nullptr, *sumario = nullptr;
        std::vector<Passo> passos;
    };
    // A band evaluated for the current row: its items relative to the band's top.
    struct Instancia
    {
        double altura = 0;
        std::vector<ItemPreparado> itens;
        std::vector<double> alturaLinha; // per item: the line height of a broken text, 0 otherwise
    };

    const MedidorTexto& medidor(int estilo)
    {
        auto it = m_medidores.find(estilo);
        if (it == m_medidores.end())
            it = m_medidores.emplace(estilo, std::make_unique<MedidorTexto>(r.estilos[estilo].fonte)).first;
        return *it->second;
    }

    std::unique_ptr<BandaCompilada> compilar(const BandaRelatorio& b)
    {
        auto bc = std::make_unique<BandaCompilada>();
        bc->def = &b;
        const auto registrar = [&](const NoExpressao& raiz) {
            std::vector<const NoExpressao*> ags;
            ExpressaoRelatorio::agregados(raiz, ags);
            for (const NoExpressao* ag : ags) {
                ag->indiceCache = static_cast<int>(m_acumuladores.size());
                Acumulador a;
                a.no = ag;
                a.fonte = ag->filhos.empty() ? nullptr : fonteDe(*ag->filhos[0]);
                m_acumuladores.push_back(a);
                bc->acumuladores.push_back(ag->indiceCache);
                bc->depende = true;
            }
            for (const char* v : {"PAGE", "PAGE#", "TOTALPAGES", "TOTALPAGES#"})
                if (ExpressaoRelatorio::usaVariavel(raiz, QLatin1String(v)))
                    bc->depende = true;
        };
        for (const auto& o : b.objetos) {
            ObjetoCompilado oc;
            oc.def = &o;
            if (o.tipo == TipoObjeto::Texto || o.tipo == TipoObjeto::CodigoBarras)
                oc.texto = TextoCompilado::compilar(o.texto);
            if (oc.texto.partes().size() == 1 && oc.texto.partes()[0].expressao)
                oc.unica = oc.texto.partes()[0].expressao.get();
            oc.estilo = r.estilo(EstiloItem{o.fonte, o.alinhamento, o.moldura, o.quebraLinha, o.espessura, o.formato});
            oc.estiloOculto = r.estilo(EstiloItem{o.fonte, o.alinhamento, false, o.quebraLinha, o.espessura, o.formato});
            if (o.tipo == TipoObjeto::Imagem && !o.imagem.isEmpty())
                oc.imagem = r.imagem(o.imagem);
            if (!o.nome.isEmpty())
                oc.nome = r.nomeObjeto(o.nome);
            for (const auto& p : oc.texto.partes())
                if (p.expressao) {
                    // A text that shows the page count as it is gets it written in at the end;
                    // anywhere else in an expression the count is needed while the pages are laid out.
                    NoExpressao& e = *p.expressao;
                    if (e.tipo == NoExpressao::Tipo::Variavel &&
                        (e.nome.compare(QLatin1String("TOTALPAGES#"), Qt::CaseInsensitive) == 0 ||
                         e.nome.compare(QLatin1String("TOTALPAGES"), Qt::CaseInsensitive) == 0)) {
                        e.tipo = NoExpressao::Tipo::Literal;
                        e.valor = QString(kMarcaTotalPaginas);
                        bc->depende = true;
                    }
                    registrar(e);
                }
            if (!o.visivel.trimmed().isEmpty()) {
                oc.visivel = ExpressaoRelatorio::analisar(o.visivel);
                registrar(*oc.visivel);
            }
            if (o.tipo == TipoObjeto::Texto && (o.esticar || o.deslocar))
                bc->estica = true;
            if (o.tipo == TipoObjeto::Subrelatorio)
                bc->subrelatorios = true;
            bc->objetos.push_back(std::move(oc));
        }
        if (!b.condicao.isEmpty())
            bc->condicao = ExpressaoRelatorio::analisar(b.condicao);
        if (!b.visivel.trimmed().isEmpty()) {
            bc->visivel = ExpressaoRelatorio::analisar(b.visivel);
            registrar(*bc->visivel);
        }
        return bc;
    }

    const FonteDados* fonteDe(const NoExpressao& no) const
    {
        const QString nome = ExpressaoRelatorio::dataset(no);
        return nome.isEmpty() ? nullptr : m.fonte(nome);
    }

    // Totals that name no dataset count the rows of the data band they belong to.
    void atribuirFonte(const BandaCompilada* b, const FonteDados* fonte)
    {
        if (!b)
            return;
        for (int i : b->acumuladores)
            if (!m_acumuladores[i].fonte)
                m_acumuladores[i].fonte = fonte;
    }

    std::unique_ptr<NoDados> novoNo(BandaCompilada& bc, NoDados* pai, int nivel)
    {
        auto no = std::make_unique<NoDados>();
        no->banda = &bc;
        no->pai = pai;
        no->nivel = nivel;
        no->fonte = m.fonte(bc.def->dataset);
        if (!no->fonte)
            throw ErroRelatorio(QStringLiteral("dataset \"%1\" não existe").arg(bc.def->dataset));
        const DatasetRelatorio* def = m.m_definicao.datasetDef(bc.def->dataset);
        if (def && !def->mestre.isEmpty()) {
            FonteDados* mestre = m.fonte(def->mestre);
            if (!mestre)
                throw ErroRelatorio(QStringLiteral("dataset \"%1\" não existe").arg(def->mestre));
            for (const QString& par : def->camposMestre.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const QString det = par.section(QLatin1Char('='), 0, 0).trimmed();
                const QString mes = par.contains(QLatin1Char('=')) ? par.section(QLatin1Char('='), 1, 1).trimmed() : det;
                const int id = no->fonte->indiceCampo(det), im = mestre->indiceCampo(mes);
                if (id < 0 || im < 0)
                    throw ErroRelatorio(QStringLiteral("ligação mestre-detalhe \"%1\" inválida").arg(par));
                no->ligacao.push_back({id, im});
            }
            no->mestre = mestre;
        }
        atribuirFonte(&bc, no->fonte);
        bc.dados = no.get();
        return no;
    }

    // The page's bands in their order become steps: group headers belong to the data band
    // that follows them, a footer to the innermost group still open before it, and details
    // to the data band one level up. A header or footer with no partner is printed once
    // where it stands.
    std::unique_ptr<Estrutura> estruturar(const PaginaRelatorio& p)
    {
        auto e = std::make_unique<Estrutura>();
        e->pagina = &p;
        std::vector<BandaCompilada*> cabecalhos;
        std::vector<NoDados*> ultimo(3, nullptr); // the last data band of each level
        NoDados* recente = nullptr;
        const auto soltos = [&] {
            for (BandaCompilada* c : cabecalhos)
                e->passos.push_back({nullptr, c});
            cabecalhos.clear();
        };
        for (const auto& b : p.bandas) {
            e->bandas.push_back(compilar(b));
            BandaCompilada* bc = e->bandas.back().get();
            switch (b.tipo) {
            case TipoBanda::TituloRelatorio: e->titulo = bc; break;
            case TipoBanda::CabecalhoPagina: e->cabecalho = bc; break;
            case TipoBanda::RodapePagina: e->rodape = bc; break;
            case TipoBanda::Sumario: e->sumario = bc; break;
            case TipoBanda::CabecalhoGrupo: cabecalhos.push_back(bc); break;
            case TipoBanda::DadosMestre:
            case TipoBanda::DadosDetalhe:
            case TipoBanda::DadosSubDetalhe: {
                const int nivel = b.tipo == TipoBanda::DadosMestre ? 0 : b.tipo == TipoBanda::DadosDetalhe ? 1 : 2;
                NoDados* pai = nivel > 0 ? ultimo[nivel - 1] : nullptr;
                if (nivel > 0 && !pai)
                    throw ErroRelatorio(QStringLiteral("banda \"%1\" sem a banda de dados acima dela").arg(b.nome));
                auto no = novoNo(*bc, pai, nivel);
                no->cabecalhos = std::move(cabecalhos);
                cabecalhos.clear();
                NoDados* n = no.get();
                if (pai) {
                    pai->filhos.push_back(std::move(no));
                } else {
                    e->mestres.push_back(std::move(no));
                    e->passos.push_back({n, nullptr});
                }
                ultimo[nivel] = n;
                for (int i = nivel + 1; i < 3; ++i)
                    ultimo[i] = nullptr;
                recente = n;
                break;
            }
            case TipoBanda::RodapeGrupo: {
                soltos();
                NoDados* dono = recente;
                while (dono && dono->rodapes.size() >= dono->cabecalhos.size())
                    dono = dono->pai;
                // A footer no header waits for closes the top data band's run.
                if (!dono)
                    for (dono = recente; dono && dono->pai;)
                        dono = dono->pai;
                if (dono) {
                    dono->rodapes.push_back(bc);
                    atribuirFonte(bc, dono->fonte);
                    bc->dados = dono;
                } else {
                    e->passos.push_back({nullptr, bc});
                }
                break;
            }
            }
        }
        soltos();
        const FonteDados* primeira = e->mestres.empty() ? nullptr : e->mestres.front()->fonte;
        for (const auto& b : e->bandas)
            atribuirFonte(b.get(), primeira);
        ligarTotais(*e);
        return e;
    }

    static void nosDe(NoDados& no, std::vector<NoDados*>& saida)
    {
        saida.push_back(&no);
        for (auto& f : no.filhos)
            nosDe(*f, saida);
    }

    // A total counts the rows of the data bands inside the scope of the band that prints
    // it, and no others: a group footer the band whose groups it closes (with its details),
    // the page footer every data band of its page definition, the summary and a band
    // printed once the last master band over the total's dataset, a data band its own rows
    // (a running total) or, over a dataset below it, the rows of its current row.
    void ligarTotais(Estrutura& e)
    {
        std::vector<NoDados*> todos;
        for (auto& mestre : e.mestres)
            nosDe(*mestre, todos);
        const auto ligar = [&](int i, const std::vector<NoDados*>& escopo) {
            for (NoDados* n : escopo)
                if (n->fonte == m_acumuladores[i].fonte)
                    n->acumula.push_back(i);
        };
        for (const auto& b : e.bandas) {
            for (int i : b->acumuladores) {
                const Acumulador& a = m_acumuladores[i];
                std::vector<NoDados*> escopo;
                const TipoBanda tipo = b->def->tipo;
                if (ehBandaDados(tipo) && b->dados) {
                    if (a.fonte == b->dados->fonte) {
                        b->dados->acumula.push_back(i);
                        continue;
                    }
                    std::vector<NoDados*> abaixo;
                    for (auto& f : b->dados->filhos)
                        nosDe(*f, abaixo);
                    for (NoDados* n : abaixo)
                        if (n->fonte == a.fonte) {
                            b->porLinha.push_back({i, n});
                            break;
                        }
                    // A detail dataset that no band below prints has no rows to count here:
                    // refused, never a silent zero.
                    if (a.fonte && (b->porLinha.empty() || b->porLinha.back().first != i))
                        throw ErroRelatorio(QStringLiteral("Relatório \"%1\": definição inválida (banda \"%2\": total %3 "
                                                           "sobre \"%4\", que nenhuma banda de dados abaixo dela imprime)")
                                                .arg(m.m_definicao.nome, b->def->nome, a.no->nome, a.fonte->nome()));
                    continue;
                }
                if (tipo == TipoBanda::RodapeGrupo && b->dados) {
                    nosDe(*b->dados, escopo);
                } else if (tipo == TipoBanda::RodapePagina) {
                    escopo = todos;
                } else {
                    for (auto it = e.mestres.rbegin(); it != e.mestres.rend() && escopo.empty(); ++it) {
                        std::vector<NoDados*> sob;
                        nosDe(**it, sob);
                        if (std::any_of(sob.begin(), sob.end(), [&](NoDados* n) { return n->fonte == a.fonte; }))
                            escopo = std::move(sob);
                    }
                }
                ligar(i, escopo);
            }
        }
    }

    // --- running ---------------------------------------------------------------------

    void executarPagina(Estrutura& e)
    {
        m_e = &e;
        m_pagina = e.pagina;
        m_x0 = m_pagina->margemEsquerda;
        m_primeiraPagina = r.paginas.size();
        m_alturaRodape = e.rodape ? e.rodape->def->altura : 0;
        m_gruposAbertos.clear();
        m_cabecalhoItens.clear();
        novaPagina();
        executarCorpo(e);
        fecharPagina(true);
        // A page header kept off the last page: known to be the last only now.
        if (e.cabecalho && !e.cabecalho->def->ultimaPagina)
            retirarCabecalho(r.paginas.size() - 1);
        m_e = nullptr;
    }

    void executarCorpo(Estrutura& e)
    {
        if (m_e != &e && e.titulo)
            imprimir(*e.titulo);
        for (const Passo& p : e.passos) {
            if (p.no)
                executarNo(*p.no);
            else
                imprimir(*p.banda);
        }
        if (e.sumario)
            imprimir(*e.sumario);
    }

    void retirarCabecalho(size_t pagina)
    {
        const auto it = m_cabecalhoItens.find(pagina);
        if (it == m_cabecalhoItens.end())
            return;
        const auto [ini, fim] = it->second;
        auto& itens = r.paginas[pagina].itens;
        itens.erase(itens.begin() + static_cast<std::ptrdiff_t>(ini), itens.begin() + static_cast<std::ptrdiff_t>(fim));
        std::vector<std::pair<size_t, size_t>> pendentes;
        for (auto [p, i] : m_pendentesTotal) {
            if (p == pagina && i >= ini && i < fim)
                continue;
            if (p == pagina && i >= fim)
                i -= fim - ini;
            pendentes.push_back({p, i});
        }
        m_pendentesTotal = std::move(pendentes);
    }

    bool linhaLigada(const NoDados& no, int i)
    {
        if (!no.mestre)
            return true;
        const int linhaMestre = m_linhas[no.mestre];
        for (const auto& [id, im] : no.ligacao)
            if (no.fonte->valor(i, id) != no.mestre->valor(linhaMestre, im))
                return false;
        return true;
    }

    std::vector<int> linhasDe(const NoDados& no)
    {
        std::vector<int> r;
        const int n = no.fonte->contagem();
        r.reserve(static_cast<size_t>(no.mestre ? 0 : n));
        for (int i = 0; i < n; ++i)
            if (linhaLigada(no, i))
                r.push_back(i);
        return r;
    }

    std::vector<QVariant> valoresGrupo(const NoDados& no, size_t niveis)
    {
        std::vector<QVariant> v(niveis);
        for (size_t g = 0; g < niveis; ++g)
            if (no.cabecalhos[g]->condicao)
                v[g] = ExpressaoRelatorio::avaliar(*no.cabecalhos[g]->condicao, *this);
        return v;
    }

    static bool mesmoGrupo(const std::vector<QVariant>& a, const std::vector<QVariant>& b, size_t niveis)
    {
        for (size_t g = 0; g < niveis; ++g)
            if (a[g] != b[g] || a[g].typeId() != b[g].typeId())
                return false;
        return true;
    }

    // The footer of group level g, when there is one: the footer that follows the data
    // first closes the innermost group.
    BandaCompilada* rodapeDe(const NoDados& no, size_t g) const
    {
        const size_t k = no.cabecalhos.size();
        const size_t i = k - 1 - g;
        return i < no.rodapes.size() ? no.rodapes[i] : nullptr;
    }

    void fecharGrupos(NoDados& no, size_t ate)
    {
        for (size_t g = no.cabecalhos.size(); g-- > ate;) {
            m_gruposAbertos.erase(std::remove(m_gruposAbertos.begin(), m_gruposAbertos.end(), no.cabecalhos[g]), m_gruposAbertos.end());
            if (BandaCompilada* f = rodapeDe(no, g)) {
                imprimir(*f);
                reiniciar(*f);
            }
        }
    }

    void executarNo(NoDados& no)
    {
        const std::vector<int> linhas = linhasDe(no);
        FonteDados& f = *no.fonte;
        const size_t k = no.cabecalhos.size();
        std::vector<QVariant> atuais;
        int anterior = -1;
        for (size_t pos = 0; pos < linhas.size(); ++pos) {
            const int linha = linhas[pos];
            m_linhas[&f] = linha;
            std::vector<QVariant> novas = valoresGrupo(no, k);
            size_t mudou = k;
            if (pos == 0) {
                mudou = 0;
            } else if (!mesmoGrupo(novas, atuais, k)) {
                for (size_t g = 0; g < k; ++g)
                    if (!mesmoGrupo({novas[g]}, {atuais[g]}, 1)) {
                        mudou = g;
                        break;
                    }
                // Footers show the group that just ended: evaluated on its last row.
                m_linhas[&f] = anterior;
                m_linhaAtual = static_cast<int>(pos) - 1;
                fecharGrupos(no, mudou);
                m_linhas[&f] = linha;
            }
            m_linhaAtual = static_cast<int>(pos);
            // Headers keep with the group's first row: never alone at the foot of a page.
            if (mudou < k && !m_noTopo) {
                double h = visivel(*no.banda) ? alturaBanda(*no.banda) : 0;
                for (size_t g = mudou; g < k; ++g)
                    h += alturaBanda(*no.cabecalhos[g]);
                quebrarSeNaoCouber(h);
            }
            for (size_t g = mudou; g < k; ++g) {
                BandaCompilada& c = *no.cabecalhos[g];
                if (c.def->novaPagina && !m_noTopo)
                    novaPagina();
                if (c.def->manterJunto)
                    quebrarSeNaoCouber(alturaGrupo(no, linhas, pos, g));
                imprimir(c);
                m_gruposAbertos.push_back(&c);
            }
            atuais = std::move(novas);
            anterior = linha;

            if (!visivel(*no.banda))
                continue;
            if (no.banda->def->manterJunto && !no.filhos.empty())
                quebrarSeNaoCouber(alturaLinha(no, linha));
            imprimir(*no.banda, &no);
            for (auto& filho : no.filhos) {
                const int linhaAtual = m_linhaAtual;
                executarNo(*filho);
                m_linhaAtual = linhaAtual;
                m_linhas[&f] = linha;
            }
        }
        if (!linhas.empty()) {
            m_linhas[&f] = linhas.back();
            fecharGrupos(no, 0);
        }
        // Footers beyond the headers close no group: laid out once after the rows.
        for (size_t i = k; i < no.rodapes.size(); ++i) {
            imprimir(*no.rodapes[i]);
            reiniciar(*no.rodapes[i]);
        }
    }

    // Heights for keep-together: the band as it will print, its details with their rows.
    double alturaBanda(BandaCompilada& b) { return b.estica ? instanciar(b).altura : b.def->altura; }

    double alturaLinha(NoDados& no, int linha)
    {
        m_linhas[no.fonte] = linha;
        double h = alturaBanda(*no.banda);
        for (auto& filho : no.filhos)
            for (int i : linhasDe(*filho))
                h += alturaLinha(*filho, i);
        m_linhas[no.fonte] = linha;
        return h;
    }

    double alturaGrupo(NoDados& no, const std::vector<int>& linhas, size_t inicio, size_t nivel)
    {
        FonteDados& f = *no.fonte;
        m_linhas[&f] = linhas[inicio];
        const std::vector<QVariant> grupo = valoresGrupo(no, nivel + 1);
        double h = 0;
        for (size_t g = nivel; g < no.cabecalhos.size(); ++g)
            h += alturaBanda(*no.cabecalhos[g]);
        for (size_t pos = inicio; pos < linhas.size(); ++pos) {
            m_linhas[&f] = linhas[pos];
            if (pos > inicio && !mesmoGrupo(valoresGrupo(no, nivel + 1), grupo, nivel + 1))
                break;
            h += alturaLinha(no, linhas[pos]);
        }
        if (BandaCompilada* rf = rodapeDe(no, nivel))
            h += rf->def->altura;
        m_linhas[&f] = linhas[inicio];
        return h;
    }

    void quebrarSeNaoCouber(double altura)
    {
        const double util = limite() - m_topoUtil;
        if (!m_noTopo && m_y + altura > limite() && altura <= util)
            novaPagina();
    }

    bool visivel(BandaCompilada& b)
    {
        return !b.visivel || comoLogico(ExpressaoRelatorio::avaliar(*b.visivel, *this));
    }

    static bool comoLogico(const QVariant& v)
    {
        if (v.typeId() == QMetaType::Bool)
            return v.toBool();
        if (FormatoRelatorio::ehNumero(v))
            return v.toDouble() != 0;
        return !v.toString().isEmpty();
    }

    void somar(Acumulador& a)
    {
        ++a.linhas;
        if (a.no->filhos.empty())
            return;
        const QVariant v = ExpressaoRelatorio::avaliar(*a.no->filhos[0], *this);
        if (ExpressaoRelatorio::nulo(v))
            return;
        ++a.valores;
        if (a.no->nome == QLatin1String("SUM") || a.no->nome == QLatin1String("AVG"))
            a.soma += ExpressaoRelatorio::numero(v).value_or(0);
        // Minimum and maximum in the value's own type: dates as dates, texts as texts.
        if (!a.minimo.isValid() || ExpressaoRelatorio::comparar(v, a.minimo).value_or(0) < 0)
            a.minimo = v;
        if (!a.maximo.isValid() || ExpressaoRelatorio::comparar(v, a.maximo).value_or(0) > 0)
            a.maximo = v;
    }

    void acumular(const NoDados& no)
    {
        for (int i : no.acumula)
            somar(m_acumuladores[i]);
    }

    // The totals of a band over the rows below its current row, worked out before it prints.
    void acumularAbaixo(BandaCompilada& b)
    {
        for (const auto& [i, alvo] : b.porLinha) {
            zerar(m_acumuladores[i]);
            percorrer(*b.dados, *alvo, m_acumuladores[i]);
        }
    }

    void percorrer(NoDados& no, NoDados& alvo, Acumulador& a)
    {
        for (auto& filho : no.filhos) {
            const auto salvo = m_linhas;
            for (int linha : linhasDe(*filho)) {
                m_linhas[filho->fonte] = linha;
                if (!visivel(*filho->banda))
                    continue;
                if (filho.get() == &alvo)
                    somar(a);
                else
                    percorrer(*filho, alvo, a);
            }
            m_linhas = salvo;
        }
    }

    static void zerar(Acumulador& a) { a = Acumulador{a.no, a.fonte, 0, 0, 0, {}, {}}; }

    void reiniciar(const BandaCompilada& b)
    {
        for (int i : b.acumuladores)
            zerar(m_acumuladores[i]);
    }

    double limite() const { return m_pagina->altura - m_pagina->margemInferior - m_alturaRodape; }
    bool primeiraDaExecucao() const { return r.paginas.size() - 1 == m_primeiraPagina; }

    void novaPagina()
    {
        if (m_paginaAberta)
            fecharPagina(false);
        r.paginas.emplace_back();
        r.paginas.back().tamanho = QSizeF(m_pagina->largura, m_pagina->altura);
        m_paginaAberta = true;
        m_y = m_pagina->margemSuperior;
        const bool primeira = primeiraDaExecucao();
        // The report title opens the first page of its page definition, above the page header.
        double topoTitulo = -1;
        if (primeira && m_e->titulo && visivel(*m_e->titulo)) {
            topoTitulo = m_y;
            colocar(instanciar(*m_e->titulo), *m_e->titulo);
        }
        if (m_e->cabecalho && (!primeira || m_e->cabecalho->def->primeiraPagina) && visivel(*m_e->cabecalho)) {
            const size_t ini = r.paginas.back().itens.size();
            colocar(instanciar(*m_e->cabecalho), *m_e->cabecalho);
            m_cabecalhoItens[r.paginas.size() - 1] = {ini, r.paginas.back().itens.size()};
        }
        // Open groups that ask for it show their header again on the new page.
        if (!primeira)
            for (BandaCompilada* g : m_gruposAbertos)
                if (g->def->reimprimir && visivel(*g))
                    colocar(instanciar(*g), *g);
        m_topoUtil = m_y;
        m_noTopo = true;
        // The title's subreports run once the page is set up, below the page header, so that
        // the pages they fill get their header and keep clear of the footer like any other.
        if (topoTitulo >= 0 && m_e->titulo->subrelatorios)
            executarSubrelatorios(*m_e->titulo, topoTitulo, m_y);
    }

    void fecharPagina(bool ultima)
    {
        if (!m_paginaAberta)
            return;
        m_paginaAberta = false;
        BandaCompilada* rodape = m_e->rodape;
        if (!rodape)
            return;
        const bool imprime = (!primeiraDaExecucao() || rodape->def->primeiraPagina) && (!ultima || rodape->def->ultimaPagina);
        if (imprime && visivel(*rodape)) {
            m_y = m_pagina->altura - m_pagina->margemInferior - rodape->def->altura;
            colocar(instanciar(*rodape), *rodape);
        }
        // Page totals start again on every page, printed or not.
        reiniciar(*rodape);
    }

    // Places a band below what the page holds: to the next page when it does not fit,
    // split by lines when it may be (or when it is taller than a whole page). The rows
    // of a data band count in the totals of the page they land on.
    void imprimir(BandaCompilada& b, NoDados* dados = nullptr)
    {
        if (!dados && !visivel(b))
            return;
        if (!m_paginaAberta)
            novaPagina();
        std::optional<Instancia> inst;
        double altura = b.def->altura;
        if (b.estica) {
            inst = instanciar(b);
            altura = inst->altura;
        }
        bool quebrou = false;
        // A band that may split stays and splits here when its first line fits; any other
        // moves to the next page. Either way its row counts on the page where it starts.
        if (!m_noTopo && m_y + altura > limite() + 1e-6) {
            bool mover = !(b.def->dividir && inst);
            if (!mover) {
                Instancia copia = *inst;
                dividir(copia, limite() - m_y);
                mover = std::none_of(copia.itens.begin(), copia.itens.end(),
                                     [](const ItemPreparado& it) { return it.tipo != TipoObjeto::Texto || !it.texto.isEmpty(); });
            }
            if (mover) {
                novaPagina();
                quebrou = true;
            }
        }
        if (dados)
            acumular(*dados);
        if (!b.porLinha.empty())
            acumularAbaixo(b);
        if (!inst || quebrou || b.depende)
            inst = instanciar(b);
        // Split while the rest does not fit: always for a band taller than a whole page.
        while (m_y + inst->altura > limite() + 1e-6 && (b.def->dividir || inst->altura > limite() - m_topoUtil + 1e-6)) {
            const bool noTopo = m_noTopo;
            Instancia resto = dividir(*inst, limite() - m_y);
            if (inst->itens.empty() && noTopo) {
                // Not even one line fits on an empty page: it is placed as it is.
                *inst = std::move(resto);
                break;
            }
            colocar(*inst, b);
            novaPagina();
            *inst = std::move(resto);
        }
        const double topo = m_y;
        colocar(*inst, b);
        m_noTopo = false;
        if (b.subrelatorios)
            executarSubrelatorios(b, topo);
    }

    // A subreport starts where its object stands, but never above piso (the page header
    // below a title).
    void executarSubrelatorios(BandaCompilada& b, double topo, double piso = 0)
    {
        for (const auto& oc : b.objetos) {
            if (oc.def->tipo != TipoObjeto::Subrelatorio || (oc.visivel && !comoLogico(ExpressaoRelatorio::avaliar(*oc.visivel, *this))))
                continue;
            Estrutura* sub = subrelatorio(oc.def->pagina);
            if (!sub)
                continue;
            // The subreport's bands start where the object stands and keep its left edge;
            // what follows goes below the lower of the two.
            const double fim = m_y;
            const size_t pagina = r.paginas.size();
            const double x0 = m_x0;
            m_y = std::max(topo + oc.def->y, piso);
            m_x0 += oc.def->x;
            for (const auto& bb : sub->bandas)
                reiniciar(*bb);
            executarCorpo(*sub);
            m_x0 = x0;
            if (r.paginas.size() == pagina)
                m_y = std::max(m_y, fim);
        }
    }

    Estrutura* subrelatorio(const QString& pagina)
    {
        for (auto& e : m_estruturas)
            if (e->pagina->nome == pagina)
                return e.get();
        return nullptr;
    }

    // Cuts an instance at a height: what lies above stays, broken texts keep the lines
    // that fit, and the rest is returned to go on the next page.
    static Instancia dividir(Instancia& inst, double h)
    {
        Instancia resto;
        Instancia fica;
        double corte = h;
        // The cut moves up to the last line of a broken text that fits.
        for (size_t i = 0; i < inst.itens.size(); ++i) {
            const QRectF& a = inst.itens[i].area;
            if (a.top() < corte && a.bottom() > corte + 1e-6) {
                const double lh = inst.alturaLinha[i];
                if (lh > 0) {
                    const int cabem = static_cast<int>((corte - a.top()) / lh + 1e-6);
                    corte = std::min(corte, a.top() + cabem * lh);
                } else {
                    corte = std::min(corte, a.top());
                }
            }
        }
        if (corte <= 1e-6 && h > 0) {
            // Nothing fits above the first line: all of it moves on.
            resto = std::move(inst);
            inst = Instancia{};
            return resto;
        }
        for (size_t i = 0; i < inst.itens.size(); ++i) {
            ItemPreparado it = inst.itens[i];
            const double lh = inst.alturaLinha[i];
            if (it.area.bottom() <= corte + 1e-6) {
                fica.itens.push_back(it);
                fica.alturaLinha.push_back(lh);
                continue;
            }
            if (it.area.top() < corte - 1e-6 && lh > 0) {
                QStringList ls = it.texto.split(QLatin1Char('\n'));
                const int cabem = static_cast<int>((corte - it.area.top()) / lh + 1e-6);
                ItemPreparado cima = it;
                cima.texto = ls.mid(0, cabem).join(QLatin1Char('\n'));
                cima.area.setHeight(corte - it.area.top());
                fica.itens.push_back(cima);
                fica.alturaLinha.push_back(lh);
                it.texto = ls.mid(cabem).join(QLatin1Char('\n'));
                it.valor = QVariant();
                it.area = QRectF(it.area.left(), 0, it.area.width(), std::max(0.0, it.area.height() - (corte - it.area.top())));
                it.area.setHeight(std::max(lh * static_cast<double>(ls.size() - cabem), it.area.height()));
            } else {
                it.area.translate(0, -corte);
                if (it.area.top() < 0)
                    it.area.moveTop(0);
            }
            resto.itens.push_back(it);
            resto.alturaLinha.push_back(lh);
        }
        fica.altura = corte;
        for (const auto& it : resto.itens)
            resto.altura = std::max(resto.altura, it.area.bottom());
        resto.altura = std::max(resto.altura, inst.altura - corte);
        if (resto.itens.empty())
            resto.altura = 0;
        inst = std::move(fica);
        return resto;
    }

    Instancia instanciar(BandaCompilada& b)
    {
        Instancia inst;
        inst.altura = b.def->altura;
        const size_t n = b.objetos.size();
        inst.itens.reserve(n);
        inst.alturaLinha.reserve(n);
        std::vector<double> crescimento;
        if (b.estica)
            crescimento.assign(n, 0.0);
        std::vector<int> indiceItem(n, -1);
        for (size_t i = 0; i < n; ++i) {
            const ObjetoCompilado& oc = b.objetos[i];
            const ObjetoRelatorio& o = *oc.def;
            if (o.tipo == TipoObjeto::Subrelatorio)
                continue;
            if (oc.visivel && !comoLogico(ExpressaoRelatorio::avaliar(*oc.visivel, *this))) {
                // A hidden text still holds its cell in the row-based exports: an empty,
                // unframed item of no height where the text would stand.
                if (o.tipo == TipoObjeto::Texto) {
                    ItemPreparado vazio;
                    vazio.area = QRectF(m_x0 + o.x, o.y, o.largura, 0);
                    vazio.estilo = oc.estiloOculto;
                    indiceItem[i] = static_cast<int>(inst.itens.size());
                    inst.itens.push_back(std::move(vazio));
                    inst.alturaLinha.push_back(0);
                }
                continue;
            }
            ItemPreparado it;
            it.tipo = o.tipo;
            it.area = QRectF(m_x0 + o.x, o.y, o.largura, o.altura);
            it.estilo = oc.estilo;
            it.imagem = oc.imagem;
            it.objeto = oc.nome;
            double lh = 0;
            if (o.tipo == TipoObjeto::Texto || o.tipo == TipoObjeto::CodigoBarras) {
                if (oc.unica) {
                    const QVariant v = ExpressaoRelatorio::avaliar(*oc.unica, *this);
                    it.texto = FormatoRelatorio::comMascara(v, o.formato);
                    if (FormatoRelatorio::ehNumero(v) || FormatoRelatorio::ehData(v))
                        it.valor = v;
                } else {
                    it.texto = oc.texto.avaliar(*this, o.formato);
                }
                if (o.tipo == TipoObjeto::Texto && (o.quebraLinha || o.esticar || it.texto.contains(QLatin1Char('\n')))) {
                    const MedidorTexto& med = medidor(oc.estilo);
                    lh = med.alturaLinha();
                    QStringList ls = o.quebraLinha ? med.quebrar(it.texto, o.largura - 2 * MedidorTexto::kRecuoMm)
                                                   : it.texto.split(QLatin1Char('\n'));
                    if (o.esticar) {
                        const double precisa = lh * static_cast<double>(ls.size());
                        if (precisa > o.altura + 1e-6) {
                            crescimento[i] = precisa - o.altura;
                            it.area.setHeight(precisa);
                        }
                    } else if (ls.size() > 1) {
                        // A fixed height shows the lines that fit in it.
                        const int cabem = std::max(1, static_cast<int>(o.altura / lh + 1e-6));
                        if (ls.size() > cabem)
                            ls = ls.mid(0, cabem);
                    }
                    it.texto = ls.join(QLatin1Char('\n'));
                }
            }
            indiceItem[i] = static_cast<int>(inst.itens.size());
            inst.itens.push_back(std::move(it));
            inst.alturaLinha.push_back(lh);
        }
        if (b.estica) {
            // Objects that shift move down by the growth of the stretched objects above them,
            // those shifted in their turn included.
            std::vector<double> desloc(n, 0.0);
            std::vector<size_t> ordem(n);
            for (size_t i = 0; i < n; ++i)
                ordem[i] = i;
            std::stable_sort(ordem.begin(), ordem.end(), [&](size_t a, size_t c) { return b.objetos[a].def->y < b.objetos[c].def->y; });
            for (size_t oi = 0; oi < n; ++oi) {
                const size_t i = ordem[oi];
                const ObjetoRelatorio& o = *b.objetos[i].def;
                if (!o.deslocar || indiceItem[i] < 0)
                    continue;
                for (size_t oj = 0; oj < oi; ++oj) {
                    const size_t j = ordem[oj];
                    const ObjetoRelatorio& s = *b.objetos[j].def;
                    if (indiceItem[j] < 0 || s.y + s.altura > o.y + 1e-6)
                        continue;
                    if (s.x >= o.x + o.largura || o.x >= s.x + s.largura)
                        continue;
                    desloc[i] = std::max(desloc[i], desloc[j] + crescimento[j]);
                }
                inst.itens[indiceItem[i]].area.translate(0, desloc[i]);
            }
            for (const auto& it : inst.itens)
                inst.altura = std::max(inst.altura, it.area.bottom());
        }
        return inst;
    }

    void colocar(const Instancia& inst, BandaCompilada&)
    {
        auto& pagina = r.paginas.back();
        const size_t numero = r.paginas.size() - 1;
        for (const ItemPreparado& modelo : inst.itens) {
            ItemPreparado it = modelo;
            it.area.translate(0, m_y);
            if (it.texto.contains(kMarcaTotalPaginas))
                m_pendentesTotal.push_back({numero, pagina.itens.size()});
            pagina.itens.push_back(std::move(it));
        }
        m_y += inst.altura;
    }

    const MotorRelatorio& m;
    const qint64 m_totalPaginas = 0;
    bool m_usouTotalPaginas = false;
    RelatorioPreparado r;
    std::vector<std::unique_ptr<Estrutura>> m_estruturas;
    Estrutura* m_e = nullptr;
    const PaginaRelatorio* m_pagina = nullptr;
    double m_alturaRodape = 0;
    double m_x0 = 0;
    double m_y = 0, m_topoUtil = 0;
    bool m_noTopo = true, m_paginaAberta = false;
    size_t m_primeiraPagina = 0;
    int m_linhaAtual = 0;
    int m_profundidade = 0;
    std::vector<BandaCompilada*> m_gruposAbertos;
    std::map<size_t, std::pair<size_t, size_t>> m_cabecalhoItens;
    std::map<const FonteDados*, int> m_linhas;
    std::map<QString, std::unique_ptr<NoExpressao>> m_variaveis;
    std::map<int, std::unique_ptr<MedidorTexto>> m_medidores;
    std::vector<Acumulador> m_acumuladores;
    std::vector<std::pair<size_t, size_t>> m_pendentesTotal;
};

RelatorioPreparado MotorRelatorio::preparar() const
{
    // A definition that would not run is refused before any row is read.
    m_definicao.validar(m_definicao.nome);
    try {
        Preparacao primeira(*this);
        RelatorioPreparado r = primeira.executar();
        if (!primeira.usouTotalPaginas())
            return r;
        // Expressions that use the page count are laid out again with it, until the count
        // they were given is the count they make (a text that shows it may move a break).
        for (int volta = 0; volta < 4; ++volta) {
            const qint64 total = static_cast<qint64>(r.paginas.size());
            r = Preparacao(*this, total).executar();
            if (static_cast<qint64>(r.paginas.size()) == total)
                return r;
        }
        throw ErroRelatorio(QStringLiteral("o número de páginas não se estabiliza (TotalPages# muda a paginação)"));
    } catch (const ErroRelatorio& e) {
        throw ErroRelatorio(QStringLiteral("Relatório \"%1\": %2").arg(m_definicao.nome, e.message()));
    }
}

} // namespace relatorio
