// The two forms of a shared update.
#include "server/storage/shared_update.h"

#include <functional>
#include <stdexcept>
#include <utility>

namespace server {

namespace {

// The condition with every `{name}` replaced by what `value` gives for that column.
std::string Substituted(std::string_view condition, const std::vector<SharedUpdate::Column>& columns,
                        const std::function<std::string(std::size_t)>& value) {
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
        std::string_view name = condition.substr(open + 1, close - open - 1);
        std::size_t column = 0;
        while (column < columns.size() && columns[column].name != name) ++column;
        if (column == columns.size()) throw std::invalid_argument("no such column in a shared update");
        out += value(column);
        at = close + 1;
    }
    return out;
}

}  // namespace

SharedUpdate::SharedUpdate(std::string_view table, std::vector<Column> columns, std::size_t unset,
                           std::string_view condition)
    : table(table), columns(std::move(columns)) {
    const std::vector<Column>& c = this->columns;
    auto parameter = [](std::size_t column) { return "$" + std::to_string(column + 1); };
    auto given = [](std::size_t column) { return "v.c" + std::to_string(column); };
    std::string setOne, setMany;
    for (std::size_t k = unset; k < c.size(); ++k) {
        std::string_view comma = k == unset ? "" : ", ";
        setOne += std::string(comma) + std::string(c[k].name) + " = " + parameter(k);
        setMany += std::string(comma) + std::string(c[k].name) + " = " + given(k);
    }
    const std::string key(c.at(0).name);
    one = "UPDATE " + this->table + " SET " + setOne + " WHERE " + key + " = $1 AND " +
          Substituted(condition, c, parameter);
    // The writes' numbers and values come as one array for each column, unnested into rows.
    many = "UPDATE " + this->table + " SET " + setMany + " FROM unnest($1::bigint[]";
    for (std::size_t k = 0; k < c.size(); ++k)
        many += ", " + parameter(k + 1) + "::" + std::string(c[k].type) + "[]";
    many += ") AS v(i";
    for (std::size_t k = 0; k < c.size(); ++k) many += ", " + given(k).substr(2);
    many += ") WHERE " + this->table + "." + key + " = v.c0 AND " + Substituted(condition, c, given) +
            " RETURNING v.i";
}

Result<Ok> RunUsualThenBody(SqlTransaction& tx, SharedRow* usual, const TransactionBody& body) {
    if (usual) {
        usual->changed = false;  // a transaction run again starts over
        auto changed = tx.ExecCount(usual->update->One(), usual->values);
        if (!changed) return changed.GetError();
        if (*changed > 0) {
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
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto& [number, values] = rows[r];
        for (std::size_t k = 0; k <= columns.size(); ++k) {
            std::string& array = std::get<std::string>(arrays[k]);
            if (r > 0) array += ',';
            array += '"';
            for (char ch : k == 0 ? SqlValueText(number) : SqlValueText(values->at(k - 1))) {
                if (ch == '"' || ch == '\\') array += '\\';
                array += ch;
            }
            array += '"';
        }
    }
    for (SqlValue& array : arrays) std::get<std::string>(array) += '}';
    return arrays;
}

}  // namespace server
