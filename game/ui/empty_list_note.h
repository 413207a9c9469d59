// EmptyListNote: says so when a list has nothing to show ("No players yet"). Goes on the list's
// container; its note shows while no row under the container is shown, and hides as soon as one
// is.
#pragma once

#include <string_view>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace game {

class EmptyListNote : public engine::ComponentOf<EmptyListNote> {
public:
    static constexpr std::string_view kTypeName = "EmptyListNote";
    engine::Ref<engine::GameObject> note;  // a text beside the rows, not under the container

    void LateUpdate() override;
};

}  // namespace game
