/*
 * Tests DataSetModel, a Qt item model over a ClientDataSet, and GradeDataSet::Configurar, which
 * sets up a QTableView on it, against three FILIAL rows. The fixture chains a Query, a
 * DataSetProvider and the ClientDataSet, opens it and sets field display properties that the model
 * turns into headers, widths and hidden columns. The first test drives the view with mouse and
 * keys through sorting, current-row tracking, editing, applyUpdates, refused input and row
 * changes, while QAbstractItemModelTester watches. The second covers the row style hook, alignment
 * and the read-only flag.
 */
#include "db/ClientDataSet.h"
#include "db/DataSetModel.h"
#include "db/DataSetProvider.h"
#include "framework/GradeDataSet.h"
#include "support/DbModeTest.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QColor>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using db::ClientDataSet;
using db::DataSetModel;
using testing_support::DbModeTest;

namespace {

// Fails the test on any complaint of the model tester.
class TesterMessages
{
public:
    // The handler is installed for the object's lifetime and the previous one restored in the
    // destructor, so capture covers only the test's scope.
    TesterMessages() { s_previous = qInstallMessageHandler(&TesterMessages::handler); }
    ~TesterMessages() { qInstallMessageHandler(s_previous); }
    static QStringList& messages()
    {
        // A function-local static lets the static handler reach the list; SetUp clears it before
        // each test.
        static QStringList list;
        return list;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
    {
        // Non-debug messages of the qt.modeltest category are collected; anything else goes on to
        // the previous handler, if there was one.
        if (ctx.category && QByteArray(ctx.category) == "qt.modeltest" && type != QtDebugMsg)
            messages().append(msg);
        else if (s_previous)
            s_previous(type, ctx, msg);
    }
    // The handler that was active before construction, shared by the static handler and the
    // destructor.
    static inline QtMessageHandler s_previous = nullptr;
};

class GradeDataSetTest : public DbModeTest
{
protected:
    void SetUp() override
    {
        DbModeTest::SetUp();
        if (IsSkipped())
            return;
        TesterMessages::messages().clear();
        const char* nomes[] = {"Centro", "Avenida", "Bairro"};
        // Codes 1 to 3 get Centro, Avenida and Bairro, so code order and name order differ, which
        // the sort checks rely on.
        for (int i = 1; i <= 3; ++i)
            query(QStringLiteral("insert into FILIAL (COD_FI, NOME_FI, CIDADE_FI) values (%1, '%2', 'Franca')")
                      .arg(i)
                      .arg(QString::fromLatin1(nomes[i - 1])))
                ->execSql();
        // The query feeds the provider and the provider feeds the dataset, all before open.
        q.setConnection(conn.get());
        q.setSql(QStringLiteral("select COD_FI, NOME_FI, CIDADE_FI from FILIAL order by COD_FI"));
        dsp.setDataSet(&q);
        cds.setProvider(&dsp);
        cds.setObjectName(QStringLiteral("cdsFilial"));
        cds.open();
        // These settings are changed on the field definitions produced by open. The label and the
        // width of 30 become NOME_FI's header and column width, and hiding CIDADE_FI leaves the
        // model two columns.
        cds.fieldDef(cds.fieldIndex(QStringLiteral("NOME_FI"))).displayLabel = QStringLiteral("Nome");
        cds.fieldDef(cds.fieldIndex(QStringLiteral("NOME_FI"))).displayWidth = 30;
        cds.fieldDef(cds.fieldIndex(QStringLiteral("CIDADE_FI"))).visible = false;
    }

    // Column 1 is NOME_FI once CIDADE_FI is hidden; rows are read in the model's current order.
    QStringList nomes(const DataSetModel& m)
    {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out.append(m.index(r, 1).data().toString());
        return out;
    }

    void clicarTitulo(QTableView& v, int coluna)
    {
        QHeaderView* h = v.horizontalHeader();
        // The click lands 5 pixels right of the section's left edge, in the header viewport's
        // coordinates, so it hits that column's title.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(coluna) + 5, 5));
    }

    db::Query q;
    db::DataSetProvider dsp;
    ClientDataSet cds;
};

TEST_P(GradeDataSetTest, OrdenaPeloTituloEditaEGravaNoBanco)
{
    TesterMessages captura;
    DataSetModel modelo(&cds);
    // In Warning mode the tester reports through qt.modeltest messages and does not abort, so
    // TesterMessages collects them and the last check fails on any of them.
    QAbstractItemModelTester tester(&modelo, QAbstractItemModelTester::FailureReportingMode::Warning);
    QTableView grade;
    GradeDataSet::Configurar(&grade, &modelo);
    grade.resize(400, 200);
    grade.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grade));

