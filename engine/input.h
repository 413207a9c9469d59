// input: pointer, key and text input of the scene, fed by the client or the console.
//
// Feeding calls (PointerDown, KeyDown, TypeText, ...) only queue events; BeginFrame applies
// them at the frame's input stage, so every reading is stable for the whole frame:
// Down/Up flags hold for exactly the frame their event was applied in. A tap is a press
// and a release over the same object (picked by a ray from the main camera); it calls
// OnTap on that object's components.
//
// Pointer positions are screen pixels, origin at the top left, y growing downwards (as
// windows and touch screens report them). The axes "Mouse X" and "Mouse Y" are the pointer
// movement of this frame in pixels × kAxisPerPixel, "Mouse Y" positive upwards.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/ref.h"

namespace engine {

class Scene;
class GameObject;

enum class KeyCode {
    None,
    Escape,
    Return,
    Backspace,
    Tab,
    Space,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    Count,  // number of key codes, not a key
};

// "Escape", "Return", ... ; KeyCode::None for an unknown name (case-insensitive).
KeyCode KeyCodeFromName(std::string_view name);
std::string_view KeyName(KeyCode key);

class Input {
public:
    static constexpr float kAxisPerPixel = 0.1f;

    // ---- feeding (queued until the next BeginFrame)
    void PointerDown(float x, float y);
    void PointerMove(float x, float y);
    void PointerUp(float x, float y);
    void KeyDown(KeyCode key);
    void KeyUp(KeyCode key);
    void TypeText(std::string text);

    // The frame's input stage: applies queued events, computes axes and flags, dispatches taps.
    void BeginFrame(Scene& scene);

    // ---- reading (button 0 is the primary pointer; other buttons are never pressed)
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    Vec2 mousePosition() const { return position_; }
    // "Mouse X", "Mouse Y"; 0 for any other name.
    float GetAxis(std::string_view axisName) const;
    bool GetKey(KeyCode key) const;
    bool GetKeyDown(KeyCode key) const;
    bool GetKeyUp(KeyCode key) const;
    // Text typed this frame.
    const std::string& inputString() const { return typed_; }

private:
    enum class EventKind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, Text };
    struct Event {
        EventKind kind;
        Vec2 position{0.0f};
        KeyCode key = KeyCode::None;
        std::string text;
    };
    struct KeyState {
        bool held = false, down = false, up = false;
    };

    static std::size_t Index(KeyCode key);
    void Apply(Scene& scene, const Event& event);
    GameObject* Pick(Scene& scene, Vec2 pixel) const;

    std::vector<Event> queue_;
    std::vector<Event> applying_;
    Vec2 position_{0.0f};
    Vec2 delta_{0.0f};
    bool held_ = false, down_ = false, up_ = false;
    std::array<KeyState, static_cast<std::size_t>(KeyCode::Count)> keys_{};
    std::string typed_;
    Ref<GameObject> pressed_;  // object under the pointer when it went down
};

}  // namespace engine
