// window: the game's SDL2 window with an OpenGL 3.3 core context. Portrait 540x960 unless a
// size is asked for, resizable; F11 (handled by the caller through ToggleFullScreen) switches
// to desktop full screen and back.
#pragma once

#include <string>

struct SDL_Window;

namespace client {

struct WindowSize {
    int width = 540;
    int height = 960;
};

class Window {
public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    // Starts SDL's video, opens the window and makes its context current. False with `error`.
    // With `vsync` off frames run as fast as they can (for measuring).
    bool Open(const std::string& title, WindowSize size, bool vsync, std::string& error);
    void Close();

    void ToggleFullScreen();
    void Swap();
    // Drawable size in pixels.
    WindowSize drawableSize() const;
    SDL_Window* handle() const { return window_; }
    void* glContext() const { return context_; }

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool fullScreen_ = false;
};

}  // namespace client
