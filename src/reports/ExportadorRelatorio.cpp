/*
 * Writes a prepared report to a file as PDF, plain text, CSV, HTML, RTF or an XLSX workbook. The
 * PDF is drawn page by page through PintorRelatorio, and the HTML places every item absolutely in
 * millimetres. The text, CSV, RTF and XLSX exports only use text items. linhas() groups those
 * texts into rows by their top edge, and tabela() further sorts each row's texts into columns
 * shared by the whole report. Every writer builds the whole output in memory first and then hands
 * it to a file step that either completes or throws ErroRelatorio naming the file.
 */
#include "ExportadorRelatorio.h"

#include "ErroRelatorio.h"
#include "core/FormatoRelatorio.h"
#include "PintorRelatorio.h"

#include "db/Win1252.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <cmath>
#include <map>
#include <xlsxwriter.h>

namespace relatorio {

namespace {

void gravar(const QString& arquivo, const QByteArray& bytes)
{
    // QSaveFile writes to a side file and replaces the target only on commit(). A failed open, a
    // short write or a failed commit therefore throws and leaves any existing file untouched.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw ErroRelatorio(QStringLiteral("Não foi possível gravar \"%1\": %2").arg(arquivo, f.errorString()));
}

QString escaparHtml(const QString& s)
{
    // Escaping runs before the newline replacement, so the inserted "<br>" tags are not escaped
    // themselves.
    return s.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

QString escaparRtf(const QString& s)
{
    QString r;
    for (const QChar c : s) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            r += QLatin1Char('\\') + QString(c);
        else if (c == QLatin1Char('\n'))
            r += QStringLiteral("\\line ");
        else if (c.unicode() > 127)
            r += QStringLiteral("\\u%1?").arg(static_cast<short>(c.unicode()));
        else
            r += c;
    }
    return r;
}

// The suite's date masks in a spreadsheet's terms: minutes are "mm" after hours there.
QString mascaraData(const QString& mascara, const QDateTime& valor)
{
    // With no mask, a value at exactly midnight is taken as a plain date and gets no time part.
    if (mascara.isEmpty())
        return valor.time() == QTime(0, 0) ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("dd/mm/yyyy hh:mm:ss");
    // For example "dd/mm/yyyy hh:nn" becomes "dd/mm/yyyy hh:mm".
    return QString(mascara).replace(QLatin1String("nn"), QLatin1String("mm"));
}

// A text that a spreadsheet would read as a number.
bool pareceNumero(const QString& texto)
{
    // Matches optional spaces and sign around digits, dots and commas only, so "001", "1.234,50"
    // and "-7" match but "7 kg" does not.
    static const QRegularExpression numero(QStringLiteral("^\\s*[-+]?[\\d.,]+\\s*$"));
    return numero.match(texto).hasMatch();
}

QString fmt(double v)
{
    // Always two decimals with a dot, as the CSS lengths in html() need, for example 12.3456
    // becomes "12.35".
    return QString::number(v, 'f', 2);
}

} // namespace

ExportadorRelatorio::ExportadorRelatorio(const RelatorioPreparado& relatorio, QString titulo)
    : m_relatorio(relatorio), m_titulo(std::move(titulo))
{
}

std::vector<std::vector<const ItemPreparado*>> ExportadorRelatorio::linhas(bool vazios) const
{
    // Walks pages in order and appends rows to one shared list. When vazios is false, empty texts
    // are left out.
    std::vector<std::vector<const ItemPreparado*>> r;
    for (const auto& pagina : m_relatorio.paginas) {
        std::vector<const ItemPreparado*> textos;
        for (const auto& it : pagina.itens)
            if (it.tipo == TipoObjeto::Texto && (vazios || !it.texto.isEmpty()))
                textos.push_back(&it);
        // Tops within 0.5 mm count as the same line and are ordered by left edge. The stable sort
        // keeps the page's order for texts at the same place.
        std::stable_sort(textos.begin(), textos.end(), [](const ItemPreparado* a, const ItemPreparado* b) {
            if (std::abs(a->area.top() - b->area.top()) > 0.5)
                return a->area.top() < b->area.top();
            return a->area.left() < b->area.left();
        });
        double topo = -1;
        for (const ItemPreparado* it : textos) {
            // A new row starts when a text's top is more than 0.5 mm from the top that opened the
            // current row. Each row is compared with its first text's top, not the previous
            // text's.
            if (r.empty() || topo < 0 || std::abs(it->area.top() - topo) > 0.5) {
                r.emplace_back();
                topo = it->area.top();
            }
            r.back().push_back(it);
        }
    }
    return r;
}

std::vector<std::vector<const ItemPreparado*>> ExportadorRelatorio::tabela() const
{
    // Empty texts are kept here, so that they hold their column in the table.
    const auto ls = linhas(true);
    // Columns: the distinct left edges of the texts, 1 mm apart at least.
    std::vector<double> bordas;
    for (const auto& l : ls)
        for (const ItemPreparado* it : l)
            bordas.push_back(it->area.left());
    std::sort(bordas.begin(), bordas.end());
    std::vector<double> colunas;
    // Each edge more than 1 mm right of the last kept column start opens a new column. For
    // example, edges 10, 10.5, 40 and 41.2 give columns 10, 40 and 41.2.
    for (double b : bordas)
        if (colunas.empty() || b - colunas.back() > 1.0)
            colunas.push_back(b);
    const auto coluna = [&](double x) {
        // Returns the index of the last column that starts at or before x + 1. With the columns
        // above, x = 10.5 gives 0 and x = 40 gives 1. An x left of every column gives 0.
        auto it = std::upper_bound(colunas.begin(), colunas.end(), x + 1.0);
        return static_cast<size_t>(std::max<std::ptrdiff_t>(0, (it - colunas.begin()) - 1));
    };
    std::vector<std::vector<const ItemPreparado*>> r;
    r.reserve(ls.size());
    for (const auto& l : ls) {
        std::vector<const ItemPreparado*> linha;
        for (const ItemPreparado* it : l) {
            size_t c = coluna(it->area.left());
            // Two texts falling into one column keep their order side by side.
            if (c < linha.size())
                c = linha.size();
            linha.resize(c + 1, nullptr);
            linha[c] = it;
        }
        r.push_back(std::move(linha));
    }
    return r;
}

void ExportadorRelatorio::pdf(const QString& arquivo) const
{
    // Every page's layout comes from its own tamanho. The first one must be set before begin(), so
    // a report with no pages cannot be written.
    if (m_relatorio.paginas.empty())
        throw ErroRelatorio(QStringLiteral("O relatório não tem páginas"));
    QPdfWriter w(arquivo);
    // At 300 dpi, PintorRelatorio's drawing maps to device units.
    w.setResolution(300);
    w.setTitle(m_titulo);
    w.setCreator(QStringLiteral("Gavinet"));
    w.setPageLayout(PintorRelatorio::layoutPagina(m_relatorio.paginas.front().tamanho));
    QPainter p;
    if (!p.begin(&w))
        throw ErroRelatorio(QStringLiteral("Não foi possível gravar \"%1\"").arg(arquivo));
    const PintorRelatorio pintor(m_relatorio);
    for (size_t i = 0; i < m_relatorio.paginas.size(); ++i) {
        if (i > 0) {
            // The layout is changed before newPage() so that the new page opens at its own size.
            w.setPageLayout(PintorRelatorio::layoutPagina(m_relatorio.paginas[i].tamanho));
            w.newPage();
        }
        pintor.desenhar(p, static_cast<int>(i));
    }
    if (!p.end())
        throw ErroRelatorio(QStringLiteral("Não foi possível gravar \"%1\"").arg(arquivo));
    // end() can succeed even when the file was never created, so the file's existence is checked
    // as well.
    if (!QFile::exists(arquivo))
        throw ErroRelatorio(QStringLiteral("Não foi possível gravar \"%1\"").arg(arquivo));
}

void ExportadorRelatorio::texto(const QString& arquivo) const
{
    // Columns of about 2 mm per character keep the texts roughly where the page has them.
    QString saida;
    for (const auto& linha : linhas()) {
        QString l;
        for (const ItemPreparado* it : linha) {
            // For example, a text at 30 mm from the left aims for character column 15. It lands
            // there unless earlier texts on the row already reach past it, and it is always at
            // least one space after them.
            const int coluna = static_cast<int>(it->area.left() / 2.0);
            if (!l.isEmpty())
                l += QLatin1Char(' ');
            if (l.size() < coluna)
                l += QString(coluna - l.size(), QLatin1Char(' '));
            // A text spanning several lines is flattened onto its row.
            l += QString(it->texto).replace(QLatin1Char('\n'), QLatin1Char(' '));
        }
        // Rows with only spaces are written as empty lines, so they do not limit the indent
        // computed below.
        saida += l.trimmed().isEmpty() ? QString() : l;
        saida += QStringLiteral("\r\n");
    }
    // Rows start at the left margin: the widest common indent is removed.
    QStringList ls = saida.split(QStringLiteral("\r\n"));
    // The trailing empty piece left by the last "\r\n" is skipped by the blank test and stays, so
    // the file still ends with a line break.
    int recuo = std::numeric_limits<int>::max();
    for (const QString& l : ls)
        if (!l.trimmed().isEmpty()) {
            int n = 0;
            while (n < l.size() && l[n] == QLatin1Char(' '))
                ++n;
            recuo = std::min(recuo, n);
        }
    // When no row has text, nothing is cut.
    if (recuo == std::numeric_limits<int>::max())
        recuo = 0;
    for (QString& l : ls)
        l = l.mid(recuo);
    // The rows are joined with CRLF and the bytes come from db::Win1252::encode.
    gravar(arquivo, db::Win1252::encode(ls.join(QStringLiteral("\r\n"))));
}

void ExportadorRelatorio::csv(const QString& arquivo) const
{
    // A table: every text in its column, empty and hidden ones as empty cells, so that the
    // rows of a data band all have the same cells whatever their values.
    QString saida;
    // The table keeps empty texts, so each cell a data band prints holds its place even when its
    // value is empty.
    for (const auto& linha : tabela()) {
        QStringList campos;
        for (const ItemPreparado* it : linha) {
            if (!it) {
                // A gap between columns becomes an empty field, which keeps later values under
                // their headers.
                campos << QString();
                continue;
            }
            // One line break, whatever the text brought, inside the quoted cell.
            QString t = QString(it->texto).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
            // The lines of a wrapped text are the column's width, not the text's: one line.
            if (m_relatorio.estilos[it->estilo].quebraLinha)
                t.replace(QLatin1Char('\n'), QLatin1Char(' '));
            // Quotes where the separator, a quote or a line break would break the row, and
            // around a text field that reads as a number ("001"), so that it stays text.
            const bool textoNumerico = !it->valor.isValid() && pareceNumero(t);
            if (t.contains(QLatin1Char(';')) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n')) || textoNumerico)
                t = QLatin1Char('"') + t.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
            campos << t;
        }
        // Cells are separated by semicolons and rows end with CRLF.
        saida += campos.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    }
    gravar(arquivo, db::Win1252::encode(saida));
}

void ExportadorRelatorio::html(const QString& arquivo) const
{
    // The title is escaped before it goes into the head. The .q class adds wrapping to texts whose
    // style asks for it, and .t texts otherwise keep their spaces and lines as given.
    QString s = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n"
                               "<style>.pg{position:relative;background:#fff;margin:0 0 8mm 0;border:1px solid #ccc}"
                               ".t{position:absolute;overflow:hidden;white-space:pre}.q{white-space:pre-wrap}"
                               ".f{position:absolute;border:0.2mm solid #000}</style></head><body>\n")
                    .arg(escaparHtml(m_titulo));
    for (const auto& pagina : m_relatorio.paginas) {
        // Each page is a relative box sized in millimetres, and its items are positioned
        // absolutely inside it.
        s += QStringLiteral("<div class=\"pg\" style=\"width:%1mm;height:%2mm\">\n").arg(fmt(pagina.tamanho.width()), fmt(pagina.tamanho.height()));
        for (const auto& it : pagina.itens) {
            const EstiloItem& e = m_relatorio.estilos[it.estilo];
            const QString pos = QStringLiteral("left:%1mm;top:%2mm;width:%3mm;height:%4mm")
                                    .arg(fmt(it.area.x()), fmt(it.area.y()), fmt(it.area.width()), fmt(it.area.height()));
            if (it.tipo == TipoObjeto::Texto) {
                const char* alin = e.alinhamento == Alinhamento::Centro ? "center" : e.alinhamento == Alinhamento::Direita ? "right" : "left";
                // The placeholders run in order: %1 adds the wrap class, %2 is the position, %3 to
                // %8 set font, alignment, weight, style and border, and %9 is the escaped text.
                s += QStringLiteral("<div class=\"t%1\" style=\"%2;font-family:'%3';font-size:%4pt;text-align:%5%6%7%8\">%9</div>\n")
                         .arg(e.quebraLinha ? QStringLiteral(" q") : QString(), pos, e.fonte.nome.toHtmlEscaped(),
                              QString::number(e.fonte.tamanho), QLatin1String(alin),
                              e.fonte.negrito ? QStringLiteral(";font-weight:bold") : QString(),
                              e.fonte.italico ? QStringLiteral(";font-style:italic") : QString(),
                              e.moldura ? QStringLiteral(";border:0.2mm solid #000") : QString(), escaparHtml(it.texto));
            } else if (it.tipo == TipoObjeto::Moldura || it.tipo == TipoObjeto::Linha) {
                // Lines and frames are both drawn as a bordered box over the item's area.
                s += QStringLiteral("<div class=\"f\" style=\"%1\"></div>\n").arg(pos);
            } else if (it.tipo == TipoObjeto::Imagem && it.imagem >= 0) {
                s += QStringLiteral("<img style=\"position:absolute;%1\" src=\"data:image;base64,%2\">\n")
                         .arg(pos, QString::fromLatin1(m_relatorio.imagens[it.imagem].toBase64()));
            } else if (it.tipo == TipoObjeto::CodigoBarras) {
                // A bar code is written as its text in a monospace font.
                s += QStringLiteral("<div class=\"t\" style=\"%1;font-family:monospace\">%2</div>\n").arg(pos, escaparHtml(it.texto));
            }
        }
        s += QStringLiteral("</div>\n");
    }
    s += QStringLiteral("</body></html>\n");
    // The page is declared as UTF-8 in its meta tag and encoded to match.
    gravar(arquivo, s.toUtf8());
}

void ExportadorRelatorio::rtf(const QString& arquivo) const
{
    QString s = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\fs20\n");
    size_t pagina = 0;
    for (const auto& p : m_relatorio.paginas) {
        // The page break goes before every page except the first.
        if (pagina++ > 0)
            s += QStringLiteral("\\page\n");
        // Each page is wrapped in its own one-page report, so linhas() groups rows within that
        // page only. The styles are copied because items refer to them by index.
        RelatorioPreparado uma;
        uma.estilos = m_relatorio.estilos;
        uma.paginas.push_back(p);
        for (const auto& linha : ExportadorRelatorio(uma).linhas()) {
            QStringList partes;
            for (const ItemPreparado* it : linha) {
                const EstiloItem& e = m_relatorio.estilos[it->estilo];
                // Bold and italic come from the item's style; other style settings are not used
                // here. The row's texts are separated by tabs, so their positions on the page are
                // not kept.
                partes << QStringLiteral("{%1%2%3}").arg(e.fonte.negrito ? QStringLiteral("\\b ") : QString(),
                                                          e.fonte.italico ? QStringLiteral("\\i ") : QString(), escaparRtf(it->texto));
            }
            s += QStringLiteral("\\pard ") + partes.join(QStringLiteral("\\tab ")) + QStringLiteral("\\par\n");
        }
    }
    s += QStringLiteral("}\n");
    gravar(arquivo, s.toLatin1());
}

void ExportadorRelatorio::xlsx(const QString& arquivo) const
{
    // All limits are checked on the full table before any file is created, so a report that is too
    // large leaves nothing behind.
    const auto ls = tabela();
    // Past Excel's limits the file would be cut or refused by Excel: nothing is written.
    if (static_cast<qsizetype>(ls.size()) > kMaxLinhasXlsx)
        throw ErroRelatorio(QStringLiteral("Não foi possível exportar para \"%1\": o relatório tem %2 linhas e uma planilha do Excel comporta "
                                           "no máximo 1.048.576 linhas")
                                .arg(arquivo)
                                .arg(ls.size()));
    for (const auto& l : ls) {
        if (static_cast<qsizetype>(l.size()) > kMaxColunasXlsx)
            throw ErroRelatorio(QStringLiteral("Não foi possível exportar para \"%1\": o relatório tem %2 colunas e uma planilha do Excel comporta "
                                               "no máximo 16.384 colunas")
                                    .arg(arquivo)
                                    .arg(l.size()));
        for (const ItemPreparado* it : l)
            if (it && it->texto.size() > kMaxCaracteresCelula)
                throw ErroRelatorio(QStringLiteral("Não foi possível exportar para \"%1\": um texto tem %2 caracteres e uma célula do Excel "
                                                   "comporta no máximo 32.767 caracteres")
                                        .arg(arquivo)
                                        .arg(it->texto.size()));
    }

    // The workbook is written beside the file and put in its place only when complete, so
    // a failed export leaves no cut file and an existing one as it was.
    const QString temporario = arquivo + QStringLiteral(".parcial");
    // A leftover partial file from an earlier run is removed before the workbook is opened.
    QFile::remove(temporario);
    const QByteArray caminho = temporario.toUtf8();
    lxw_workbook* wb = workbook_new(caminho.constData());
    if (!wb)
        throw ErroRelatorio(QStringLiteral("Não foi possível gravar \"%1\"").arg(arquivo));
    QString falha;
    // Only the first error is kept, together with where it happened. Later calls keep running but
    // cannot replace that message.
    const auto verificar = [&](lxw_error erro, const char* onde) {
        if (erro != LXW_NO_ERROR && falha.isEmpty())
            falha = QStringLiteral("%1: %2").arg(QLatin1String(onde), QString::fromLatin1(lxw_strerror(erro)));
    };
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    if (!ws)
        falha = QStringLiteral("a planilha não pôde ser criada");
    // One format per bold flag and number mask, made on first use.
    std::map<std::pair<bool, QString>, lxw_format*> formatos;
    // Cells that are neither bold nor masked get no format, which means the default one. Formats
    // are cached by (bold, mask), so repeated styles share one format.
    const auto formato = [&](bool negrito, const QString& mascara) -> lxw_format* {
        if (!negrito && mascara.isEmpty())
            return nullptr;
        auto& f = formatos[{negrito, mascara}];
        if (!f) {
            f = workbook_add_format(wb);
            if (!f) {
                if (falha.isEmpty())
                    falha = QStringLiteral("um formato de célula não pôde ser criado");
                return nullptr;
            }
            if (negrito)
                format_set_bold(f);
            if (!mascara.isEmpty())
                format_set_num_format(f, mascara.toUtf8().constData());
        }
        return f;
    };
    lxw_row_t linha = 0;
    for (const auto& l : ls) {
        // After the first failure no more cells are written, but the workbook is still closed
        // below.
        if (!falha.isEmpty())
            break;
        for (size_t col = 0; col < l.size() && falha.isEmpty(); ++col) {
            const ItemPreparado* it = l[col];
            // Empty texts and gap cells leave the cell blank.
            if (!it || it->texto.isEmpty())
                continue;
            const auto c = static_cast<lxw_col_t>(col);
            const EstiloItem& e = m_relatorio.estilos[it->estilo];
            // The cell's type is its field's: numbers and dates typed, every other text as shown.
            // Excel keeps 15 significant digits: a longer whole number (an 18-digit box
            // code) is written as the text it shows, whole.
            const bool inteiroLongo = (it->valor.typeId() == QMetaType::LongLong || it->valor.typeId() == QMetaType::ULongLong) &&
                                      std::abs(it->valor.toLongLong()) >= 1000000000000000LL;
            if (FormatoRelatorio::ehNumero(it->valor) && !inteiroLongo) {
                verificar(worksheet_write_number(ws, linha, c, it->valor.toDouble(), formato(e.fonte.negrito, e.formato)), "número");
            } else if (FormatoRelatorio::ehData(it->valor)) {
                // A plain date becomes midnight, so mascaraData picks the date-only mask for it
                // when the style has no mask.
                const QDateTime dt = it->valor.typeId() == QMetaType::QDate ? QDateTime(it->valor.toDate(), QTime(0, 0)) : it->valor.toDateTime();
                lxw_datetime d{dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(), dt.time().minute(),
                               dt.time().second() + dt.time().msec() / 1000.0};
                verificar(worksheet_write_datetime(ws, linha, c, &d, formato(e.fonte.negrito, mascaraData(e.formato, dt))), "data");
            } else {
                // Texts are written as shown with their line breaks flattened, so a
                // numeric-looking text such as "001" stays text.
                verificar(worksheet_write_string(ws, linha, c, QString(it->texto).replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8().constData(),
                                                 formato(e.fonte.negrito, {})),
                          "texto");
            }
        }
        ++linha;
    }
    // The workbook is closed even after a failure so that it is freed. A close error is reported
    // only when nothing failed earlier.
    const lxw_error erro = workbook_close(wb);
    if (falha.isEmpty() && erro != LXW_NO_ERROR)
        falha = QString::fromLatin1(lxw_strerror(erro));
    if (falha.isEmpty()) {
        // The finished workbook takes the file's name only after everything before has succeeded.
        if (std::rename(QFile::encodeName(temporario).constData(), QFile::encodeName(arquivo).constData()) != 0)
            falha = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (!falha.isEmpty()) {
        // On any failure the partial file is deleted, and the error names the file together with
        // the first cause.
        QFile::remove(temporario);
        throw ErroRelatorio(QStringLiteral("Não foi possível gravar \"%1\": %2").arg(arquivo, falha));
    }
}

} // namespace relatorio
