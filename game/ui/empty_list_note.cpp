// EmptyListNote: see the header.
#include "game/ui/empty_list_note.h"

#include "engine/transform.h"

namespace game {

// Looks for a living, active direct child, stopping at the first, and shows the note when there is
// none; an unset note means no work.
void EmptyListNote::LateUpdate() {
    engine::GameObject* text = note.Get();
    if (text == nullptr) return;
    bool empty = true;
    for (const engine::Transform* row : transform().children())
        if (row->gameObject().alive() && row->gameObject().activeSelf()) {
            empty = false;
            break;
        }
    if (text->activeSelf() != empty) text->SetActive(empty);
}

}  // namespace game
