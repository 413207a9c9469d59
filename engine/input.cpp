// input: the event queue, per-frame pointer and key state, axes and tap dispatch.
#include "engine/input.h"

#include <algorithm>
#include <cctype>

#include "engine/camera.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/scene.h"

namespace engine {
namespace {

// Queues pointer, key and text events and turns them into state that stays fixed for a frame.
// BeginFrame takes the queue, clears the previous frame's flags, text and movement, then applies
// the events in order; the getters read the result. Held states carry over between frames. A press
// remembers the object under the pointer, and a release over that same object taps it.
struct KeyNameEntry {
    KeyCode key;
    std::string_view name;
};

constexpr KeyNameEntry kKeyNames[] = {
    {KeyCode::Escape, "Escape"},         {KeyCode::Return, "Return"},
    {KeyCode::Backspace, "Backspace"},   {KeyCode::Tab, "Tab"},
    {KeyCode::Space, "Space"},           {KeyCode::LeftArrow, "LeftArrow"},
    {KeyCode::RightArrow, "RightArrow"}, {KeyCode::UpArrow, "UpArrow"},
    {KeyCode::DownArrow, "DownArrow"},
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values other than EOF, which a plain char
               // can hold, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

constexpr std::string_view kMouseX = "Mouse X";
constexpr std::string_view kMouseY = "Mouse Y";

}  // namespace

KeyCode KeyCodeFromName(std::string_view name) {
    for (const KeyNameEntry& entry : kKeyNames)
        if (EqualsIgnoringCase(entry.name, name)) return entry.key;
    return KeyCode::None;
}

std::string_view KeyName(KeyCode key) {
    for (const KeyNameEntry& entry : kKeyNames)
        if (entry.key == key) return entry.name;
    return "None";
}

// ---- feeding

void Input::PointerDown(float x, float y) {
    queue_.push_back({EventKind::PointerDown, {x, y}, KeyCode::None, {}});
}
void Input::PointerMove(float x, float y) {
    queue_.push_back({EventKind::PointerMove, {x, y}, KeyCode::None, {}});
}
void Input::PointerUp(float x, float y) {
    queue_.push_back({EventKind::PointerUp, {x, y}, KeyCode::None, {}});
}
void Input::KeyDown(KeyCode key) {
    queue_.push_back({EventKind::KeyDown, {}, key, {}});
}
void Input::KeyUp(KeyCode key) {
    queue_.push_back({EventKind::KeyUp, {}, key, {}});
}
void Input::TypeText(std::string text) {
    queue_.push_back({EventKind::Text, {}, KeyCode::None, std::move(text)});
}

// ---- the frame's input stage

void Input::BeginFrame(Scene& scene) {
    // A callback may feed events while the loop below runs; pushing into the vector being walked
    // could reallocate it under the loop. Swapping also lets the two vectors reuse their storage.
    applying_.swap(queue_);
    queue_.clear();
    down_ = up_ = false;
    // Only the one-frame flags are cleared; held stays until a KeyUp is applied.
    for (KeyState& k : keys_) k.down = k.up = false;
    typed_.clear();
    delta_ = Vec2(0.0f);
    // Events fed by tap callbacks land in queue_ and wait for the next frame.
    for (const Event& event : applying_) Apply(scene, event);
    applying_.clear();
}

void Input::Apply(Scene& scene, const Event& event) {
    switch (event.kind) {
        case EventKind::PointerMove:
            // Movements within a frame add up: from x 10, moves to 15 and then 12 give 5 - 3 = 2.
            delta_ += event.position - position_;
            position_ = event.position;
            break;
        case EventKind::PointerDown: {
            // A touch lands where it lands: the jump is not a drag.
            position_ = event.position;
            // If the release arrives in the same frame, the frame ends with down_ and up_ both
            // true and held_ false.
            held_ = down_ = true;
            GameObject* picked = Pick(scene, position_);
            pressed_ = Ref<GameObject>(picked);
            break;
        }
        case EventKind::PointerUp: {
            delta_ += event.position - position_;
            position_ = event.position;
            // A release with no press before it still moves the pointer, but sets no flag and taps
            // nothing.
            if (!held_) break;
            held_ = false;
            up_ = true;
            GameObject* pressed = pressed_.Get();
            pressed_.Reset();
            // A press over empty space leaves null here. Without the null test, a release over
            // empty space would match it and dereference null. Only the two ends are compared, so
            // dragging away and back still taps.
            if (pressed != nullptr && Pick(scene, position_) == pressed) scene.Tap(*pressed);
            break;
        }
        case EventKind::KeyDown: {
            KeyState& k = keys_[Index(event.key)];
            // A repeated KeyDown for a key already held does not raise down again.
            if (!k.held) k.held = k.down = true;
            break;
        }
        case EventKind::KeyUp: {
            KeyState& k = keys_[Index(event.key)];
            if (k.held) {
                k.held = false;
                k.up = true;
            }
            break;
        }
        case EventKind::Text:
            typed_ += event.text;
            break;
    }
}

GameObject* Input::Pick(Scene& scene, Vec2 pixel) const {
    Camera* camera = Camera::main(scene);
    if (camera == nullptr) return nullptr;
    // The far clip distance is passed as the ray's reach, tying picks to the range the camera
    // draws.
    std::optional<RaycastHit> hit = scene.physics().Raycast(camera->ScreenPointToRay(pixel), camera->farClip);
    return hit ? hit->gameObject : nullptr;
}

std::size_t Input::Index(KeyCode key) {
    auto i = static_cast<std::size_t>(key);
    // Codes outside the enum's range fall back to slot 0, the one of None, so keys_ is never
    // indexed past its end.
    return i < static_cast<std::size_t>(KeyCode::Count) ? i : 0;
}

// ---- reading

bool Input::GetMouseButton(int button) const {
    return button == 0 && held_;
}
bool Input::GetMouseButtonDown(int button) const {
    return button == 0 && down_;
}
bool Input::GetMouseButtonUp(int button) const {
    return button == 0 && up_;
}

float Input::GetAxis(std::string_view axisName) const {
    if (axisName == kMouseX) return delta_.x * kAxisPerPixel;
    // Pixels grow downwards, so the sign is flipped: moving 20 pixels up gives a delta of -20 and
    // an axis value of 2.
    if (axisName == kMouseY) return -delta_.y * kAxisPerPixel;
    return 0.0f;
}

bool Input::GetKey(KeyCode key) const {
    // KeyDown(None) does mark slot 0, so None is turned away here instead of being reported as
    // held.
    return key != KeyCode::None && keys_[Index(key)].held;
}
bool Input::GetKeyDown(KeyCode key) const {
    return key != KeyCode::None && keys_[Index(key)].down;
}
bool Input::GetKeyUp(KeyCode key) const {
    return key != KeyCode::None && keys_[Index(key)].up;
}

}  // namespace engine
