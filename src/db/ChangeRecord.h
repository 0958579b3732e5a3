#pragma once

#include "Value.h"

#include <vector>

namespace db {

enum class ChangeKind { Inserted, Modified, Deleted };

// One pending change of a client dataset, as the change log hands it to the provider
// and to the audit log: prior values for modified and deleted rows, current values for
// inserted and modified ones.
struct ChangeRecord
{
    ChangeKind kind = ChangeKind::Inserted;
    std::vector<Value> oldValues;
    std::vector<Value> newValues;
    quint64 sequence = 0;

    bool fieldChanged(size_t index) const
    {
        return kind == ChangeKind::Modified && !(oldValues[index] == newValues[index]);
    }
};

} // namespace db
