#pragma once

#include <QString>

// Typed text on its way into a statement. A search window's filter shows in its statement
// (the SQL trace saves it), so texts go in as literals, never unquoted: inner quotes are
// doubled, and LIKE wildcards the user typed are escaped so they match themselves.
class TextoSql
{
public:
    // 'text' with every ' doubled.
    static QString Literal(const QString& texto);

    // A LIKE pattern: the text between the wildcards the window itself adds (antes and
    // depois are "%" or empty). Typed % _ and \ are escaped; then Escape() must follow
    // the comparison, which Comparacao() does.
    struct Padrao
    {
        QString literal; // quoted
        bool escapado = false;
    };
    static Padrao PadraoLike(const QString& texto, const QString& antes, const QString& depois);
    // " ESCAPE '\'" when the pattern needs it, else empty.
    static QString Escape(const Padrao& padrao);

    // True when the text is an optional sign and decimal digits that fit an int.
    static bool Inteiro(const QString& texto, int* valor = nullptr);
};
