#pragma once

#include "platform/BibliotecaDinamica.h"

#include <xlsxwriter.h>

// libxlsxwriter, opened the first time a report is exported to a spreadsheet: linked into
// the program, it and the libraries it brings (OpenSSL's crypto, minizip) would be loaded
// at every start. The export calls the usual functions, defined here and forwarded.
class BibliotecaXlsx
{
public:
    static const BibliotecaXlsx& instancia();
    bool carregada() const { return m_biblioteca.usavel(); }

    decltype(&::workbook_new) workbook_new = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::workbook_add_format) workbook_add_format = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    decltype(&::format_set_bold) format_set_bold = nullptr;
    decltype(&::format_set_num_format) format_set_num_format = nullptr;
    decltype(&::worksheet_write_datetime) worksheet_write_datetime = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::lxw_strerror) lxw_strerror = nullptr;

private:
    BibliotecaXlsx();
    platform::BibliotecaDinamica m_biblioteca;
};
