/*
 * Checks the table model of recent scans. Each scan added becomes the top row, holding time, code,
 * box details and answer, with colours set by the result. The list keeps at most kMaximo rows:
 * once full, each new scan drops the oldest row with one removal and adds itself with one
 * insertion. The fixture replaces the model's clock with a settable instant so that hours are
 * exact. QAbstractItemModelTester watches every change and stops the test on any signal that
 * breaks Qt's model rules.
 */
#include "app/ListaBipagens.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Builds a scan result of the given kind and message. With comCaixa it carries one fixed box, so
// the product, standard, brand and size columns have known text; without it those columns stay
// empty.
ResultadoBipagem resultado(ResultadoBipagem::Tipo tipo, const QString& mensagem, bool comCaixa)
{
    ResultadoBipagem r;
    r.tipo = tipo;
    r.mensagem = mensagem;
    if (comCaixa)
        r.caixa =
            CaixaUnitaria{QStringLiteral("0101"),  QStringLiteral("Sapato"), QStringLiteral("01"),
                          QStringLiteral("Preto"), QStringLiteral("38"),     QStringLiteral("PASSO FIRME")};
    return r;
}

QString celula(const ListaBipagens& m, int linha, int coluna, int papel = Qt::DisplayRole)
{
    return m.index(linha, coluna).data(papel).toString();
}

// Reads the role's data as a brush and returns that brush's colour, so foreground and background
// roles can be compared as plain colours.
QColor cor(const ListaBipagens& m, int linha, int coluna, int papel)
{
    return m.index(linha, coluna).data(papel).value<QBrush>().color();
}

class ListaBipagensTest : public ::testing::Test
{
protected:
    ListaBipagens lista;
    // Fatal mode stops the test at the first model signal that breaks Qt's item-model rules, such
    // as a bad insertion range.
    QAbstractItemModelTester verificador{&lista, QAbstractItemModelTester::FailureReportingMode::Fatal};
    // A fixed instant that relogio returns. Tests move it forward between scans so each row gets
    // its own known hour.
    QDateTime agora{QDate(2026, 3, 2), QTime(14, 5, 9)};

    void SetUp() override
    {
        // Must be set before any Adicionar, so each row's time comes from agora instead of the
        // real clock.
        lista.relogio = [this] { return agora; };
    }
};

TEST_F(ListaBipagensTest, ShowsEachScanWithItsBoxAnswerAndColour)
{
    lista.Adicionar(QStringLiteral("123"),
                    resultado(ResultadoBipagem::Tipo::Lancado,
                              QStringLiteral("Saída estoque realizada com sucesso"), true));
    // Three seconds later, the second row reads 14:05:12. One more second gives 14:05:13 for the
    // error row.
    agora = agora.addSecs(3);
    lista.Adicionar(QStringLiteral("999"), resultado(ResultadoBipagem::Tipo::NaoLocalizado,
                                                     QStringLiteral("Código não localizado"), false));
    agora = agora.addSecs(1);
    // An error row takes its box from a successful result and uses the raw database message as its
    // answer. It is drawn red, like a refusal.
    lista.AdicionarErro(QStringLiteral("124"), resultado(ResultadoBipagem::Tipo::Lancado, {}, true).caixa,
                        QStringLiteral("lock conflict on no wait transaction"));

    ASSERT_EQ(lista.rowCount(), 3);
    ASSERT_EQ(lista.columnCount(), 7);
    const QStringList cabecalho = {QStringLiteral("Hora"),    QStringLiteral("Código"),
                                   QStringLiteral("Produto"), QStringLiteral("Padronização"),
                                   QStringLiteral("Marca"),   QStringLiteral("Tamanho"),
                                   QStringLiteral("Resposta")};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(lista.headerData(c, Qt::Horizontal).toString(), cabecalho[c]);

    // Newest on top.
    const QStringList erro = {QStringLiteral("14:05:13"),
                              QStringLiteral("124"),
                              QStringLiteral("0101 - Sapato"),
                              QStringLiteral("01 - Preto"),
                              QStringLiteral("PASSO FIRME"),
                              QStringLiteral("38"),
                              QStringLiteral("lock conflict on no wait transaction")};
    const QStringList naoLocalizado = {QStringLiteral("14:05:12"),
                                       QStringLiteral("999"),
                                       {},
                                       {},
                                       {},
                                       {},
                                       QStringLiteral("Código não localizado")};
    const QStringList lancado = {QStringLiteral("14:05:09"),
                                 QStringLiteral("123"),
                                 QStringLiteral("0101 - Sapato"),
                                 QStringLiteral("01 - Preto"),
                                 QStringLiteral("PASSO FIRME"),
                                 QStringLiteral("38"),
                                 QStringLiteral("Saída estoque realizada com sucesso")};
    const QStringList linhas[] = {erro, naoLocalizado, lancado};
    // Rows are checked newest first: row 0 is the last scan added, which here is the error.
    for (int l = 0; l < 3; ++l)
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ(celula(lista, l, c), linhas[l][c]) << "row " << l << " column " << c;

    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(cor(lista, 0, c, Qt::ForegroundRole), QColor(Qt::red));
        EXPECT_EQ(cor(lista, 1, c, Qt::ForegroundRole), QColor(Qt::red));
        EXPECT_EQ(cor(lista, 2, c, Qt::ForegroundRole), QColor(0, 128, 0));
        // Only the not-found row gets a background; the posted row has none.
        EXPECT_TRUE(lista.index(1, c).data(Qt::BackgroundRole).isValid()) << "a refusal stands out";
        EXPECT_FALSE(lista.index(2, c).data(Qt::BackgroundRole).isValid());
    }
    // The whole answer, for a message longer than its column.
    EXPECT_EQ(celula(lista, 0, ListaBipagens::Resposta, Qt::ToolTipRole),
              QStringLiteral("lock conflict on no wait transaction"));
}

