#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <set>

// The codes a scanning window has queued and not seen answered, kept in a small file beside
// the station's settings so that a program killed or cut off with codes waiting loses none:
// each code is appended (and flushed) when it is queued, its answer appended when it comes,
// and the file emptied when nothing is waiting and it has grown. The next opening of the
// window reads what was left and offers it to the operator.
class DiarioBipagens
{
public:
    explicit DiarioBipagens(const QString& caminho);
    ~DiarioBipagens();

    QString caminho() const { return m_caminho; }

    struct Pendente
    {
        quint64 seq;
        QString codigo;
    };
    // The codes a previous run left unanswered, in scan order.
    QStringList pendentes() const;
    // Takes over what a previous run left: the file is written again with those codes alone,
    // numbered 1, 2, ... and still open (the caller posts or concludes them), and they are
    // returned. New codes take numbers after them.
    QList<Pendente> retomar();
    void registrar(quint64 seq, const QString& codigo);
    void concluir(quint64 seq);

    // The file of a window's direction in a settings folder.
    static QString caminhoPara(const QString& pasta, bool saida);

private:
    void escrever(const QByteArray& linha);

    static constexpr qint64 kTamanhoParaEsvaziar = 64 * 1024;

    QString m_caminho;
    QFile m_arquivo;
    std::set<quint64> m_abertos;
};
