// RowStack: see the header.
#include "game/online/row_stack.h"

#include "engine/object.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "engine/widgets.h"

namespace game {

// Stacks the live rows of a list container and supplies the two steps of a list refresh, clearing
// the container and adding template copies. Positions are recomputed from the current children on
// every pass, so added or removed rows need no bookkeeping.
void RowStack::Arrange() {
    float y = 0.0f;
    for (engine::Transform* child : transform().children()) {
        engine::GameObject& row = child->gameObject();
        if (!row.alive() || !row.activeSelf()) continue;
        auto* widget = row.GetComponent<engine::Widget>();
        if (widget == nullptr) continue;
        widget->rect.anchor = {0.5f, 0.0f};
        widget->rect.pivot = {0.5f, 0.0f};
        widget->rect.offset = {0.0f, y};
        // Heights of 40 and 60 with a spacing of 10 put the rows at 0 and 50, and a third at 120.
        y += widget->rect.size.y + spacing;
    }
}

void ClearListRows(const engine::Ref<engine::GameObject>& container) {
    engine::GameObject* parent = container.Get();
    if (parent == nullptr) return;
    const std::vector<engine::Transform*> rows = parent->transform().children();
    for (engine::Transform* row : rows)
        if (row->gameObject().alive()) parent->scene().Destroy(row->gameObject());
}

engine::GameObject* AddListRow(const engine::Ref<engine::GameObject>& original,
                               const engine::Ref<engine::GameObject>& container) {
    if (!original || !container) return nullptr;
    engine::GameObject& row = container->scene().Instantiate(*original, container.Get());
    row.transform().SetLocalScale({1.0f, 1.0f, 1.0f});
    return &row;
}

}  // namespace game