TEST_F(ListaBipagensTest, KeepsTheLastTwentyWithOneRowInAndOneOutPerScan)
{
    QSignalSpy inseridas(&lista, &QAbstractItemModel::rowsInserted);
    QSignalSpy removidas(&lista, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reinicios(&lista, &QAbstractItemModel::modelReset);
    QSignalSpy layouts(&lista, &QAbstractItemModel::layoutChanged);
    // Each scan adds a not-found result with no box, so only the code column tells rows apart.
    const auto bipar = [&](int n) {
        lista.Adicionar(QString::number(n), resultado(ResultadoBipagem::Tipo::NaoLocalizado,
                                                      QStringLiteral("Código não localizado"), false));
    };

    for (int n = 1; n <= ListaBipagens::kMaximo; ++n)
        bipar(n);
    EXPECT_EQ(lista.rowCount(), 20);
    EXPECT_EQ(inseridas.count(), 20);
    EXPECT_EQ(removidas.count(), 0);
    // Every insertion covers row 0 alone (first and last are both 0), with one signal per scan.
    for (const auto& sinal : inseridas) {
        EXPECT_EQ(sinal.at(1).toInt(), 0);
        EXPECT_EQ(sinal.at(2).toInt(), 0);
    }

    inseridas.clear();
    bipar(21);
    ASSERT_EQ(removidas.count(), 1);
    // With 20 rows already shown, scan 21 first removes row 19, which holds code 1, then inserts
    // at 0, so the row count never goes past 20.
    EXPECT_EQ(removidas.at(0).at(1).toInt(), 19);
    EXPECT_EQ(removidas.at(0).at(2).toInt(), 19);
    ASSERT_EQ(inseridas.count(), 1);
    EXPECT_EQ(inseridas.at(0).at(1).toInt(), 0);
    EXPECT_EQ(lista.rowCount(), 20);
    EXPECT_EQ(celula(lista, 0, ListaBipagens::Codigo), QStringLiteral("21"));
    // Row 19 now holds code 2, the oldest scan still kept.
    EXPECT_EQ(celula(lista, 19, ListaBipagens::Codigo), QStringLiteral("2"));

    for (int n = 22; n <= 60; ++n)
        bipar(n);
    EXPECT_EQ(lista.rowCount(), 20);
    // After scans up to 60, row l holds 60 − l, so rows 0 to 19 show codes 60 down to 41.
    for (int l = 0; l < 20; ++l)
        EXPECT_EQ(celula(lista, l, ListaBipagens::Codigo), QString::number(60 - l));
    // No reset or layout change is sent, so views only ever see single-row insertions and
    // removals.
    EXPECT_EQ(reinicios.count(), 0);
    EXPECT_EQ(layouts.count(), 0);
}

} // namespace
