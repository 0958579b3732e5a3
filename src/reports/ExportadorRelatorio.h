#pragma once

#include "RelatorioPreparado.h"

#include <QString>

namespace relatorio {

// Writes a prepared report to files of other programs. Every export throws ErroRelatorio
// with the system's message when the file cannot be written.
class ExportadorRelatorio
{
public:
    explicit ExportadorRelatorio(const RelatorioPreparado& relatorio, QString titulo = {});

    void pdf(const QString& arquivo) const;
    // Plain text: one line per row of texts, no page breaks, no frames.
    void texto(const QString& arquivo) const;
    // Rows of texts, fields separated by ";", in the ANSI code page.
    void csv(const QString& arquivo) const;
    // Each page as a fixed-width block with the texts where the preview shows them.
    void html(const QString& arquivo) const;
    void rtf(const QString& arquivo) const;
    // One sheet, one row per row of texts, columns by position; Brazilian numbers as numbers.
    void xlsx(const QString& arquivo) const;

    // Rows of texts of every page in reading order (what the row-based exports write);
    // with vazios, the empty and hidden texts too, which keep their cells in a table.
    std::vector<std::vector<const ItemPreparado*>> linhas(bool vazios = false) const;
    // The rows of texts as a table: each text in the column of its left edge, the columns
    // being the distinct left edges of the whole report; empty cells are null.
    std::vector<std::vector<const ItemPreparado*>> tabela() const;

    // Excel's limits; a sheet past them is refused, not cut.
    static constexpr qsizetype kMaxLinhasXlsx = 1048576;
    static constexpr qsizetype kMaxColunasXlsx = 16384;
    static constexpr qsizetype kMaxCaracteresCelula = 32767;

private:
    const RelatorioPreparado& m_relatorio;
    QString m_titulo;
};

} // namespace relatorio
