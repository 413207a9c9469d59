// RowStack: see the header.
#include "game/online/row_stack.h"

#include "engine/object.h"
#include "engine/transform.h"
#include "engine/widgets.h"

namespace game {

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
        y += widget->rect.size.y + spacing;
    }
}

}  // namespace game
