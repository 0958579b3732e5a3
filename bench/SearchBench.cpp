// Cost of a large search in the generic search window: 10,000 suppliers, from the Enter
// in the search edit to the grid's first paint, against running the same statement and
// fetching its rows with the data layer alone. Pairs are measured one after the other so
// that the machine's drift cancels.

#include "BenchDatabase.h"
#include "BenchTimer.h"

#include "db/Connection.h"
#include "db/DatabaseCreator.h"
#include "db/Query.h"
#include "db/ClientDataSet.h"
#include "lookup/TGradePesquisa.h"
#include "lookup/TfrmFind.h"
#include "platform/PlatformInfo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kRows = 10000;

void preencher(db::Connection& conn)
{
    db::Query insert;
    insert.setConnection(&conn);
    insert.setSql(QStringList{
        QStringLiteral("insert into FORNECEDOR (CODIGO, CNPJ_FO, NOME, FANTAS_FO, CIDADE, UF, RUA, BAIRRO, TIPO_FO)"),
        QStringLiteral("values (:C, :CNPJ, :NOME, :FANT, 'FRANCA', 'SP', :RUA, 'CENTRO', 'FO')")});
    conn.startTransaction();
    for (int i = 0; i < kRows; ++i) {
        insert.paramByName(QStringLiteral("C")).setAsInteger(100000 + i);
        insert.paramByName(QStringLiteral("CNPJ")).setAsString(QStringLiteral("%1/0001-00").arg(i, 10, 10, QLatin1Char('0')));
        insert.paramByName(QStringLiteral("NOME")).setAsString(QStringLiteral("FORNECEDOR DE TESTE %1 LTDA").arg(i));
        insert.paramByName(QStringLiteral("FANT")).setAsString(QStringLiteral("TESTE %1").arg(i));
        insert.paramByName(QStringLiteral("RUA")).setAsString(QStringLiteral("RUA %1, %2").arg(i % 300).arg(i));
        insert.execSql();
    }
    conn.commit();
}

// Paints of a widget, counted.
class ContadorPintura : public QObject
{
public:
    int pinturas = 0;

protected:
    bool eventFilter(QObject* objeto, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++pinturas;
        return QObject::eventFilter(objeto, event);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The window keeps its settings and saved statements beside a program of its own.
    QTemporaryDir pasta;
    platform::PlatformInfo::setExecutableDirForTests(pasta.path());

    BenchDatabase database(BenchDatabase::Mode::Embedded);
    db::Connection conn;
    conn.setParams(db::DatabaseCreator::connectionParams(database.location(), QStringLiteral("SYSDBA"), database.password()));
    preencher(conn);

    // The suppliers' search of the standard e-mail window: every row, ordered by name.
    TfrmFind janela(nullptr, &conn);
    janela.ConfigurarPesquisa(TArrStr{QStringLiteral("Fornecedor[nome:STR]=CNPJ/CPF[cnpj_FO:STR]=Cidade[cidade:STR]=Código[codigo:INT]="),
                                      QStringLiteral("SELECT Codigo, CNPJ_FO, Nome, Cidade"),
                                      QStringLiteral("FROM FORNECEDOR")});
    janela.show();
    (void)QTest::qWaitForWindowExposed(&janela);
    ContadorPintura contador;
    janela.dbgProcura->viewport()->installEventFilter(&contador);

    const auto buscaNaJanela = [&] {
        janela.edtProcura->setFocus();
        const int antes = contador.pinturas;
        QTest::keyClick(janela.edtProcura, Qt::Key_Return);
        QElapsedTimer limite;
        limite.start();
        while (contador.pinturas == antes && limite.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (janela.cdsProcura->recordCount() < kRows) std::exit(1);
    };
    janela.edtProcura->setFocus();
    QTest::keyClick(janela.edtProcura, Qt::Key_Return);
    const QStringList sql = janela.UltimoSQL();

    db::Query consulta;
    consulta.setConnection(&conn);
    consulta.setSql(sql);
    const auto buscaNaCamada = [&] {
        consulta.open();
        int linhas = 0;
        QString soma;
        while (!consulta.eof()) {
            for (int c = 0; c < consulta.fieldCount(); ++c)
                soma = consulta.field(c).asString();
            ++linhas;
            consulta.next();
        }
        consulta.close();
        if (linhas < kRows) std::exit(1);
    };

    report("search_10k_rows_first_paint_ms", medianMicros(15, buscaNaJanela, 3) / 1000.0);
    report("search_10k_rows_query_ms", medianMicros(15, buscaNaCamada, 3) / 1000.0);
    // Goal: at most 1.5.
    report("search_10k_rows_first_paint_vs_query", pairedRatio(21, buscaNaCamada, buscaNaJanela, 3));
    janela.done(QDialog::Rejected);
    return 0;
}