    // Titles and widths from the fields; hidden fields have no column; no sort yet.
    ASSERT_EQ(modelo.columnCount(), 2);
    EXPECT_EQ(modelo.headerData(0, Qt::Horizontal).toString(), QStringLiteral("COD_FI"));
    EXPECT_EQ(modelo.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
    // The width is 30 average characters plus 8 pixels; with a 7-pixel average it would be 218.
    EXPECT_EQ(grade.columnWidth(1), 30 * grade.fontMetrics().averageCharWidth() + 8);
    EXPECT_TRUE(grade.alternatingRowColors());
    EXPECT_EQ(nomes(modelo), (QStringList{"Centro", "Avenida", "Bairro"}));

    // The current row follows the dataset, and the dataset follows a click on a row.
    cds.setRecNo(2);
    // recNo counts from 1 and view rows from 0: recNo 2 is row 1, and a click on row 2 below makes
    // recNo 3.
    EXPECT_EQ(grade.currentIndex().row(), 1);
    QTest::mouseClick(grade.viewport(), Qt::LeftButton, {}, grade.visualRect(modelo.index(2, 0)).center());
    EXPECT_EQ(cds.recNo(), 3);

    // A title click sorts through the dataset's index, a second one the other way round;
    // the current row stays on the same record.
    clicarTitulo(grade, 1);
    // Sorted by name the rows are Avenida, Bairro, Centro. The current record, code 3 (Bairro),
    // moves to row 1, so the current cell in column 0 still shows 3.
    EXPECT_EQ(cds.indexFieldNames(), QStringLiteral("NOME_FI"));
    EXPECT_EQ(nomes(modelo), (QStringList{"Avenida", "Bairro", "Centro"}));
    EXPECT_EQ(grade.currentIndex().row(), 1);
    EXPECT_EQ(grade.currentIndex().data().toString(), QStringLiteral("3"));
    clicarTitulo(grade, 1);
    EXPECT_EQ(nomes(modelo), (QStringList{"Centro", "Bairro", "Avenida"}));
    // The second click records NOME_FI as descending, and the same order is read in reverse.
    EXPECT_EQ(cds.descIndexFields(), QStringLiteral("NOME_FI"));

    // Editing a cell through the grid writes into the change log.
    const QModelIndex celula = modelo.index(0, 1);
    grade.setCurrentIndex(celula);
    grade.edit(celula);
    auto* editor = grade.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // selectAll makes the typed text replace the old name; Return ends editing.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Praca Nova"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits on the next turn of the loop
    EXPECT_EQ(cds.changeCount(), 1) << modelo.lastError().toStdString();
    EXPECT_EQ(nomes(modelo), (QStringList{"Praca Nova", "Bairro", "Avenida"}));
    // After applyUpdates the change log is empty, which the changeCount check further down relies
    // on.
    EXPECT_EQ(cds.applyUpdates(0), 0);
    EXPECT_EQ(scalar(QStringLiteral("select NOME_FI from FILIAL where COD_FI = 1")).asString(), QStringLiteral("Praca Nova"));

    // A value the field cannot take is refused with a message, and nothing is logged.
    QSignalSpy falhas(&modelo, &DataSetModel::editFailed);
    // abc cannot be taken by the integer field COD_FI: setData returns false, editFailed fires
    // once, and the dataset is left in browse.
    EXPECT_FALSE(modelo.setData(modelo.index(0, 0), QStringLiteral("abc")));
    EXPECT_EQ(falhas.count(), 1);
    EXPECT_TRUE(modelo.lastError().contains(QStringLiteral("COD_FI")));
    EXPECT_EQ(cds.changeCount(), 0);
    EXPECT_EQ(cds.state(), ClientDataSet::State::Browse);

    // Rows added, deleted and reloaded reach the view.
    cds.append();
    cds.fieldByName(QStringLiteral("COD_FI")).setAsInteger(4);
    cds.fieldByName(QStringLiteral("NOME_FI")).setAsString(QStringLiteral("Zona"));
    cds.post();
    EXPECT_EQ(modelo.rowCount(), 4);
    cds.deleteRecord();
    EXPECT_EQ(modelo.rowCount(), 3);
    cds.close();
    EXPECT_EQ(modelo.rowCount(), 0);
    cds.open();
    EXPECT_EQ(modelo.rowCount(), 3);
    // Checked last, so any complaint raised during all the steps above fails the test.
    EXPECT_TRUE(TesterMessages::messages().isEmpty()) << TesterMessages::messages().join(QLatin1Char('\n')).toStdString();
}

TEST_P(GradeDataSetTest, GanchoColoreALinha)
{
    DataSetModel modelo(&cds);
    // The hook gets the model row and the role and reads the dataset's value at that row, so the
    // mark goes with code 2 wherever that row is shown.
    modelo.setRowStyle([&](int linha, int papel) -> QVariant {
        if (papel == Qt::BackgroundRole && cds.value(linha, 0).asInteger() == 2)
            return QColor(Qt::red);
        return {};
    });
    // Unsorted, code 2 is row 1, so row 1 is red and row 0 has no background.
    EXPECT_EQ(modelo.index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(modelo.index(0, 0).data(Qt::BackgroundRole).isValid());
    // The mark follows the row when the order changes.
    modelo.sort(1, Qt::AscendingOrder);
    EXPECT_EQ(modelo.index(0, 1).data().toString(), QStringLiteral("Avenida"));
    EXPECT_EQ(modelo.index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    // Column 0 holds the integer code and is aligned right and centred vertically.
    EXPECT_EQ(modelo.index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignRight | Qt::AlignVCenter);
    // Once setReadOnly is on, the name column loses ItemIsEditable.
    modelo.setReadOnly(true);
    EXPECT_FALSE(modelo.flags(modelo.index(0, 1)) & Qt::ItemIsEditable);
}

GAVINET_BOTH_MODES(GradeDataSetTest);

} // namespace
