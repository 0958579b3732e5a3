#include "TWQSQLQuery.h"

namespace db {

namespace {

const QString kMarcador = QStringLiteral("\u00B4WHERE\u00B4");

bool caractereDePalavra(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Position of `palavra` as a whole word, or -1.
qsizetype acharPalavra(const QString& texto, const QString& palavra, Qt::CaseSensitivity cs, qsizetype de = 0)
{
    for (qsizetype p = texto.indexOf(palavra, de, cs); p >= 0; p = texto.indexOf(palavra, p + 1, cs)) {
        const qsizetype fim = p + palavra.size();
        if ((p == 0 || !caractereDePalavra(texto[p - 1])) && (fim >= texto.size() || !caractereDePalavra(texto[fim])))
            return p;
    }
    return -1;
}

// Makes the first occurrence of `oQue` start a line.
void iniciarLinha(QString& texto, const QString& oQue)
{
    const qsizetype p = texto.indexOf(oQue, 0, Qt::CaseSensitive);
    if (p > 0 && texto[p - 1] != QLatin1Char('\n'))
        texto.insert(p, QLatin1Char('\n'));
}

int primeiraLinhaCom(const QStringList& linhas, const QString& oQue, bool palavra)
{
    for (int i = 0; i < linhas.size(); ++i) {
        const bool achou = palavra ? acharPalavra(linhas[i], oQue, Qt::CaseInsensitive) >= 0
                                   : linhas[i].contains(oQue, Qt::CaseInsensitive);
        if (achou)
            return i;
    }
    return -1;
}

} // namespace

TWQSQLQuery::TWQSQLQuery(QObject* parent) : Query(parent) {}

void TWQSQLQuery::setSQL(const QStringList& lines)
{
    m_stringParams.Clear();
    if (lines != m_template) {
        close();
        m_template = lines;
    }
    RegistrarParametros();
}

void TWQSQLQuery::RegistrarParametros()
{
    const auto registrar = [this](const QString& texto) {
        qsizetype de = 0;
        while (true) {
            const qsizetype abre = texto.indexOf(QLatin1Char('['), de);
            if (abre < 0)
                return;
            const qsizetype fecha = texto.indexOf(QLatin1Char(']'), abre + 1);
            // A "[" never closed: nothing after it is a placeholder.
            if (fecha < 0)
                return;
            const QString nome = texto.mid(abre + 1, fecha - abre - 1);
            if (!m_stringParams.Exato(nome))
                m_stringParams.Add(nome);
            de = fecha + 1;
        }
    };
    registrar(m_template.join(QLatin1Char('\n')));
    for (const TCriterionItem& c : m_criteria)
        registrar(c.Criterion);
}

QStringList TWQSQLQuery::SqlMontado()
{
    RegistrarParametros();
    QStringList ativos;
    for (const TCriterionItem& c : m_criteria)
        if (c.Enabled)
            ativos.append(c.Criterion);

    const auto substituir = [this](QString texto) {
        for (const TStringParam& p : m_stringParams)
            texto.replace(QLatin1Char('[') + p.Name + QLatin1Char(']'), p.Value, Qt::CaseSensitive);
        return texto;
    };

    QString texto = substituir(m_template.join(QLatin1Char('\n')));
    if (ativos.isEmpty())
        return texto.split(QLatin1Char('\n'));

    iniciarLinha(texto, QStringLiteral("GROUP BY"));
    iniciarLinha(texto, QStringLiteral("ORDER BY"));
    QStringList linhas;
    int insercao = 0;
    if (texto.contains(kMarcador)) {
        iniciarLinha(texto, kMarcador);
        linhas = texto.split(QLatin1Char('\n'));
        insercao = primeiraLinhaCom(linhas, kMarcador, false) + 1;
        for (QString& l : linhas)
            l.replace(kMarcador, QStringLiteral("WHERE"), Qt::CaseInsensitive);
    } else if (acharPalavra(texto, QStringLiteral("WHERE"), Qt::CaseSensitive) >= 0) {
        linhas = texto.split(QLatin1Char('\n'));
        insercao = primeiraLinhaCom(linhas, QStringLiteral("WHERE"), true) + 1;
    } else {
        linhas = texto.split(QLatin1Char('\n'));
        int antes = primeiraLinhaCom(linhas, QStringLiteral("GROUP BY"), false);
        if (antes < 0)
            antes = primeiraLinhaCom(linhas, QStringLiteral("ORDER BY"), false);
        if (antes < 0)
            antes = static_cast<int>(linhas.size());
        linhas.insert(antes, QStringLiteral("WHERE"));
        insercao = antes + 1;
    }
    for (qsizetype i = 0; i < ativos.size(); ++i)
        linhas.insert(insercao + i, QStringLiteral("       ") + ativos[i] +
                                        (i + 1 < ativos.size() ? QStringLiteral(" AND") : QString()));
    for (QString& l : linhas)
        l = substituir(l);
    return linhas;
}

void TWQSQLQuery::MontarSQL()
{
    const QStringList linhas = SqlMontado();
    if (linhas != sql())
        setSql(linhas);
}

void TWQSQLQuery::beforeOpen()
{
    if (m_criteria.Count() == 0)
        MontarSQL();
}

} // namespace db
