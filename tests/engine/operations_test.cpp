// Operations by name: calls with text arguments, refused calls, operations inherited from a base type.
#include "engine/operations.h"

#include <gtest/gtest.h>

#include "engine/scene.h"

namespace {

using engine::CallResult;
using engine::OperationRegistry;

// A component whose signatures cover the conversions under test: int, float, bool and string
// arguments, a string taken by reference and by value, const and non-const methods, and void as
// well as value results.
class Shop : public engine::ComponentOf<Shop> {
public:
    static constexpr std::string_view kTypeName = "Shop";
    // The order of these calls matters: the listing test below expects operations back in the
    // order they were added.
    static void RegisterOperations(engine::OperationBinder<Shop>& ops) {
        ops.Add("Buy", &Shop::Buy);
        ops.Add("SetName", &Shop::SetName);
        ops.Add("Price", &Shop::Price);
        ops.Add("Discount", &Shop::Discount);
        ops.Add("IsOpen", &Shop::IsOpen);
        ops.Add("Greeting", &Shop::Greeting);
    }
    // With 2, 12.5 and true, coins fall by 2 * 12.5 = 25 to 75 and gifts rise by 2. Both fields
    // change on a successful call, so a refused call that still ran would show up in them.
    void Buy(int count, float price, bool gift) {
        coins -= static_cast<float>(count) * price;
        gifts += gift ? count : 0;
    }
    void SetName(const std::string& n) { name = n; }
    int Price(int count) const { return count * 3; }
    float Discount() { return 0.1f; }
    bool IsOpen() { return true; }
    std::string Greeting(std::string who) { return "Merhaba " + who; }

