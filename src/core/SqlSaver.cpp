#include "SqlSaver.h"

#include "db/Query.h"
#include "db/Win1252.h"
#include "platform/PlatformInfo.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <vector>
#include <QStringList>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

constexpr auto kGmi = QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption;

// Lines as the suite's Windows tools read them: every line ends with CRLF.
void gravarLinhas(const QString& arquivo, const QStringList& linhas)
{
    QFile file(arquivo);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QString texto;
    for (const QString& linha : linhas)
        texto += linha + kCrLf;
    file.write(db::Win1252::encode(texto));
}

// Any of CRLF, CR or LF ends a line, and a final line break opens no empty line,
// so the stray CRs the pruning leaves behind read as the line breaks they were.
QStringList separarLinhas(const QString& texto)
{
    static const QRegularExpression quebra(QStringLiteral("\r\n|\r|\n"));
    if (texto.isEmpty())
        return {};
    QStringList linhas = texto.split(quebra);
    if (linhas.size() > 1 && linhas.constLast().isEmpty())
        linhas.removeLast();
    return linhas;
}

// Every "(" after the position is handled before the one at it, innermost (last) first.
// Kept as a loop: text with a great many parentheses must not run out of stack.
void removerGrupo(QString& texto, qsizetype posicao)
{
    std::vector<qsizetype> aberturas{posicao};
    for (qsizetype p = texto.indexOf(QLatin1Char('('), posicao + 1); p >= 0; p = texto.indexOf(QLatin1Char('('), p + 1))
        aberturas.push_back(p);
    // Removing from a later opening never moves an earlier one.
    for (auto it = aberturas.crbegin(); it != aberturas.crend(); ++it) {
        const qsizetype fecha = texto.indexOf(QLatin1Char(')'), *it);
        if (fecha > *it)
            texto.remove(*it, fecha - *it + 1);
    }
}

// The name the rest of the query uses for the joined table; empty when the clause
// names no table (a derived table in parentheses), which keeps the clause.
QString aliasDaClausula(const QString& clausula)
{
    static const QRegularExpression tabelaRx(QStringLiteral("join\\s+[^(\\s|\\()]*"), kGmi);
    static const QRegularExpression palavraRx(QStringLiteral("[A-Za-z0-9_]+"), kGmi);

    const QRegularExpressionMatch tabelaMatch = tabelaRx.match(clausula);
    if (!tabelaMatch.hasMatch())
        return {};
    const QString trecho = tabelaMatch.captured(0);
    static const QRegularExpression branco(QStringLiteral("\\s"));
    const qsizetype primeiroBranco = trecho.indexOf(branco);
    if (primeiroBranco < 0)
        return {};
    const QString tabela = trecho.mid(primeiroBranco + 1).trimmed();
    if (tabela.isEmpty())
        return {};

    // A subquery or function call in the ON condition must not lend its words to the alias.
    QString semGrupos = clausula;
    while (semGrupos.contains(QLatin1Char('(')) && semGrupos.contains(QLatin1Char(')'))) {
        const QString proximo = SqlSaver::RemoverParenteses(semGrupos, semGrupos.indexOf(QLatin1Char('(')));
        if (proximo == semGrupos)
            break; // a ")" before every "(": nothing more to remove
        semGrupos = proximo;
    }

    QStringList palavras;
    QRegularExpressionMatchIterator it = palavraRx.globalMatch(semGrupos.mid(tabelaMatch.capturedEnd(0)));
    while (it.hasNext() && palavras.size() < 3)
        palavras << it.next().captured(0);
    auto eh = [&palavras](int i, const char* palavra) {
        return i < palavras.size() && palavras.at(i).compare(QLatin1String(palavra), Qt::CaseInsensitive) == 0;
    };
    if (eh(0, "AS") && eh(2, "ON"))
        return palavras.at(1);
    if (eh(1, "ON"))
        return palavras.at(0);
    return tabela;
}

