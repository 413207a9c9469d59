// Rows of a list container stacked from the top, skipping removed and hidden rows.
#include "game/online/row_stack.h"

#include <gtest/gtest.h>

#include "engine/scene.h"
#include "engine/widgets.h"

namespace game {
namespace {

TEST(RowStackTest, StacksLiveActiveRowsByTheirHeights) {
    engine::Scene scene;
    auto& list = scene.CreateGameObject("List");
    auto& stack = list.AddComponent<RowStack>();
    stack.spacing = 10.0f;
    const float heights[] = {100.0f, 50.0f, 70.0f, 30.0f};
    std::vector<engine::Image*> rows;
    for (float h : heights) {
        auto& image = scene.CreateGameObject("Row", &list).AddComponent<engine::Image>();
        image.rect.size = {500.0f, h};
        rows.push_back(&image);
    }
    scene.BeginPlay();
    rows[1]->gameObject().SetActive(false);
    scene.Destroy(rows[2]->gameObject());
    stack.Arrange();
    EXPECT_EQ(rows[0]->rect.offset.y, 0.0f);
    EXPECT_EQ(rows[3]->rect.offset.y, 110.0f);
    EXPECT_EQ(rows[3]->rect.anchor.y, 0.0f);
}

}  // namespace
}  // namespace game
