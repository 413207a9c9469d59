// The forms of a shared update.
#include "server/storage/shared_update.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>

namespace server {

namespace {

// A condition with every `{name}` replaced by what `value` gives for that column.
std::string Substituted(std::string_view condition,
                        const std::function<std::size_t(std::string_view)>& column,
                        const std::function<std::string(std::size_t)>& value) {
    // Text outside braces is copied as it stands, so a bare column name still means the stored
    // value. With `{score}` at column 2 and a `value` that gives "$2", "score < {score}" becomes
    // "score < $2".
    std::string out;
    for (std::size_t at = 0; at < condition.size();) {
        std::size_t open = condition.find('{', at);
        if (open == std::string_view::npos) {
            out += condition.substr(at);
            break;
        }
        std::size_t close = condition.find('}', open);
        if (close == std::string_view::npos) throw std::invalid_argument("unclosed {} in a shared update");
        out += condition.substr(at, open - at);
        out += value(column(condition.substr(open + 1, close - open - 1)));
        at = close + 1;
    }
    return out;
}

// Takes a position counted from 0, while PostgreSQL counts parameters from 1: index 0 gives "$1".
std::string Parameter(std::size_t index) {
    return "$" + std::to_string(index + 1);
}

// The given value of column `column` in the shared statement's rows named `rows`.
std::string Given(std::string_view rows, std::size_t column) {
    return std::string(rows) + ".c" + std::to_string(column);
}

}  // namespace

SharedUpdate::SharedUpdate(std::string_view table, std::vector<Column> columns, std::size_t unset,
                           std::string_view condition)
    : columns(std::move(columns)) {
    std::vector<std::size_t> set;
    // With five columns and `unset` 2, columns 2, 3 and 4 are set. The member is named through
    // `this` because the constructor's argument of the same name has been moved from.
    for (std::size_t k = unset; k < this->columns.size(); ++k) set.push_back(k);
    AddPart(table, set, condition);
}

std::size_t SharedUpdate::ColumnOf(std::string_view name) const {
    for (std::size_t k = 0; k < columns.size(); ++k) {
        if (columns[k].name == name) return k;
    }
    // Names are looked up only while the statements are built, so a misspelt one fails there and
    // not when a write runs.
    throw std::invalid_argument("no such column in a shared update");
}

// `set` and `condition` can name only the columns given to the constructor. Each call adds a part
// and rebuilds the shared statement, so make all calls before keeping a reference from One or
// Many.
SharedUpdate& SharedUpdate::Also(std::string_view table, const std::vector<std::string_view>& set,
                                 std::string_view condition) {
    std::vector<std::size_t> columnsSet;
    for (std::string_view name : set) columnsSet.push_back(ColumnOf(name));
    AddPart(table, columnsSet, condition);
    return *this;
}

// A statement for one write takes only the values it reads: PostgreSQL refuses a parameter
// it cannot give a type.
void SharedUpdate::AddPart(std::string_view table, const std::vector<std::size_t>& set,
                           std::string_view condition) {
    // `used` starts with the key, which the "= $1" in the statement below relies on.
    Part part{std::string(table), set, {0}, std::string(condition), {}};
    // Gives a column its parameter number at first use and the same number afterwards. Setting
    // columns 2 and 3 under a condition that reads `{column 1}` makes `used` 0, 2, 3, 1, so column
    // 1 becomes $4.
    auto use = [&part](std::size_t k) {
        auto found = std::find(part.used.begin(), part.used.end(), k);
        if (found == part.used.end()) found = part.used.insert(part.used.end(), k);
        return Parameter(static_cast<std::size_t>(found - part.used.begin()));
    };
    std::string assignments;
    for (std::size_t k : set)
        assignments +=
            std::string(assignments.empty() ? "" : ", ") + std::string(columns[k].name) + " = " + use(k);
    // The condition follows "AND" directly, so it must not be empty.
    part.one = "UPDATE " + part.table + " SET " + assignments + " WHERE " + std::string(columns.at(0).name) +
               " = $1 AND " +
               Substituted(
                   condition, [this](std::string_view name) { return ColumnOf(name); }, use);
    parts.push_back(std::move(part));
    MakeMany();
}

SqlParams SharedUpdate::OneValues(std::size_t statement, const SqlParams& values) const {
    SqlParams picked;
    // Follows the order in which AddPart numbered the parameters; `values` must hold a value for
    // every column, in column order.
    for (std::size_t k : parts.at(statement).used) picked.push_back(values.at(k));
    return picked;
}

// The writes' numbers and values come as one array for each column, unnested into rows; the
// companions update from the rows the update changed, in the same statement.
void SharedUpdate::MakeMany() {
    auto column = [this](std::string_view name) { return ColumnOf(name); };
    // Companion tables are matched by this same name, so their key column must be called the same.
    const std::string key(columns.at(0).name);
    auto assignments = [&](const Part& part, std::string_view rows) {
        std::string text;
        for (std::size_t k : part.set)
            text +=
                std::string(text.empty() ? "" : ", ") + std::string(columns[k].name) + " = " + Given(rows, k);
        return text;
    };
    std::string rows = "unnest($1::bigint[]";
    // $1 holds the writes' numbers, so column k takes parameter k + 2. A bigint key and a text
    // column give unnest($1::bigint[], $2::bigint[], $3::text[]) AS v(i, c0, c1).
    for (std::size_t k = 0; k < columns.size(); ++k)
        rows += ", " + Parameter(k + 1) + "::" + std::string(columns[k].type) + "[]";
    rows += ") AS v(i";
    for (std::size_t k = 0; k < columns.size(); ++k) rows += ", c" + std::to_string(k);
    rows += ")";
    const Part& first = parts.front();
    // PostgreSQL updates a row at most once in a statement: if two writes bring the same key, only
    // one is applied and has its number returned.
    std::string update = "UPDATE " + first.table + " SET " + assignments(first, "v") + " FROM " + rows +
                         " WHERE " + first.table + "." + key + " = v.c0 AND " +
                         Substituted(first.condition, column, [](std::size_t k) { return Given("v", k); });
    if (parts.size() == 1) {
        many = update + " RETURNING v.i";
        return;
    }
    // Returning all of v hands the given values on to the companions, which thus run only for
    // changed rows. The parts of one statement see the same snapshot, so a companion's condition
    // cannot see what another part changed, though it could when the statements run one by one.
    many = "WITH changed AS (" + update + " RETURNING v.*)";
    for (std::size_t p = 1; p < parts.size(); ++p) {
        const Part& part = parts[p];
        many += ", also" + std::to_string(p) + " AS (UPDATE " + part.table + " SET " +
                assignments(part, "changed") + " FROM changed WHERE " + part.table + "." + key +
                " = changed.c0 AND " +
                Substituted(part.condition, column, [](std::size_t k) { return Given("changed", k); }) + ")";
    }
    many += " SELECT i FROM changed";
}

Result<Ok> RunUsualThenBody(SqlTransaction& tx, SharedRow* usual, const TransactionBody& body) {
    if (usual) {
        usual->changed = false;  // a transaction run again starts over
        const SharedUpdate& update = *usual->update;
        auto changed = tx.ExecCount(update.One(0), update.OneValues(0, usual->values));
        if (!changed) return changed.GetError();
        // No row changed means that the key is missing or the condition did not hold; the body
        // then runs in the same transaction.
        if (*changed > 0) {
            for (std::size_t part = 1; part < update.Statements(); ++part) {
                auto also = tx.ExecCount(update.One(part), update.OneValues(part, usual->values));
                if (!also) return also.GetError();
            }
            // Set only after every companion has run, so a failure on the way leaves it false.
            usual->changed = true;
            return Ok{};
        }
    }
    return body(tx);
}

SqlParams SharedUpdate::ManyParams(const std::vector<std::pair<std::int64_t, const SqlParams*>>& rows) const {
    // An array literal: every element quoted, with its quotes and backslashes escaped, so
    // that no value can end its element or the array.
    SqlParams arrays(columns.size() + 1, std::string("{"));
    // Turns rows into columns: array 0 collects the numbers and array k the values of column k -
    // 1. Writes 0 and 1 with values (7, a"b) and (9, c) give {"0","1"}, {"7","9"} and
    // {"a\"b","c"}. All arrays get one element per write, which keeps unnest's rows aligned.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto& [number, values] = rows[r];
        for (std::size_t k = 0; k <= columns.size(); ++k) {
            std::string& array = std::get<std::string>(arrays[k]);
            if (r > 0) array += ',';
            // The quotes also keep an empty text as an element and the word NULL as plain text.
            array += '"';
            for (char ch : k == 0 ? SqlValueText(number) : SqlValueText(values->at(k - 1))) {
                if (ch == '"' || ch == '\\') array += '\\';
                array += ch;
            }
            array += '"';
        }
    }
    // With no rows, each array ends as {}, which is a valid empty array.
    for (SqlValue& array : arrays) std::get<std::string>(array) += '}';
    return arrays;
}

}  // namespace server
