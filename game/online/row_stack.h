// RowStack: lays out the rows of a list container from the top down, one under the other, so
// rows copied from one template do not sit on top of each other. Goes on the container. Also the
// two steps every list refresh takes: remove the old rows, add a row copied from a template.
#pragma once

#include <string_view>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/operations.h"
#include "engine/ref.h"

namespace game {

class RowStack : public engine::ComponentOf<RowStack> {
public:
    static constexpr std::string_view kTypeName = "RowStack";

    float spacing = 10.0f;  // pixels between rows

    // Places the live, active children by the height of their layout rectangles.
    void Arrange();

    void LateUpdate() override { Arrange(); }

    static void RegisterOperations(engine::OperationBinder<RowStack>& ops) {
        ops.Add("Arrange", &RowStack::Arrange);
    }
};

// Removes every row under the container (nothing without one).
void ClearListRows(const engine::Ref<engine::GameObject>& container);

// A copy of `original` placed under the container, after the rows already there, at unit scale;
// nullptr when either is missing.
engine::GameObject* AddListRow(const engine::Ref<engine::GameObject>& original,
                               const engine::Ref<engine::GameObject>& container);

}  // namespace game
