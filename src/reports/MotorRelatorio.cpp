#include "MotorRelatorio.h"

#include "ErroRelatorio.h"
#include "ExpressaoRelatorio.h"
#include "FonteDados.h"

#include <QHash>
#include <QRegularExpression>
#include <limits>
#include <map>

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
class Preparacao : public ContextoExpressao
{
public:
    Preparacao(const MotorRelatorio& motor) : m(motor) {}

    RelatorioPreparado executar()
    {
        for (const auto& p : m.m_definicao.paginas)
            prepararPagina(p);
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
        if (n == QLatin1String("TOTALPAGES") || n == QLatin1String("TOTALPAGES#"))
            return QString(kMarcaTotalPaginas);
        if (n == QLatin1String("LINE") || n == QLatin1String("LINE#"))
            return static_cast<qint64>(m_linhaMestre + 1);
        if (n == QLatin1String("DATE"))
            return QDate::currentDate();
        if (n == QLatin1String("TIME"))
            return QTime::currentTime();
        auto it = m_variaveis.find(n);
        if (it == m_variaveis.end()) {
            bool achou = false;
            for (const auto& [nv, expr] : m.m_variaveis)
                if (nv.toUpper() == n) {
                    it = m_variaveis.emplace(n, expr.trimmed().isEmpty() ? nullptr : ExpressaoRelatorio::analisar(expr)).first;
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
        const Acumulador& a = m_acumuladores[no.indiceCache];
        if (no.nome == QLatin1String("COUNT"))
            return a.contagem;
        if (no.nome == QLatin1String("AVG"))
            return a.contagem ? QVariant(a.soma / a.contagem) : QVariant(0.0);
        if (no.nome == QLatin1String("MIN"))
            return a.minimo;
        if (no.nome == QLatin1String("MAX"))
            return a.maximo;
        return a.soma;
    }

private:
    struct ObjetoCompilado
    {
        const ObjetoRelatorio* def = nullptr;
        TextoCompilado texto;
        int estilo = 0;
        int imagem = -1;
        int nome = -1;
    };
    struct BandaCompilada
    {
        const BandaRelatorio* def = nullptr;
        std::vector<ObjetoCompilado> objetos;
        std::vector<int> acumuladores;
        std::unique_ptr<NoExpressao> condicao;
    };
    struct Acumulador
    {
        const NoExpressao* no = nullptr;
        const FonteDados* fonte = nullptr; // the dataset whose rows feed it
        double soma = 0;
        qint64 contagem = 0;
        QVariant minimo, maximo;
    };
    struct Detalhe
    {
        BandaCompilada* banda = nullptr;
        FonteDados* fonte = nullptr;
        FonteDados* mestre = nullptr;
        std::vector<QPair<int, int>> ligacao; // detail field, master field
    };

    std::unique_ptr<BandaCompilada> compilar(const BandaRelatorio& b)
    {
        auto bc = std::make_unique<BandaCompilada>();
        bc->def = &b;
        for (const auto& o : b.objetos) {
            ObjetoCompilado oc;
            oc.def = &o;
            if (o.tipo == TipoObjeto::Texto || o.tipo == TipoObjeto::CodigoBarras)
                oc.texto = TextoCompilado::compilar(o.texto);
            oc.estilo = r.estilo(EstiloItem{o.fonte, o.alinhamento, o.moldura, o.quebraLinha, o.espessura});
            if (o.tipo == TipoObjeto::Imagem && !o.imagem.isEmpty())
                oc.imagem = r.imagem(o.imagem);
            if (!o.nome.isEmpty())
                oc.nome = r.nomeObjeto(o.nome);
            for (const auto& p : oc.texto.partes())
                if (p.expressao) {
                    std::vector<const NoExpressao*> ags;
                    ExpressaoRelatorio::agregados(*p.expressao, ags);
                    for (const NoExpressao* ag : ags) {
                        ag->indiceCache = static_cast<int>(m_acumuladores.size());
                        Acumulador a;
                        a.no = ag;
                        a.fonte = ag->filhos.empty() ? nullptr : fonteDe(*ag->filhos[0]);
                        m_acumuladores.push_back(a);
                        bc->acumuladores.push_back(ag->indiceCache);
                    }
                }
            bc->objetos.push_back(std::move(oc));
        }
        if (!b.condicao.isEmpty())
            bc->condicao = ExpressaoRelatorio::analisar(b.condicao);
        return bc;
    }

    const FonteDados* fonteDe(const NoExpressao& no) const
    {
        if (no.tipo == NoExpressao::Tipo::Campo)
            return m.fonte(no.nome);
        for (const auto& f : no.filhos)
            if (const FonteDados* d = fonteDe(*f))
                return d;
        return nullptr;
    }

    void prepararPagina(const PaginaRelatorio& p)
    {
        m_pagina = &p;
        std::vector<std::unique_ptr<BandaCompilada>> todas;
        BandaCompilada *titulo = nullptr, *cabecalho = nullptr, *mestre = nullptr, *sumario = nullptr;
        m_rodape = nullptr;
        std::vector<BandaCompilada*> cabecalhosGrupo, rodapesGrupo;
        std::vector<Detalhe> detalhes;
        for (const auto& b : p.bandas) {
            todas.push_back(compilar(b));
            BandaCompilada* bc = todas.back().get();
            switch (b.tipo) {
            case TipoBanda::TituloRelatorio: titulo = bc; break;
            case TipoBanda::CabecalhoPagina: cabecalho = bc; break;
            case TipoBanda::RodapePagina: m_rodape = bc; break;
            case TipoBanda::Sumario: sumario = bc; break;
            case TipoBanda::CabecalhoGrupo: cabecalhosGrupo.push_back(bc); break;
            case TipoBanda::RodapeGrupo: rodapesGrupo.push_back(bc); break;
            case TipoBanda::DadosMestre:
                if (!mestre)
                    mestre = bc;
                break;
            case TipoBanda::DadosDetalhe: detalhes.push_back(detalhe(*bc)); break;
            }
        }
        // Footers are listed innermost first.
        std::reverse(rodapesGrupo.begin(), rodapesGrupo.end());
        m_cabecalho = cabecalho;
        m_titulo = titulo;
        m_alturaRodape = m_rodape ? m_rodape->def->altura : 0;
        novaPagina();
        if (mestre) {
            FonteDados* f = m.fonte(mestre->def->dataset);
            if (!f)
                throw ErroRelatorio(QStringLiteral("dataset \"%1\" não existe").arg(mestre->def->dataset));
            percorrer(*mestre, *f, cabecalhosGrupo, rodapesGrupo, detalhes);
        }
        if (sumario)
            imprimir(*sumario);
        fecharPagina();
        m_compiladas.push_back(std::move(todas));
    }

    Detalhe detalhe(BandaCompilada& bc)
    {
        Detalhe d;
        d.banda = &bc;
        d.fonte = m.fonte(bc.def->dataset);
        if (!d.fonte)
            throw ErroRelatorio(QStringLiteral("dataset \"%1\" não existe").arg(bc.def->dataset));
        const DatasetRelatorio* def = m.m_definicao.datasetDef(bc.def->dataset);
        if (def && !def->mestre.isEmpty()) {
            FonteDados* mestre = m.fonte(def->mestre);
            if (!mestre)
                throw ErroRelatorio(QStringLiteral("dataset \"%1\" não existe").arg(def->mestre));
            for (const QString& par : def->camposMestre.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const QString det = par.section(QLatin1Char('='), 0, 0).trimmed();
                const QString mes = par.contains(QLatin1Char('=')) ? par.section(QLatin1Char('='), 1, 1).trimmed() : det;
                const int id = d.fonte->indiceCampo(det), im = mestre->indiceCampo(mes);
                if (id < 0 || im < 0)
                    throw ErroRelatorio(QStringLiteral("ligação mestre-detalhe \"%1\" inválida").arg(par));
                d.ligacao.push_back({id, im});
            }
            d.mestre = mestre;
        }
        return d;
    }

    std::vector<int> linhasDetalhe(const Detalhe& d)
    {
        std::vector<int> r;
        const int n = d.fonte->contagem();
        const int linhaMestre = d.mestre ? m_linhas[d.mestre] : 0;
        for (int i = 0; i < n; ++i) {
            bool igual = true;
            for (const auto& [id, im] : d.ligacao)
                if (d.fonte->valor(i, id) != d.mestre->valor(linhaMestre, im)) {
                    igual = false;
                    break;
                }
            if (igual)
                r.push_back(i);
        }
        return r;
    }

    void percorrer(BandaCompilada& mestre, FonteDados& f, const std::vector<BandaCompilada*>& cabecalhos,
                   const std::vector<BandaCompilada*>& rodapes, std::vector<Detalhe>& detalhes)
    {
        m_fonteMestre = &f;
        const int n = f.contagem();
        const size_t k = cabecalhos.size();
        std::vector<QVariant> atuais(k);
        const auto condicoes = [&](int linha) {
            m_linhas[&f] = linha;
            std::vector<QVariant> v(k);
            for (size_t g = 0; g < k; ++g)
                if (cabecalhos[g]->condicao)
                    v[g] = ExpressaoRelatorio::avaliar(*cabecalhos[g]->condicao, *this);
            return v;
        };
        for (int linha = 0; linha < n; ++linha) {
            std::vector<QVariant> novas = condicoes(linha);
            size_t mudou = k;
            if (linha == 0)
                mudou = 0;
            else
                for (size_t g = 0; g < k; ++g)
                    if (novas[g] != atuais[g] || novas[g].typeId() != atuais[g].typeId()) {
                        mudou = g;
                        break;
                    }
            if (linha > 0 && mudou < k) {
                // Footers show the group that just ended: evaluate them on its last row.
                m_linhas[&f] = linha - 1;
                m_linhaMestre = linha - 1;
                for (size_t g = k; g-- > mudou;)
                    if (g < rodapes.size())
                        imprimirReiniciando(*rodapes[k - 1 - g]);
                m_linhas[&f] = linha;
            }
            m_linhaMestre = linha;
            for (size_t g = mudou; g < k; ++g) {
                if (cabecalhos[g]->def->novaPagina && !m_noTopo)
                    novaPagina();
                if (cabecalhos[g]->def->manterJunto)
                    manterGrupoJunto(f, linha, g, cabecalhos, rodapes, mestre, detalhes);
                imprimir(*cabecalhos[g]);
            }
            atuais = std::move(novas);

            acumular(&f);
            if (mestre.def->manterJunto && !detalhes.empty()) {
                double h = mestre.def->altura;
                for (const auto& d : detalhes)
                    h += d.banda->def->altura * static_cast<double>(linhasDetalhe(d).size());
                quebrarSeNaoCouber(h);
            }
            imprimir(mestre);
            for (auto& d : detalhes)
                for (int i : linhasDetalhe(d)) {
                    m_linhas[d.fonte] = i;
                    acumular(d.fonte);
                    imprimir(*d.banda);
                }
        }
        if (n > 0) {
            m_linhas[&f] = n - 1;
            for (size_t g = k; g-- > 0;)
                if (g < rodapes.size())
                    imprimirReiniciando(*rodapes[k - 1 - g]);
        }
    }

    void manterGrupoJunto(FonteDados& f, int inicio, size_t nivel, const std::vector<BandaCompilada*>& cabecalhos,
                          const std::vector<BandaCompilada*>& rodapes, const BandaCompilada& mestre, std::vector<Detalhe>& detalhes)
    {
        // Height of the group from this header to its footer, the nested headers and footers included.
        const auto valores = [&](int linha) {
            m_linhas[&f] = linha;
            std::vector<QVariant> v;
            for (size_t g = 0; g <= nivel; ++g)
                v.push_back(cabecalhos[g]->condicao ? ExpressaoRelatorio::avaliar(*cabecalhos[g]->condicao, *this) : QVariant());
            return v;
        };
        const std::vector<QVariant> grupo = valores(inicio);
        double h = 0;
        for (size_t g = nivel; g < cabecalhos.size(); ++g)
            h += cabecalhos[g]->def->altura;
        for (int linha = inicio; linha < f.contagem() && valores(linha) == grupo; ++linha) {
            h += mestre.def->altura;
            for (const auto& d : detalhes)
                h += d.banda->def->altura * static_cast<double>(linhasDetalhe(d).size());
        }
        const size_t k = cabecalhos.size();
        if (k - 1 - nivel < rodapes.size())
            h += rodapes[k - 1 - nivel]->def->altura;
        m_linhas[&f] = inicio;
        quebrarSeNaoCouber(h);
    }

    void quebrarSeNaoCouber(double altura)
    {
        const double util = limite() - m_topoUtil;
        if (!m_noTopo && m_y + altura > limite() && altura <= util)
            novaPagina();
    }

    void acumular(const FonteDados* fonte)
    {
        for (auto& a : m_acumuladores) {
            if (a.fonte && a.fonte != fonte)
                continue;
            if (!a.fonte && fonte != m_fonteMestre && m_fonteMestre)
                continue;
            ++a.contagem;
            if (a.no->nome == QLatin1String("COUNT"))
                continue;
            const QVariant v = ExpressaoRelatorio::avaliar(*a.no->filhos[0], *this);
            a.soma += v.toDouble();
            if (!a.minimo.isValid() || v.toDouble() < a.minimo.toDouble())
                a.minimo = v;
            if (!a.maximo.isValid() || v.toDouble() > a.maximo.toDouble())
                a.maximo = v;
        }
    }

    void reiniciar(const BandaCompilada& b)
    {
        for (int i : b.acumuladores)
            m_acumuladores[i] = Acumulador{m_acumuladores[i].no, m_acumuladores[i].fonte, 0, 0, {}, {}};
    }

    void imprimirReiniciando(BandaCompilada& b)
    {
        imprimir(b);
        reiniciar(b);
    }

    double limite() const { return m_pagina->altura - m_pagina->margemInferior - m_alturaRodape; }

    void novaPagina()
    {
        if (!r.paginas.empty())
            fecharPagina();
        r.paginas.emplace_back();
        r.paginas.back().tamanho = QSizeF(m_pagina->largura, m_pagina->altura);
        m_paginaAberta = true;
        m_y = m_pagina->margemSuperior;
        // The report title opens the first page of its page definition, above the page header.
        if (m_titulo) {
            colocar(*m_titulo);
            m_titulo = nullptr;
        }
        if (m_cabecalho)
            colocar(*m_cabecalho);
        m_topoUtil = m_y;
        m_noTopo = true;
    }

    void fecharPagina()
    {
        if (!m_paginaAberta)
            return;
        m_paginaAberta = false;
        if (m_rodape) {
            m_y = m_pagina->altura - m_pagina->margemInferior - m_rodape->def->altura;
            colocar(*m_rodape);
            reiniciar(*m_rodape);
        }
    }

    void imprimir(BandaCompilada& b)
    {
        if (!m_paginaAberta)
            novaPagina();
        if (!m_noTopo && m_y + b.def->altura > limite() + 1e-6)
            novaPagina();
        colocar(b);
        m_noTopo = false;
    }

    void colocar(BandaCompilada& b)
    {
        auto& pagina = r.paginas.back();
        const double x0 = m_pagina->margemEsquerda;
        for (const auto& oc : b.objetos) {
            const ObjetoRelatorio& o = *oc.def;
            ItemPreparado it;
            it.tipo = o.tipo;
            it.area = QRectF(x0 + o.x, m_y + o.y, o.largura, o.altura);
            it.estilo = oc.estilo;
            it.imagem = oc.imagem;
            it.objeto = oc.nome;
            if (o.tipo == TipoObjeto::Texto || o.tipo == TipoObjeto::CodigoBarras) {
                it.texto = oc.texto.avaliar(*this, o.formato);
                if (it.texto.contains(kMarcaTotalPaginas))
                    m_pendentesTotal.push_back({r.paginas.size() - 1, pagina.itens.size()});
            }
            pagina.itens.push_back(std::move(it));
        }
        m_y += b.def->altura;
    }

    const MotorRelatorio& m;
    RelatorioPreparado r;
    const PaginaRelatorio* m_pagina = nullptr;
    BandaCompilada* m_cabecalho = nullptr;
    BandaCompilada* m_titulo = nullptr;
    BandaCompilada* m_rodape = nullptr;
    double m_alturaRodape = 0;
    double m_y = 0, m_topoUtil = 0;
    bool m_noTopo = true, m_paginaAberta = false;
    int m_linhaMestre = 0;
    int m_profundidade = 0;
    const FonteDados* m_fonteMestre = nullptr;
    std::map<const FonteDados*, int> m_linhas;
    std::map<QString, std::unique_ptr<NoExpressao>> m_variaveis;
    std::vector<Acumulador> m_acumuladores;
    std::vector<std::pair<size_t, size_t>> m_pendentesTotal;
    std::vector<std::vector<std::unique_ptr<BandaCompilada>>> m_compiladas;
};

RelatorioPreparado MotorRelatorio::preparar() const
{
    try {
        return Preparacao(*this).executar();
    } catch (const ErroRelatorio& e) {
        throw ErroRelatorio(QStringLiteral("Relatório \"%1\": %2").arg(m_definicao.nome, e.message()));
    }
}

} // namespace relatorio
