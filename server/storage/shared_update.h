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
    // after `unset` leading ones (the key and the values only the conditions read) to its
    // value, when `condition` holds.  In a condition a column's name stands for its stored
    // value and `{name}` for the value given.
    SharedUpdate(std::string_view table, std::vector<Column> columns, std::size_t unset,
                 std::string_view condition);

    // With each row this update changes, also updates the row of the same key in `table`,
    // setting the given columns named in `set` when `condition` holds; whether that changes
    // anything decides nothing.  In one statement with this one where the updates are shared.
    SharedUpdate& Also(std::string_view table, const std::vector<std::string_view>& set,
                       std::string_view condition);

    // The statements for one write: its update (0), then each of its companions, each with
    // the parameters OneValues picks from the write's values.
    std::size_t Statements() const { return parts.size(); }
    const std::string& One(std::size_t statement) const { return parts.at(statement).one; }
    SqlParams OneValues(std::size_t statement, const SqlParams& values) const;

    // The statement for many writes, whose parameters ManyParams makes from each write's
    // number and values; it returns the numbers of the writes whose rows it changed.
    const std::string& Many() const { return many; }
    SqlParams ManyParams(const std::vector<std::pair<std::int64_t, const SqlParams*>>& rows) const;

private:
    // The update of one table: the update itself first, then its companions.
    struct Part {
        std::string table;
        std::vector<std::size_t> set;   // the columns it sets
        std::vector<std::size_t> used;  // the key, then every column it reads, in its parameters' order
        std::string condition;
        std::string one;  // its statement for one write
    };

    // The index of the column `name`; throws when there is none.
    std::size_t ColumnOf(std::string_view name) const;
    void AddPart(std::string_view table, const std::vector<std::size_t>& set, std::string_view condition);
    void MakeMany();

    std::vector<Column> columns;
    std::vector<Part> parts;
    std::string many;
};

// One write's use of a shared update: its values, and whether its update changed its row in
// the transaction that committed (false when the write's body did the work instead).
struct SharedRow {
    const SharedUpdate* update = nullptr;
    SqlParams values;
    bool changed = false;
};

// Runs a write with its usual update in `tx`: the update (with its companions when it changed
// its row), and body only when it changed nothing (usual may be null: body alone).
Result<Ok> RunUsualThenBody(SqlTransaction& tx, SharedRow* usual, const TransactionBody& body);

}  // namespace server
