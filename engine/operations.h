// operations: component operations callable by name with text arguments.
//
// One registry per process serves Invoke, the widgets' bindings (buttons, sliders, input fields)
// and the console's `call`. A component type registers its operations in a static
//   static void RegisterOperations(engine::OperationBinder<T>& ops);
// picked up the first time the type is added to an object. Operations of a base type are found
// on derived types. Argument types: float, int, bool, std::string (by value or const&);
// results: void ("ok"), float ("%.9g"), int, bool ("true"/"false"), std::string (as it is).
#pragma once

#include <charconv>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class Component;

struct CallResult {
    bool ok = false;
    std::string value;  // the result as text when ok
    std::string error;  // why the call did not happen when not ok
};

struct OperationInfo {
    std::string typeName;  // the type that declares it
    std::string name;
    std::vector<std::string> argumentTypes;  // "float", "int", "bool", "string"
    std::string returnType;                  // "void", "float", "int", "bool", "string"
};

namespace detail {

template <class A>
struct OperationArg;

template <>
struct OperationArg<float> {
    static constexpr std::string_view kName = "float";
    static bool Parse(const std::string& text, float& out);
    static std::string Format(float v);
};
template <>
struct OperationArg<int> {
    static constexpr std::string_view kName = "int";
    static bool Parse(const std::string& text, int& out);
    static std::string Format(int v) { return std::to_string(v); }
};
template <>
struct OperationArg<bool> {
    static constexpr std::string_view kName = "bool";
    static bool Parse(const std::string& text, bool& out);
    static std::string Format(bool v) { return v ? "true" : "false"; }
};
template <>
struct OperationArg<std::string> {
    static constexpr std::string_view kName = "string";
    static bool Parse(const std::string& text, std::string& out) {
        out = text;
        return true;
    }
    static std::string Format(const std::string& v) { return v; }
};

std::string ArgumentCountError(std::string_view op, std::size_t expected, std::size_t given);
std::string ArgumentError(std::string_view op, std::size_t position, std::string_view type,
                          const std::string& given);

}  // namespace detail

class OperationRegistry {
public:
    using Invoker = std::function<CallResult(Component&, const std::vector<std::string>&)>;

    static OperationRegistry& Instance();

    // Calls `op` on `target` (looked up for its type, then its base types). Wrong argument count
    // or an unreadable argument gives an error and calls nothing.
    CallResult Call(Component& target, std::string_view op, const std::vector<std::string>& args) const;
    // Whether the type (or a base type) has the operation.
    bool Has(std::string_view typeName, std::string_view op) const;
    // The operations of a type, its own first, then those of its base types.
    std::vector<OperationInfo> Operations(std::string_view typeName) const;
    // Whether `typeName` is `baseTypeName` or derives from it (among registered types).
    bool IsA(std::string_view typeName, std::string_view baseTypeName) const;
    bool Known(std::string_view typeName) const;

    // Registers T (and its registered base types) once.
    template <class T>
    void EnsureRegistered();

    // Low level, used by OperationBinder.
    void AddType(std::string_view typeName, std::string_view baseTypeName);
    void AddOperation(OperationInfo info, Invoker invoker);

private:
    struct Operation {
        OperationInfo info;
        Invoker invoker;
    };
    struct Type {
        std::string baseTypeName;
        std::map<std::string, Operation, std::less<>> operations;
        std::vector<std::string> order;
    };
    const Operation* FindOperation(std::string_view typeName, std::string_view op) const;

    std::map<std::string, Type, std::less<>> types_;
};

template <class T>
class OperationBinder {
public:
    explicit OperationBinder(OperationRegistry& registry) : registry_(registry) {}

    // `fn` is a member of T or of one of T's bases.
    template <class C, class R, class... Args>
    void Add(std::string_view name, R (C::*fn)(Args...)) {
        static_assert(std::is_base_of_v<C, T>, "the operation must belong to the type or a base");
        AddImpl<C, R, std::remove_cvref_t<Args>...>(
            name, [fn](C& c, std::remove_cvref_t<Args>&... a) { return (c.*fn)(a...); });
    }
    template <class C, class R, class... Args>
    void Add(std::string_view name, R (C::*fn)(Args...) const) {
        static_assert(std::is_base_of_v<C, T>, "the operation must belong to the type or a base");
        AddImpl<C, R, std::remove_cvref_t<Args>...>(
            name, [fn](C& c, std::remove_cvref_t<Args>&... a) { return (c.*fn)(a...); });
    }

private:
    template <class C, class R, class... Args, class F>
    void AddImpl(std::string_view name, F call) {
        OperationInfo info{std::string(T::kTypeName),
                           std::string(name),
                           {std::string(detail::OperationArg<Args>::kName)...},
                           ReturnName<R>()};
        std::string op(name);
        registry_.AddOperation(
            std::move(info), [call, op](Component& target, const std::vector<std::string>& args) {
                CallResult result;
                auto* self = dynamic_cast<T*>(&target);
                if (self == nullptr) {
                    result.error = "not a " + std::string(T::kTypeName);
                    return result;
                }
                if (args.size() != sizeof...(Args)) {
                    result.error = detail::ArgumentCountError(op, sizeof...(Args), args.size());
                    return result;
                }
                return Apply<R, Args...>(call, static_cast<C&>(*self), args, op,
                                         std::index_sequence_for<Args...>{});
            });
    }

    template <class R, class... Args, class F, std::size_t... I>
    static CallResult Apply(F& call, auto& self, const std::vector<std::string>& args, const std::string& op,
                            std::index_sequence<I...>) {
        CallResult result;
        std::tuple<Args...> values;
        bool parsed = true;
        ((parsed = parsed && ParseOne<Args>(args[I], std::get<I>(values), I, op, result)), ...);
        if (!parsed) return result;
        if constexpr (std::is_void_v<R>) {
            call(self, std::get<I>(values)...);
            result.value = "ok";
        } else {
            result.value =
                detail::OperationArg<std::remove_cvref_t<R>>::Format(call(self, std::get<I>(values)...));
        }
        result.ok = true;
        return result;
    }

    template <class A>
    static bool ParseOne(const std::string& text, A& out, std::size_t position, const std::string& op,
                         CallResult& result) {
        if (detail::OperationArg<A>::Parse(text, out)) return true;
        result.error = detail::ArgumentError(op, position + 1, detail::OperationArg<A>::kName, text);
        return false;
    }

    template <class R>
    static std::string ReturnName() {
        if constexpr (std::is_void_v<R>)
            return "void";
        else
            return std::string(detail::OperationArg<std::remove_cvref_t<R>>::kName);
    }

    OperationRegistry& registry_;
};

template <class T>
void OperationRegistry::EnsureRegistered() {
    static const bool registered = [this] {
        using Base = typename T::BaseComponent;
        std::string_view baseName;
        if constexpr (requires {
                          Base::kTypeName;
                          typename Base::BaseComponent;
                      }) {
            EnsureRegistered<Base>();
            baseName = Base::kTypeName;
        }
        AddType(T::kTypeName, baseName);
        if constexpr (requires(OperationBinder<T> & ops) { T::RegisterOperations(ops); }) {
            OperationBinder<T> ops(*this);
            T::RegisterOperations(ops);
        }
        return true;
    }();
    (void)registered;
}

}  // namespace engine
