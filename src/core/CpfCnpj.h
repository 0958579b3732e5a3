#pragma once

#include <QString>

// Brazilian tax numbers: CPF (people, 11 digits) and CNPJ (companies, 14 digits).
// The suite's other programs reach these through the executable's exported routines.
class CpfCnpj
{
public:
    // The digits "0" to "9" of the text, in order.
    static QString desFormataCGCCPF(const QString& texto);
    // In place: the zero-terminated text keeps only its digits; returns the same pointer.
    static char* des(char* texto);
    // 11 digits as ddd.ddd.ddd-dd, 14 as dd.ddd.ddd/dddd-dd, any other count as bare digits.
    static QString formataCGCCPF(const QString& texto);
    // True when the digits are a CPF (exactly 11) or a CNPJ (exactly 14) with correct check digits.
    static bool CgcCpfValido(const QString& texto);
};
