// The smallest programs a station's memory is measured against. --textos: a window that
// shows the scanning window's large texts (its fonts and sizes), its message painted once.
// --servidor LOCAL USER PASSWORD: that window holding one attachment to a server.
// --embutido LOCAL USER PASSWORD: that window attaching the embedded engine (with the
// station's cache) and posting one movement row, as a station's first scan does.
// Each prints "mostrada" once painted, then its resident size ("rss_kb") and peak
// ("pico_kb") from its own /proc status.
#include "db/Connection.h"
#include "db/DatabaseCreator.h"
#include "db/Query.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <memory>

namespace {

QFont fonte(const QString& familia, int pixels, bool negrito)
{
    QFont f(familia);
    f.setPixelSize(pixels);
    f.setBold(negrito);
    return f;
}

QLabel* texto(QWidget* pai, const QString& t, const QFont& f)
{
    auto* l = new QLabel(t, pai);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    pai->layout()->addWidget(l);
    return l;
}

void imprimirStatus()
{
    // Where the resident size lies, mapping by mapping, for a closer look.
    if (const QString mapa = qEnvironmentVariable("GAVINET_BENCH_SMAPS_NUA"); !mapa.isEmpty()) {
        QFile de(QStringLiteral("/proc/self/smaps")), para(mapa);
        if (de.open(QIODevice::ReadOnly) && para.open(QIODevice::WriteOnly))
            para.write(de.readAll());
    }
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& linha : status.readAll().split('\n')) {
        if (linha.startsWith("VmHWM:"))
            std::printf("pico_kb: %s\n", linha.mid(6).trimmed().split(' ').value(0).constData());
        else if (linha.startsWith("VmRSS:"))
            std::printf("rss_kb: %s\n", linha.mid(6).trimmed().split(' ').value(0).constData());
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString modo = args.value(0);
    QWidget w;
    w.resize(830, 487);
    std::unique_ptr<db::Connection> conexao;
    {
        auto* raiz = new QVBoxLayout(&w);
        w.setFont(fonte(QStringLiteral("MS Sans Serif"), 16, true));
        raiz->addWidget(new QLineEdit(&w));
        texto(&w, QStringLiteral("SAÍDA"), fonte(QStringLiteral("Arial Black"), 32, true));
        texto(&w, QStringLiteral("Total de Pares 10000"), fonte(QStringLiteral("MS Sans Serif"), 19, true));
        texto(&w, QStringLiteral("Saída estoque realizada com sucesso"), fonte(QStringLiteral("Times New Roman"), 40, true))
            ->setWordWrap(true);
        texto(&w, QStringLiteral("50000123 1001 - SAPATO SOCIAL 001 - PRETO PASSO FIRME 40"),
              fonte(QStringLiteral("MS Sans Serif"), 13, false));
    }
    if ((modo == QLatin1String("--servidor") || modo == QLatin1String("--embutido")) && args.size() >= 4) {
        conexao = std::make_unique<db::Connection>();
        conexao->setParams(db::DatabaseCreator::connectionParams(args[1], args[2], args[3]));
        conexao->open();
        if (modo == QLatin1String("--embutido")) {
            db::Query q;
            q.setConnection(conexao.get());
            q.setSql(QStringLiteral("insert into PROD_ESTOQUE_MOV (CODIGO_MV, DOCTO_MV, DATA_MV, ENTSAI_MV, PROD_MV,"
                                    " PADRON_MV, MARCA_MV, FILIAL_MV, NUMERACAO_MV, GRADE_MV, QTDE_MV, QTPEND_MV)"
                                    " values (0, 'NUA', current_timestamp, 'E', 'P', '01', '01', 1, '40', '**', 1, 1)"));
            conexao->startTransaction();
            q.execSql();
            conexao->commit();
        }
    }
    w.show();
    QTimer::singleShot(0, &w, [&w] {
        // Painted for real, into the window's backing store, as a station's window is.
        while (!w.windowHandle() || !w.windowHandle()->isExposed())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        w.repaint();
        QCoreApplication::processEvents();
        std::fputs("mostrada\n", stdout);
        // Its own sizes, read before it ends, for the memory figures.
        imprimirStatus();
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    return app.exec();
}
