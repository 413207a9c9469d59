// RowStack: lays out the rows of a list container from the top down, one under the other, so
// rows copied from one template do not sit on top of each other. Goes on the container.
#pragma once

#include <string_view>

#include "engine/component.h"
#include "engine/operations.h"

namespace game {

class RowStack : public engine::ComponentOf<RowStack> {
public:
    static constexpr std::string_view kTypeName = "RowStack";

    float spacing = 10.0f;  // pixels between rows

    // Places the live, active children by the height of their layout rectangles.
    void Arrange();

    void LateUpdate() override { Arrange(); }

    static void RegisterOperations(engine::OperationBinder<RowStack>& ops) { ops.Add("Arrange", &RowStack::Arrange); }
};

}  // namespace game