    float coins = 100.0f;
    int gifts = 0;
    std::string name;
};

// Registers nothing of its own: inherits Shop's operations.
class CornerShop : public engine::ComponentOf<CornerShop, Shop> {
public:
    static constexpr std::string_view kTypeName = "CornerShop";
};

// Adds one and hides one.
class BigShop : public engine::ComponentOf<BigShop, Shop> {
public:
    static constexpr std::string_view kTypeName = "BigShop";
    static void RegisterOperations(engine::OperationBinder<BigShop>& ops) {
        ops.Add("Expand", &BigShop::Expand);
        // Hiding goes by the registered name, not by C++ overriding: Shop::Discount is not virtual
        // and the method here is called BigDiscount. Under another name, both operations would be
        // listed for BigShop.
        ops.Add("Discount", &BigShop::BigDiscount);
    }
    void Expand() { ++floors; }
    float BigDiscount() { return 0.25f; }
    int floors = 1;
};

// Members are initialised in the order they are declared, so scene must come before object, and
// object before shop. Each test gets a fresh fixture and starts with 100 coins, but the registry
// is one instance shared by all of them.
struct OperationsTest : ::testing::Test {
    engine::Scene scene;
    engine::GameObject& object = scene.CreateGameObject("shop");
    Shop& shop = object.AddComponent<Shop>();
    OperationRegistry& registry = OperationRegistry::Instance();
};

TEST_F(OperationsTest, CallsWithTextArgumentsAndGivesResultsAsText) {
    struct Case {
        const char* op;
        std::vector<std::string> args;
        std::string value;
    };
    // A void operation reports "ok" as its value. The float 0.1f comes back with nine significant
    // digits, which is enough to read the same float again, hence 0.100000001 and not 0.1.
    const Case cases[] = {
        {"Buy", {"2", "12.5", "true"}, "ok"},
        {"SetName", {"Kardeşler"}, "ok"},
        {"Price", {"-4"}, "-12"},
        {"Discount", {}, "0.100000001"},
        {"IsOpen", {}, "true"},
        {"Greeting", {"Ali Veli"}, "Merhaba Ali Veli"},
    };
    for (const Case& c : cases) {
        CallResult r = registry.Call(shop, c.op, c.args);
        EXPECT_TRUE(r.ok) << c.op << ": " << r.error;
        EXPECT_EQ(r.value, c.value) << c.op;
    }
    EXPECT_FLOAT_EQ(shop.coins, 75.0f);
    EXPECT_EQ(shop.gifts, 2);
    EXPECT_EQ(shop.name, "Kardeşler");
}

TEST_F(OperationsTest, BadCallsGiveAnErrorAndChangeNothing) {
    struct Case {
        const char* op;
        std::vector<std::string> args;
        const char* errorPart;
    };
    // Apart from the unknown name, each row breaks one thing: the number of arguments, or the text
    // of a single one. Trailing characters, "nan" and a number beyond the int range are refused,
    // not trimmed or clamped. The "yes" row has two good arguments before the bad one, so all of
    // them must be converted before Buy runs.
    const Case cases[] = {
        {"Buy", {"2", "12.5"}, "takes 3 arguments, got 2"},
        {"Buy", {"2", "12.5", "true", "x"}, "takes 3 arguments, got 4"},
        {"Buy", {"two", "12.5", "true"}, "argument 1 must be int"},
        {"Buy", {"2", "12.5x", "true"}, "argument 2 must be float"},
        {"Buy", {"2", "12.5", "yes"}, "argument 3 must be bool"},
        {"Buy", {"2", "nan", "true"}, "argument 2 must be float"},
        {"Buy", {"99999999999", "1", "true"}, "argument 1 must be int"},
        {"Sell", {}, "unknown operation Shop.Sell"},
    };
    for (const Case& c : cases) {
        CallResult r = registry.Call(shop, c.op, c.args);
        EXPECT_FALSE(r.ok) << c.op;
        EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
    }
    // Checked once after all rows: a single Buy that got through would have moved the coins away
    // from 100.
    EXPECT_FLOAT_EQ(shop.coins, 100.0f);
    EXPECT_EQ(shop.gifts, 0);
}

TEST_F(OperationsTest, BaseTypeOperationsWorkOnDerivedTypes) {
    auto& corner = scene.CreateGameObject("corner").AddComponent<CornerShop>();
    auto& big = scene.CreateGameObject("big").AddComponent<BigShop>();
    EXPECT_TRUE(registry.Call(corner, "Buy", {"1", "10", "false"}).ok);
    EXPECT_FLOAT_EQ(corner.coins, 90.0f);
    // Shop's version would give 0.100000001, so 0.25 shows that the search starts at the object's
    // own type and goes on to the base only when the name is not found there.
    EXPECT_EQ(registry.Call(big, "Discount", {}).value, "0.25");  // its own version wins
    EXPECT_TRUE(registry.Call(big, "Expand", {}).ok);
    EXPECT_EQ(big.floors, 2);
    EXPECT_FALSE(registry.Call(shop, "Expand", {}).ok);  // not upwards

    EXPECT_TRUE(registry.Has("CornerShop", "Greeting"));
    EXPECT_FALSE(registry.Has("Shop", "Expand"));
    EXPECT_TRUE(registry.IsA("BigShop", "Shop"));
    EXPECT_FALSE(registry.IsA("Shop", "BigShop"));
    std::vector<std::string> names;
    for (const auto& info : registry.Operations("BigShop")) names.push_back(info.typeName + "." + info.name);
    // The type's own operations come first, then the inherited ones, each group in the order it
    // was added. Shop's Discount is left out because BigShop has one of that name, so there are 2
    // + 5 = 7 entries, not 8.
    EXPECT_EQ(names,
              (std::vector<std::string>{"BigShop.Expand", "BigShop.Discount", "Shop.Buy", "Shop.SetName",
                                        "Shop.Price", "Shop.IsOpen", "Shop.Greeting"}));
    const auto buy = registry.Operations("Shop")[0];
    EXPECT_EQ(buy.argumentTypes, (std::vector<std::string>{"int", "float", "bool"}));
    EXPECT_EQ(buy.returnType, "void");
    EXPECT_EQ(scene.FindComponentByTypeName("Shop"), &shop);
    EXPECT_EQ(scene.FindComponentByTypeName("BigShop"), &big);
}

}  // namespace
