/*
 * Opens libxlsxwriter on the first call to instancia and resolves each function the export uses
 * into the singleton's pointers. The same C functions are then defined here with the library's own
 * names, so export code calls them as usual and each one forwards through its pointer.
 */
#include "BibliotecaXlsx.h"

BibliotecaXlsx::BibliotecaXlsx() : m_biblioteca("libxlsxwriter.so.4")
{
    m_biblioteca.resolver("workbook_new", workbook_new);
    m_biblioteca.resolver("workbook_add_worksheet", workbook_add_worksheet);
    m_biblioteca.resolver("workbook_add_format", workbook_add_format);
    m_biblioteca.resolver("workbook_close", workbook_close);
    m_biblioteca.resolver("format_set_bold", format_set_bold);
    m_biblioteca.resolver("format_set_num_format", format_set_num_format);
    m_biblioteca.resolver("worksheet_write_datetime", worksheet_write_datetime);
    m_biblioteca.resolver("worksheet_write_number", worksheet_write_number);
    m_biblioteca.resolver("worksheet_write_string", worksheet_write_string);
    m_biblioteca.resolver("lxw_strerror", lxw_strerror);
}

// The function-local static is built once, on the first call; C++ makes that initialization
// thread-safe, and every later call gets the same object.
const BibliotecaXlsx& BibliotecaXlsx::instancia()
{
    static const BibliotecaXlsx xlsx;
    return xlsx;
}

// The functions the export calls. Without the library no workbook opens: workbook_new
// answers null, which the export reports; nothing else is reached.
extern "C" {

// Of the forwarding functions, only this one and lxw_strerror check carregada. The others can only
// be reached with a workbook this one returned, and it returns null when the library is not
// loaded.
lxw_workbook* workbook_new(const char* arquivo)
{
    const BibliotecaXlsx& x = BibliotecaXlsx::instancia();
    return x.carregada() ? x.workbook_new(arquivo) : nullptr;
}

lxw_worksheet* workbook_add_worksheet(lxw_workbook* pasta, const char* nome)
{
    return BibliotecaXlsx::instancia().workbook_add_worksheet(pasta, nome);
}

lxw_format* workbook_add_format(lxw_workbook* pasta)
{
    return BibliotecaXlsx::instancia().workbook_add_format(pasta);
}

lxw_error workbook_close(lxw_workbook* pasta)
{
    return BibliotecaXlsx::instancia().workbook_close(pasta);
}

void format_set_bold(lxw_format* formato)
{
    BibliotecaXlsx::instancia().format_set_bold(formato);
}

void format_set_num_format(lxw_format* formato, const char* mascara)
{
    BibliotecaXlsx::instancia().format_set_num_format(formato, mascara);
}

lxw_error worksheet_write_datetime(lxw_worksheet* planilha, lxw_row_t linha, lxw_col_t coluna, lxw_datetime* data,
                                   lxw_format* formato)
{
    return BibliotecaXlsx::instancia().worksheet_write_datetime(planilha, linha, coluna, data, formato);
}

lxw_error worksheet_write_number(lxw_worksheet* planilha, lxw_row_t linha, lxw_col_t coluna, double numero,
                                 lxw_format* formato)
{
    return BibliotecaXlsx::instancia().worksheet_write_number(planilha, linha, coluna, numero, formato);
}

lxw_error worksheet_write_string(lxw_worksheet* planilha, lxw_row_t linha, lxw_col_t coluna, const char* texto,
                                 lxw_format* formato)
{
    return BibliotecaXlsx::instancia().worksheet_write_string(planilha, linha, coluna, texto, formato);
}

// When the library is not loaded, this returns a fixed text, so a report of a failed workbook
// still has a message. The const_cast exists only to fit the library's char* return type; callers
// must not write to the text.
char* lxw_strerror(lxw_error erro)
{
    const BibliotecaXlsx& x = BibliotecaXlsx::instancia();
    return x.carregada() ? x.lxw_strerror(erro) : const_cast<char*>("libxlsxwriter could not be loaded");
}

} // extern "C"