bool usadoForaDaClausula(const QString& texto, const QString& alias, qsizetype inicio, qsizetype tamanho)
{
    const QString procurado = alias + QLatin1Char('.');
    for (qsizetype p = texto.indexOf(procurado, 0, Qt::CaseInsensitive); p >= 0;
         p = texto.indexOf(procurado, p + 1, Qt::CaseInsensitive)) {
        if (p < inicio || p > inicio + tamanho)
            return true;
    }
    return false;
}

} // namespace

QString SqlSaver::pastaSql()
{
    return platform::PlatformInfo::dataDir() + QStringLiteral("/SQL");
}

void SqlSaver::GravarSQL(db::Query& query, const QString& nome)
{
    const QString pasta = pastaSql();
    if (!QDir().mkpath(pasta))
        return;
    const QString base = pasta + QLatin1Char('/') + (nome.isEmpty() ? query.objectName() : nome);

    gravarLinhas(base + QStringLiteral(".sql"), query.sql());

    OtimizarConsulta(query);

    QStringList linhas = query.sql();
    const db::Params& params = query.params();
    if (params.count() > 0) {
        linhas << QString() << QString() << QStringLiteral("--Parametros usados na consulta: ");
        for (int i = 0; i < params.count(); ++i) {
            const QString linha =
                QStringLiteral("--") + params.at(i).name() + QStringLiteral(": ") + params.at(i).value().asString();
            if (!linhas.contains(linha))
                linhas << linha;
        }
    }
    gravarLinhas(base + QStringLiteral("_Otimizado.sql"), linhas);
}

void SqlSaver::OtimizarConsulta(db::Query& query)
{
    // The parameter list is rebuilt from the new text, keeping the values of names that stay.
    query.setSql(separarLinhas(OtimizarSQL(query.sql().join(kCrLf))));
}

QString SqlSaver::OtimizarSQL(const QString& texto)
{
    QString t = texto;

    // Each join and "where" on a line of its own; the break goes before the blank that precedes it.
    const QString palavras[] = {QStringLiteral("inner join"), QStringLiteral("left join"),
                                QStringLiteral("right join"), QStringLiteral("where")};
    for (const QString& palavra : palavras) {
        const bool ehWhere = palavra == QLatin1String("where");
        for (qsizetype p = t.indexOf(palavra, 0, Qt::CaseInsensitive); p >= 0;
             p = t.indexOf(palavra, p + palavra.size(), Qt::CaseInsensitive)) {
            if (p < 2 || (ehWhere && t.at(p - 1) != QLatin1Char(' ')))
                continue;
            t.insert(p - 1, kCrLf);
            p += kCrLf.size();
        }
    }

    static const QRegularExpression clausulaRx(QStringLiteral("(inner|left|right) join[^\\n]*"), kGmi);
    bool removeu = false;
    do {
        struct Trecho
        {
            qsizetype inicio;
            qsizetype tamanho;
        };
        QList<Trecho> remover;
        QRegularExpressionMatchIterator it = clausulaRx.globalMatch(t);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            // An inner or right join filters or adds rows even when none of its columns is read.
            if (m.captured(1).compare(QLatin1String("left"), Qt::CaseInsensitive) != 0)
                continue;
            // Without its ON condition on the same line, removing the line would leave the
            // condition behind and break the statement.
            static const QRegularExpression on(QStringLiteral("\\son\\s"), QRegularExpression::CaseInsensitiveOption);
            if (!on.match(m.captured(0)).hasMatch())
                continue;
            const QString alias = aliasDaClausula(m.captured(0));
            if (alias.isEmpty())
                continue;
            if (!usadoForaDaClausula(t, alias, m.capturedStart(0), m.capturedLength(0)))
                remover.append({m.capturedStart(0), m.capturedLength(0)});
        }
        for (auto r = remover.crbegin(); r != remover.crend(); ++r)
            t.remove(r->inicio, r->tamanho);
        t.replace(kCrLf + kCrLf, kCrLf);
        removeu = !remover.isEmpty();
    } while (removeu);

    return t;
}

QString SqlSaver::RemoverParenteses(const QString& texto, qsizetype posicao)
{
    QString t = texto;
    if (posicao >= 0 && posicao < t.size())
        removerGrupo(t, posicao);
    return t;
}
