/*
 * Loads the parameter catalogue from a tab-separated text file compiled into the program's
 * resources, and answers which entries belong to a window. Each data line becomes one entry
 * through the same Adicionar methods used for registering by hand; a malformed line stops the load
 * with an exception. Names are ordered by a comparison that ignores letter case and ranks signs
 * first, then digits, then letters.
 */
#include "TParametrosSistema.h"

#include "core/ESistemaError.h"

#include <QFile>
#include <algorithm>

// The resource lives in a static library; nothing else would pull it into the program.
static void carregarRecursoCatalogo()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this function sits outside the
    // anonymous one.
    Q_INIT_RESOURCE(catalogo);
}

namespace {

const QString kArquivoCatalogo = QStringLiteral(":/catalogo/parametros.txt");

QString desescapar(const QString& campo)
{
    // Text with no backslash is returned as it is.
    if (!campo.contains(QLatin1Char('\\'))) return campo;
    QString saida;
    saida.reserve(campo.size());
    for (qsizetype i = 0; i < campo.size(); ++i) {
        const QChar c = campo.at(i);
        // A backslash in the last position has nothing to escape and is kept as it stands.
        if (c != QLatin1Char('\\') || i + 1 == campo.size()) {
            saida.append(c);
            continue;
        }
        const QChar seguinte = campo.at(++i);
        if (seguinte == QLatin1Char('n'))
            saida.append(QLatin1Char('\n'));
        else if (seguinte == QLatin1Char('t'))
            saida.append(QLatin1Char('\t'));
        else
            saida.append(seguinte);
    }
    return saida;
}

// Names are ordered as the suite's other programs list them: letter case ignored, signs
// before digits and digits before letters.
int classe(QChar c)
{
    if (c.isLetter()) return 2;
    if (c.isDigit()) return 1;
    return 0;
}

bool nomeAntes(const QString& a, const QString& b)
{
    const QString x = a.toUpper();
    const QString y = b.toUpper();
    const qsizetype n = std::min(x.size(), y.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QChar cx = x.at(i);
        const QChar cy = y.at(i);
        if (cx == cy) continue;
        // When the classes differ, the class decides: "_A" sorts before "1A", which sorts before
        // "AA".
        if (classe(cx) != classe(cy)) return classe(cx) < classe(cy);
        // Within one class, UTF-16 code units of the upper-cased text are compared.
        return cx < cy;
    }
    // When one name is a prefix of the other, the shorter comes first, so "AB" sorts before "ABC".
    // Equal names give false, as a strict ordering requires.
    return x.size() < y.size();
}

} // namespace

TParametrosSistema::TParametrosSistema(Conteudo conteudo)
{
    // An empty catalogue never touches the resource file.
    if (conteudo == Conteudo::Vazio) return;
    carregarRecursoCatalogo();
    QFile arquivo(kArquivoCatalogo);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw ESistemaError(QStringLiteral("Não foi possível abrir o catálogo de parâmetros: ") +
                            arquivo.errorString());
    RegistrarLista(QString::fromUtf8(arquivo.readAll()));
}

TParametro* TParametrosSistema::AdicionarParametro(const QString& grupo, const QString& nome,
                                                   const QString& formularios, const QString& descricao)
{
    auto p = std::make_unique<TParametro>();
    p->Grupo = grupo;
    p->Nome = nome;
    p->Formularios = formularios.toUpper();
    p->Descricao = descricao;
    m_parametros.push_back(std::move(p));
    return m_parametros.back().get();
}

TParametro* TParametrosSistema::AdicionarParametroOpcoes(const QString& grupo, const QString& nome,
                                                         const QString& formularios, const QString& descricao,
                                                         const QString& opcoes)
{
    TParametro* p = AdicionarParametro(grupo, nome, formularios, descricao);
    for (const QString& item : opcoes.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        p->Opcoes.append(item.trimmed());
    return p;
}

TParametro* TParametrosSistema::AdicionarParametroSN(const QString& grupo, const QString& nome,
                                                     const QString& formularios, const QString& descricao)
{
    return AdicionarParametroOpcoes(grupo, nome, formularios, descricao, QStringLiteral("S|N"));
}

QList<TParametro*> TParametrosSistema::ParametrosDoFormulario(const QString& nomeFormulario) const
{
    const QString alvo = nomeFormulario.toUpper();
    QList<TParametro*> candidatos;
    QStringList nomes;
    for (const auto& p : m_parametros) {
        if (!p->PertenceAoFormulario(alvo)) continue;
        candidatos.append(p.get());
        // Each name is kept here only once; every entry with that name is collected again in the
        // loop below.
        if (!nomes.contains(p->Nome)) nomes.append(p->Nome);
    }
    std::stable_sort(nomes.begin(), nomes.end(), nomeAntes);

    QList<TParametro*> resultado;
    resultado.reserve(candidatos.size());
    // Walking both the sorted names and the candidates backwards gives names in descending order
    // and, within one name, the latest registration first. For example, entries A1, B, A2 (named
    // A, B, A) come out as B, A2, A1.
    for (auto nome = nomes.crbegin(); nome != nomes.crend(); ++nome)
        for (auto c = candidatos.crbegin(); c != candidatos.crend(); ++c)
            if ((*c)->Nome == *nome) resultado.append(*c);
    return resultado;
}

void TParametrosSistema::RegistrarLista(const QString& texto)
{
    // Lines ending in CR LF lose the CR below, so files with either line ending are read the same
    // way.
    const QStringList linhas = texto.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < linhas.size(); ++n) {
        QString linha = linhas.at(n);
        if (linha.endsWith(QLatin1Char('\r'))) linha.chop(1);
        if (linha.isEmpty() || linha.startsWith(QLatin1Char('#'))) continue;
        const QStringList c = linha.split(QLatin1Char('\t'));
        // value(2) gives an empty text when the line has fewer than three columns, so the check
        // below reports the line instead of reading past the end.
        const QString tipo = c.value(2);
        // The columns are group, name, type (L for a free value, SN for yes/no, OP for options),
        // options, window names and description. All six must be present even when a column is
        // unused.
        if (c.size() != 6 || c.at(0).isEmpty() || c.at(1).isEmpty() ||
            (tipo != QLatin1String("L") && tipo != QLatin1String("SN") && tipo != QLatin1String("OP")))
            throw ESistemaError(
                QStringLiteral("Catálogo de parâmetros: linha %1 inválida: %2").arg(n + 1).arg(linha));
        // Escapes are decoded only after splitting on tabs, so an escaped \t in a description
        // becomes a tab without breaking the columns. Group and name are used as they stand.
        const QString formularios = desescapar(c.at(4));
        const QString descricao = desescapar(c.at(5));
        if (tipo == QLatin1String("L"))
            AdicionarParametro(c.at(0), c.at(1), formularios, descricao);
        else if (tipo == QLatin1String("SN"))
            AdicionarParametroSN(c.at(0), c.at(1), formularios, descricao);
        else
            AdicionarParametroOpcoes(c.at(0), c.at(1), formularios, descricao, desescapar(c.at(3)));
    }
}

TParametrosSistema& ParametrosSistema()
{
    // The catalogue is built on the first call. If loading throws, the exception reaches that
    // caller and the next call tries again, as C++ does for a local static whose initialisation
    // failed.
    static TParametrosSistema catalogo;
    return catalogo;
}
