/*
 * Builds the shared fixtures used by both report test files: an in-memory movement dataset and a
 * seven-band report definition that reads it. `preencherMovimentos` writes rows whose kind,
 * product and quantity follow fixed rules, so tests can work out totals and order.
 * `definicaoMovimentos` writes every field reference with the dataset's name as a prefix, matching
 * the dataset name the runner is given.
 */
#pragma once

#include "db/ClientDataSet.h"
#include "reports/DefinicaoRelatorio.h"

#include <QDateTime>

namespace reports_test {

// A movement list in memory: rows by kind ("E"/"S"), brand and quantity, sorted by kind.
inline db::FieldDef campo(const char* nome, db::FieldType tipo, int tamanho = 0)
{
    // `tamanho` is left at 0 for non-string fields, and only the two string fields pass a size.
    db::FieldDef f;
    f.name = QLatin1String(nome);
    f.type = tipo;
    f.size = tamanho;
    return f;
}

inline void preencherMovimentos(db::ClientDataSet& cds, int linhas)
{
    using db::FieldType;
    cds.createDataSet({campo("ENTSAI_MV", FieldType::String, 1), campo("PROD_MV", FieldType::String, 8),
                       campo("QTDE_MV", FieldType::Integer), campo("PRECO_MV", FieldType::Float),
                       campo("DATA_MV", FieldType::DateTime)});
    for (int i = 0; i < linhas; ++i) {
        cds.append();
        // The first `linhas / 2` rows are "E" and the rest "S". With 3 rows only 1000 is "E". With
        // 6 rows, 1000 to 1002 are "E" and 1003 to 1005 are "S".
        cds.fieldByName(QStringLiteral("ENTSAI_MV")).setAsString(i < linhas / 2 ? QStringLiteral("E") : QStringLiteral("S"));
        // Product codes run 1000, 1001, and so on, one per row, so every code is unique.
        cds.fieldByName(QStringLiteral("PROD_MV")).setAsString(QString::number(1000 + i));
        // Quantities cycle 1, 2, 3, so 6 rows give 1, 2, 3, 1, 2, 3 and the total is 12.
        cds.fieldByName(QStringLiteral("QTDE_MV")).setAsInteger(i % 3 + 1);
        cds.fieldByName(QStringLiteral("PRECO_MV")).setAsFloat(1234.5);
        // Every row shares one date and time, so anything that depends on them prints the same on
        // every row.
        cds.fieldByName(QStringLiteral("DATA_MV")).setAsDateTime(QDateTime(QDate(2026, 12, 13), QTime(8, 30)));
        cds.post();
    }
    // Leaves the cursor on the first row, as a report walk starting from the current record
    // expects.
    cds.first();
}

inline relatorio::ObjetoRelatorio texto(const QString& nome, double x, double largura, const QString& t,
                                        relatorio::Alinhamento a = relatorio::Alinhamento::Esquerda)
{
    relatorio::ObjetoRelatorio o;
    o.nome = nome;
    o.x = x;
    o.largura = largura;
    // The height is fixed at 5, the same as the master band, so a row's objects fit its band.
    o.altura = 5;
    o.texto = t;
    o.alinhamento = a;
    return o;
}

// Movements grouped by kind, a row per movement, group and report totals, "Página N de M".
inline relatorio::DefinicaoRelatorio definicaoMovimentos(const QString& dataset = QStringLiteral("frxDBDataset1"))
{
    using namespace relatorio;
    DefinicaoRelatorio d;
    d.nome = QStringLiteral("Movimentos");
    d.datasets.append({dataset, {}, {}, {}});
    PaginaRelatorio p;
    p.nome = QStringLiteral("Page1");
    // Yields the prefix `frxDBDataset1."`, so a field reads as `[frxDBDataset1."QTDE_MV"]`.
    const QString ds = dataset + QStringLiteral(".\"");
    // The bands are appended in a fixed order (title, page header, group header, master data,
    // group footer, summary, page footer), and tests index them by that position.
    p.bandas.append({TipoBanda::TituloRelatorio, QStringLiteral("ReportTitle1"), 10, {}, {}, false, false,
                     {texto(QStringLiteral("mmTitulo"), 0, 190, QStringLiteral("[TITULO_RELATORIO]"), Alinhamento::Centro)}});
    p.bandas.append({TipoBanda::CabecalhoPagina, QStringLiteral("PageHeader1"), 6, {}, {}, false, false,
                     {texto(QStringLiteral("mmCabProduto"), 0, 40, QStringLiteral("Produto")),
                      texto(QStringLiteral("mmCabQtde"), 60, 20, QStringLiteral("Qtde"), Alinhamento::Direita)}});
    // The group header's condition is the kind field, so the rows form an "E" group and an "S"
    // group. The rows must already be sorted by kind.
    p.bandas.append({TipoBanda::CabecalhoGrupo, QStringLiteral("GroupHeader1"), 6, {}, ds + QStringLiteral("ENTSAI_MV\""), false, false,
                     {texto(QStringLiteral("mmGrupo"), 0, 80, QStringLiteral("Tipo: [") + ds + QStringLiteral("ENTSAI_MV\"]"))}});
    ObjetoRelatorio preco = texto(QStringLiteral("mmPreco"), 90, 30, QStringLiteral("[") + ds + QStringLiteral("PRECO_MV\"]"), Alinhamento::Direita);
    preco.formato = QStringLiteral("#,##0.00");
    // Only the master band names a dataset, so it prints one line per row of that dataset.
    p.bandas.append({TipoBanda::DadosMestre, QStringLiteral("MasterData1"), 5, dataset, {}, false, false,
                     {texto(QStringLiteral("mmProduto"), 0, 40, QStringLiteral("[") + ds + QStringLiteral("PROD_MV\"]")),
                      texto(QStringLiteral("mmQtde"), 60, 20, QStringLiteral("[") + ds + QStringLiteral("QTDE_MV\"]"), Alinhamento::Direita),
                      preco}});
    p.bandas.append({TipoBanda::RodapeGrupo, QStringLiteral("GroupFooter1"), 6, {}, {}, false, false,
                     {texto(QStringLiteral("mmTotalGrupo"), 0, 80, QStringLiteral("Total [") + ds + QStringLiteral("ENTSAI_MV\"]: [SUM(") + ds +
                                                                          QStringLiteral("QTDE_MV\")] pares em [COUNT()] caixas"))}});
    p.bandas.append({TipoBanda::Sumario, QStringLiteral("ReportSummary1"), 6, {}, {}, false, false,
                     {texto(QStringLiteral("mmTotalGeral"), 0, 80, QStringLiteral("Total geral: [SUM(") + ds + QStringLiteral("QTDE_MV\")]"))}});
    p.bandas.append({TipoBanda::RodapePagina, QStringLiteral("PageFooter1"), 6, {}, {}, false, false,
                     {texto(QStringLiteral("mmPagina"), 100, 90, QStringLiteral("Página [Page#] de [TotalPages#]"), Alinhamento::Direita)}});
    d.paginas.append(p);
    return d;
}

} // namespace reports_test
