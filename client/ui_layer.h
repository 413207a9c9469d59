// ui_layer: Dear ImGui over the window: context, the DejaVu font with the Latin ranges the
// game's Turkish texts need, the SDL2 and OpenGL3 backends, and one frame's begin and end.
#pragma once

#include <string>

#include "engine/math.h"

union SDL_Event;
struct ImFont;

namespace client {

class Window;

// The pointer as the client tracked it (window pixels), fed to ImGui each frame: under Xvfb
// SDL's own mouse state is not trusted without window focus.
struct PointerState {
    engine::Vec2 position{-1.0f, -1.0f};
    bool down = false;
};

class UiLayer {
public:
    UiLayer() = default;
    UiLayer(const UiLayer&) = delete;
    UiLayer& operator=(const UiLayer&) = delete;
    ~UiLayer();

    bool Load(Window& window, std::string& error);
    void Unload();

    void ProcessEvent(const SDL_Event& event);
    void BeginFrame(const PointerState& pointer);
    // Renders what the frame drew; returns its draw calls.
    int EndFrame();
    ImFont& font() const { return *font_; }

private:
    bool loaded_ = false;
    ImFont* font_ = nullptr;
};

}  // namespace client
