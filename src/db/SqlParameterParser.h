#pragma once

#include <QString>
#include <QStringList>

namespace db {

// Turns SQL with named parameters (:NAME) into the positional form the server takes.
// Nothing inside string literals, quoted identifiers or comments counts as a parameter.
class SqlParameterParser
{
public:
    struct Result
    {
        QString sql;              // with each :NAME replaced by ?
        QStringList positions;    // parameter name of each ?, in order, upper-cased
        QStringList names;        // distinct names in order of first appearance, as written
    };

    static Result parse(const QString& sql);
};

} // namespace db
