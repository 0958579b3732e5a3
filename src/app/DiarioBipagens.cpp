#include "DiarioBipagens.h"

#include "db/Win1252.h"

#include <QDir>
#include <QHash>
#include <QList>
#include <QSaveFile>
#include <stdexcept>

DiarioBipagens::DiarioBipagens(const QString& caminho) : m_caminho(caminho), m_arquivo(caminho) {}

DiarioBipagens::~DiarioBipagens() = default;

QString DiarioBipagens::caminhoPara(const QString& pasta, bool saida)
{
    return QDir(pasta).filePath(saida ? QStringLiteral("BipagensPendentesSaida.txt")
                                      : QStringLiteral("BipagensPendentesEntrada.txt"));
}

QStringList DiarioBipagens::pendentes() const
{
    QFile f(m_caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // "+seq<TAB>code" when queued, "-seq" when answered; a line cut by a crash is ignored.
    QList<quint64> ordem;
    QHash<quint64, QString> codigos;
    const QList<QByteArray> linhas = f.readAll().split('\n');
    for (QByteArray linha : linhas) {
        linha = linha.trimmed();
        if (linha.size() < 2) continue;
        bool ok = false;
        if (linha.startsWith('+')) {
            const int tab = linha.indexOf('\t');
            if (tab < 0) continue;
            const quint64 seq = linha.mid(1, tab - 1).toULongLong(&ok);
            if (!ok || codigos.contains(seq)) continue;
            ordem.append(seq);
            codigos.insert(seq, db::Win1252::decode(linha.mid(tab + 1)));
        } else if (linha.startsWith('-')) {
            const quint64 seq = linha.mid(1).toULongLong(&ok);
            if (ok) codigos.remove(seq);
        }
    }
    QStringList resultado;
    for (quint64 seq : ordem)
        if (codigos.contains(seq)) resultado.append(codigos.value(seq));
    return resultado;
}

QList<DiarioBipagens::Pendente> DiarioBipagens::retomar()
{
    const QStringList codigos = pendentes();
    m_arquivo.close();
    m_abertos.clear();
    QList<Pendente> retomados;
    QByteArray conteudo;
    for (const QString& codigo : codigos) {
        const quint64 seq = static_cast<quint64>(retomados.size()) + 1;
        retomados.append({seq, codigo});
        conteudo += "+" + QByteArray::number(seq) + '\t' + db::Win1252::encode(codigo) + '\n';
        m_abertos.insert(seq);
    }
    // Written aside and put in place whole: a crash now keeps either list, never half of one.
    QSaveFile novo(m_caminho);
    if (novo.open(QIODevice::WriteOnly)) {
        novo.write(conteudo);
        novo.commit();
    }
    return retomados;
}

void DiarioBipagens::escrever(const QByteArray& linha)
{
    if (!m_arquivo.isOpen() && !m_arquivo.open(QIODevice::WriteOnly | QIODevice::Append))
        throw std::runtime_error(QStringLiteral("Não foi possível gravar %1: %2")
                                     .arg(QDir::toNativeSeparators(m_caminho), m_arquivo.errorString())
                                     .toStdString());
    m_arquivo.write(linha);
    // Out of the program at once: a killed program loses nothing written here.
    m_arquivo.flush();
}

void DiarioBipagens::registrar(quint64 seq, const QString& codigo)
{
    QString limpo = codigo;
    for (QChar& c : limpo)
        if (c.unicode() < 32) c = QLatin1Char(' ');
    escrever("+" + QByteArray::number(seq) + '\t' + db::Win1252::encode(limpo) + '\n');
    m_abertos.insert(seq);
}

void DiarioBipagens::concluir(quint64 seq)
{
    if (m_abertos.erase(seq) == 0) return;
    // Once nothing waits and the file has grown, it starts again empty; emptying it at every
    // answer would cost each scan a change of the file's size.
    // Appending keeps the position at the end: the size without asking the file system.
    if (m_abertos.empty() && m_arquivo.isOpen() && m_arquivo.pos() > kTamanhoParaEsvaziar) {
        m_arquivo.resize(0);
        return;
    }
    escrever("-" + QByteArray::number(seq) + '\n');
}
