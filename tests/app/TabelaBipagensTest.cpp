/*
 * Compares pixels. One ListaBipagens model holds rows in several states and is shown both in a
 * TabelaBipagens and in a plain QTableView, each set up the same way by montar. Both viewports are
 * repainted, grabbed and compared as images after each change of scroll, width or style. A second
 * test puts the same text in the code column and the size column and compares the two cells, once
 * with the text cut short.
 */
#include "app/DelegateBipagens.h"
#include "app/ListaBipagens.h"
#include "app/TabelaBipagens.h"

#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// Every result carries the same fixed box, so only its type and message differ between rows.
ResultadoBipagem resultado(ResultadoBipagem::Tipo tipo, const QString& mensagem)
{
    ResultadoBipagem r;
    r.tipo = tipo;
    r.mensagem = mensagem;
    r.caixa = CaixaUnitaria{QStringLiteral("0101"),  QStringLiteral("Sapato social de couro legítimo"),
                            QStringLiteral("01"),    QStringLiteral("Preto"),
                            QStringLiteral("38"),    QStringLiteral("PASSO FIRME")};
    return r;
}

// The delegate is parented to the view, so each view owns its own delegate. The fixed 21 px rows
// and the stretched last column make the layout depend only on the model and the column widths.
void montar(QTableView& v, ListaBipagens& lista)
{
    v.setModel(&lista);
    v.setItemDelegate(new DelegateBipagens(&v));
    v.setShowGrid(false);
    v.setSelectionMode(QAbstractItemView::NoSelection);
    v.setFocusPolicy(Qt::NoFocus);
    v.verticalHeader()->setVisible(false);
    v.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    v.verticalHeader()->setDefaultSectionSize(21);
    v.horizontalHeader()->setStretchLastSection(true);
    v.resize(700, 300);
    v.show();
}

// The list paints its cells straight through its delegate; what it shows must be what a
// table view with the same delegate shows, for rows in every state, scrolled or not.
TEST(TabelaBipagens, PaintsAsATableViewWithTheSameDelegate)
{
    ListaBipagens lista;
    // The rows cover a posted scan, a refused one, a pending one (7) and a pending one marked
    // unconfirmed (8).
    lista.Adicionar(QStringLiteral("123"),
                    resultado(ResultadoBipagem::Tipo::Lancado, QStringLiteral("Saída estoque realizada com sucesso")));
    lista.Adicionar(QStringLiteral("123"),
                    resultado(ResultadoBipagem::Tipo::Recusado, QStringLiteral("Código já baixado no estoque")));
    lista.AdicionarPendente(7, QStringLiteral("125"));
    lista.AdicionarPendente(8, QStringLiteral("126"));
    lista.MarcarNaoConfirmada(8, QStringLiteral("sem resposta do servidor"));
    // With these twelve rows there are 16 rows × 21 px = 336 px, which is taller than the 300 px
    // view, so the scroll steps below actually move.
    for (int i = 0; i < 12; ++i)
        lista.Adicionar(QString::number(200 + i), resultado(ResultadoBipagem::Tipo::NaoLocalizado,
                                                             QStringLiteral("Código não localizado")));
    TabelaBipagens tabela;
    QTableView referencia;
    montar(tabela, lista);
    montar(referencia, lista);
    // Repainting both views before grabbing makes each image reflect the change just made.
    const auto igual = [&] {
        tabela.viewport()->repaint();
        referencia.viewport()->repaint();
        return tabela.viewport()->grab().toImage() == referencia.viewport()->grab().toImage();
    };
    EXPECT_TRUE(igual()) << "at the top";
    tabela.verticalScrollBar()->setValue(tabela.verticalScrollBar()->maximum());
    referencia.verticalScrollBar()->setValue(referencia.verticalScrollBar()->maximum());
    EXPECT_TRUE(igual()) << "scrolled to the end";
    // A 40 px product column forces its long description to be cut.
    tabela.horizontalHeader()->resizeSection(ListaBipagens::Produto, 40);
    referencia.horizontalHeader()->resizeSection(ListaBipagens::Produto, 40);
    EXPECT_TRUE(igual()) << "with a narrow column";
    // Anything beyond the plain case is the table view's own painting.
    tabela.setAlternatingRowColors(true);
    referencia.setAlternatingRowColors(true);
    EXPECT_TRUE(igual()) << "with alternate colours";
}

// A code and a time are drawn from the font's glyphs without being laid out; they must look
// as the same text laid out in a column that lays its texts out (the size), cut or not.
TEST(DelegateBipagens, DigitsDrawnFromTheFontsGlyphsLookAsLaidOutText)
{
    // Every case uses the same width for both columns; the last case narrows the 18-digit text to
    // 60 px, so it gets cut.
    const struct
    {
        QString texto;
        int largura;
    } casos[] = {{QStringLiteral("38"), 200},
                 {QStringLiteral("123456789012345678"), 200},
                 {QStringLiteral("12:34:56"), 200},
                 {QStringLiteral("0007"), 200},
                 {QStringLiteral("123456789012345678"), 60}};
    for (const auto& caso : casos) {
        ListaBipagens lista;
        ResultadoBipagem r = resultado(ResultadoBipagem::Tipo::Lancado, QStringLiteral("ok"));
        // The size field and the scanned code get the same text, so the two columns must render
        // identically.
        r.caixa->tamanho = caso.texto;
        lista.Adicionar(caso.texto, r);
        TabelaBipagens tabela;
        montar(tabela, lista);
        tabela.horizontalHeader()->resizeSection(ListaBipagens::Codigo, caso.largura);
        tabela.horizontalHeader()->resizeSection(ListaBipagens::Tamanho, caso.largura);
        // The view is made wide enough that both columns lie inside the viewport when it is
        // grabbed.
        tabela.resize(1600, 100);
        tabela.viewport()->repaint();
        const QImage tela = tabela.viewport()->grab().toImage();
        const auto celula = [&](int coluna) {
            // Copies one cell of the first row: the column's x position, width largura and the
            // row's height.
            return tela.copy(tabela.columnViewportPosition(coluna), 0, caso.largura, tabela.rowHeight(0));
        };
        EXPECT_EQ(celula(ListaBipagens::Codigo), celula(ListaBipagens::Tamanho))
            << caso.texto.toStdString() << " in " << caso.largura << " px";
    }
}

} // namespace
