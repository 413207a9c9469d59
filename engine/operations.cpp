// operations: the registry of operations by type, and argument parsing and formatting.
#include "engine/operations.h"

#include <cmath>
#include <cstdlib>

#include "engine/component.h"

namespace engine {

// ---- arguments

namespace detail {

// from_chars takes no leading plus sign, so one is skipped by hand. The whole text must be used
// up: "1.5x" and "1.5 " both fail. out may already be written when false comes back, so a caller
// has to go by the result, as ParseOne does.
bool OperationArg<float>::Parse(const std::string& text, float& out) {
    if (text.empty()) return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (*begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, out);
    // from_chars also reads "inf" and "nan"; isfinite keeps them away from the operations.
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

std::string OperationArg<float>::Format(float v) {
    char buffer[32];
    // Nine significant digits are enough for any finite float to be read back as the same value;
    // 0.1f comes out as "0.100000001".
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(v));
    return buffer;
}

bool OperationArg<int>::Parse(const std::string& text, int& out) {
    if (text.empty()) return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (*begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, out);
    // The end check refuses "1.5", where reading stops at the point. A number too large for int,
    // such as "3000000000", sets ec.
    return ec == std::errc() && ptr == end;
}

bool OperationArg<bool>::Parse(const std::string& text, bool& out) {
    if (text == "true" || text == "True" || text == "1") {
        out = true;
        return true;
    }
    if (text == "false" || text == "False" || text == "0") {
        out = false;
        return true;
    }
    return false;
}

std::string ArgumentCountError(std::string_view op, std::size_t expected, std::size_t given) {
    return std::string(op) + " takes " + std::to_string(expected) + " argument" + (expected == 1 ? "" : "s") +
           ", got " + std::to_string(given);
}

std::string ArgumentError(std::string_view op, std::size_t position, std::string_view type,
                          const std::string& given) {
    // position counts from 1: ParseOne adds one to the argument's index.
    return std::string(op) + ": argument " + std::to_string(position) + " must be " + std::string(type) +
           ", got \"" + given + "\"";
}

}  // namespace detail

// ---- registry

OperationRegistry& OperationRegistry::Instance() {
    static OperationRegistry* registry = new OperationRegistry;  // lives as long as the process
    return *registry;
}

void OperationRegistry::AddType(std::string_view typeName, std::string_view baseTypeName) {
    auto it = types_.find(typeName);
    if (it == types_.end()) it = types_.emplace(std::string(typeName), Type{}).first;
    // An entry that AddOperation made earlier keeps its operations and only gets its base name
    // here. An empty base name ends the walks up the chain.
    it->second.baseTypeName = std::string(baseTypeName);
}

void OperationRegistry::AddOperation(OperationInfo info, Invoker invoker) {
    auto it = types_.find(info.typeName);
    if (it == types_.end()) it = types_.emplace(info.typeName, Type{}).first;
    Type& type = it->second;
    // A name enters order only once, so adding an operation again replaces it but keeps its place
    // in the listing.
    if (type.operations.find(info.name) == type.operations.end()) type.order.push_back(info.name);
    // Copied first because info, name included, is moved from in the next statement.
    std::string name = info.name;
    type.operations[name] = Operation{std::move(info), std::move(invoker)};
}

const OperationRegistry::Operation* OperationRegistry::FindOperation(std::string_view typeName,
                                                                     std::string_view op) const {
    std::string_view current = typeName;
    // The limit of 64 steps ends the walk even if base names form a loop. The nearest declaration
    // wins, so a derived type's operation is found before its base's.
    for (int depth = 0; depth < 64 && !current.empty(); ++depth) {
        auto type = types_.find(current);
        if (type == types_.end()) return nullptr;
        auto found = type->second.operations.find(op);
        // Map nodes stay put, so this pointer outlives later insertions of other types and
        // operations.
        if (found != type->second.operations.end()) return &found->second;
        current = type->second.baseTypeName;
    }
    return nullptr;
}

CallResult OperationRegistry::Call(Component& target, std::string_view op,
                                   const std::vector<std::string>& args) const {
    const Operation* operation = FindOperation(target.TypeName(), op);
    if (operation == nullptr) {
        CallResult result;
        result.error = "unknown operation " + std::string(target.TypeName()) + "." + std::string(op);
        return result;
    }
    return operation->invoker(target, args);
}

bool OperationRegistry::Has(std::string_view typeName, std::string_view op) const {
    return FindOperation(typeName, op) != nullptr;
}

// Walks from the type up to its bases: if a type has A and B and its base has B and C, the list is
// A, B, C, with B the derived one.
std::vector<OperationInfo> OperationRegistry::Operations(std::string_view typeName) const {
    std::vector<OperationInfo> list;
    std::string_view current = typeName;
    for (int depth = 0; depth < 64 && !current.empty(); ++depth) {
        auto type = types_.find(current);
        if (type == types_.end()) break;
        for (const std::string& name : type->second.order) {
            bool hidden = false;  // an operation redeclared lower in the chain hides the base one
            for (const OperationInfo& seen : list) hidden = hidden || seen.name == name;
            // at finds every name, since AddOperation fills order and operations together.
            if (!hidden) list.push_back(type->second.operations.at(name).info);
        }
        current = type->second.baseTypeName;
    }
    return list;
}

bool OperationRegistry::IsA(std::string_view typeName, std::string_view baseTypeName) const {
    std::string_view current = typeName;
    for (int depth = 0; depth < 64 && !current.empty(); ++depth) {
        // Compared before the lookup, so a name matches itself, or a recorded base name, even
        // without an entry of its own.
        if (current == baseTypeName) return true;
        auto type = types_.find(current);
        if (type == types_.end()) return false;
        current = type->second.baseTypeName;
    }
    return false;
}

bool OperationRegistry::Known(std::string_view typeName) const {
    return types_.find(typeName) != types_.end();
}

}  // namespace engine
