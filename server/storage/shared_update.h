// An update of one row by its key that the writes of one batch can share: each write gives
// the values of its own row, and a backend that pays a round trip per statement runs the
// updates of many writes as one statement.  A write's update either changes its row, and
// then the write is done, or changes nothing, and then the write goes on with its body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/storage/storage.h"

namespace server {

class SharedUpdate {
public:
    struct Column {
        std::string_view name;  // a column of the table
        std::string_view type;  // its SQL type, which a shared statement casts its value to
    };

    // Updates `table` where its first column equals the first value, setting every column
    // after `unset` leading ones (the key and the values only the condition reads) to its
    // value, when `condition` holds.  In the condition a column's name stands for its stored
    // value and `{name}` for the value given.
    SharedUpdate(std::string_view table, std::vector<Column> columns, std::size_t unset,
                 std::string_view condition);

    // The statement for one write: its parameters are the values in column order.
    const std::string& One() const { return one; }

    // The statement for many writes, whose parameters ManyParams makes from each write's
    // number and values; it returns the numbers of the writes whose rows it changed.
    const std::string& Many() const { return many; }
    SqlParams ManyParams(const std::vector<std::pair<std::int64_t, const SqlParams*>>& rows) const;

    std::size_t Width() const { return columns.size(); }

private:
    std::string table;
    std::vector<Column> columns;
    std::string one;
    std::string many;
};

// One write's use of a shared update: its values, and whether its update changed its row in
// the transaction that committed (false when the write's body did the work instead).
struct SharedRow {
    const SharedUpdate* update = nullptr;
    SqlParams values;
    bool changed = false;
};

// Runs a write with its usual update in `tx`: the update, and body only when it changed
// nothing (usual may be null: body alone).
Result<Ok> RunUsualThenBody(SqlTransaction& tx, SharedRow* usual, const TransactionBody& body);

}  // namespace server
