#pragma once

#include "db/FieldDef.h"
#include "db/Value.h"

#include <QList>
#include <vector>

// The rows a provider hands out, with their field definitions, ready to load into a
// client dataset with setData.
struct PacoteDados
{
    QList<db::FieldDef> campos;
    std::vector<std::vector<db::Value>> linhas;
};
