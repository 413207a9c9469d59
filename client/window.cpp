// window: see the header.
#include "client/window.h"

#include <SDL.h>

namespace client {

// Creates an SDL window and its OpenGL context, presents the frames drawn there and frees both.
// Open has to succeed before anything can be drawn. Swap and ToggleFullScreen do nothing while
// there is no window. The destructor runs Close, so what an Open that failed halfway had created
// is still released.
Window::~Window() {
    Close();
}

bool Window::Open(const std::string& title, WindowSize size, bool vsync, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return false;
    }
    // SDL reads these attributes while creating the window and context, so they must be set before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                               size.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr) {
        error = std::string("cannot create an OpenGL 3.3 context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    // The swap interval applies to the current context, so this follows SDL_GL_MakeCurrent.
    SDL_GL_SetSwapInterval(vsync ? 1 : 0);
    return true;
}

void Window::Close() {
    // The context goes before its window; clearing both pointers makes a second Close harmless.
    if (context_ != nullptr) SDL_GL_DeleteContext(context_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
}

void Window::ToggleFullScreen() {
    if (window_ == nullptr) return;
    fullScreen_ = !fullScreen_;
    SDL_SetWindowFullscreen(window_, fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::Swap() {
    if (window_ != nullptr) SDL_GL_SwapWindow(window_);
}

WindowSize Window::drawableSize() const {
    // Zeros replace the struct's 540x960 defaults, so a missing window reads as 0x0.
    WindowSize size{0, 0};
    if (window_ != nullptr) SDL_GL_GetDrawableSize(window_, &size.width, &size.height);
    return size;
}

}  // namespace client
