// ui_layer: see the header.
#include "client/ui_layer.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <filesystem>

#include "client/font_metrics.h"
#include "client/window.h"

namespace client {

namespace {

// Runs Dear ImGui's life cycle around the window. Load creates the context, font and both
// backends; each frame then goes through ProcessEvent, BeginFrame, the widgets' own drawing and
// EndFrame; Unload takes everything down in reverse.
constexpr const char* kFontPath = kInterfaceFontPath;
constexpr float kFontBakePixels = 48.0f;  // drawn scaled to each text's size
// Basic Latin and Latin-1, Latin Extended-A (ğ Ğ ı İ ş Ş), general punctuation, currency signs.
constexpr ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2010, 0x205E, 0x20A0, 0x20CF, 0};

}  // namespace

UiLayer::~UiLayer() {
    Unload();
}

bool UiLayer::Load(Window& window, std::string& error) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing of ImGui's own is kept between launches
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    if (std::filesystem::exists(kFontPath))
        font_ = io.Fonts->AddFontFromFileTTF(kFontPath, kFontBakePixels, nullptr, kGlyphRanges);
    // Reached when the file is missing or fails to load: ImGui's built-in font is used at 16
    // pixels, a third of the normal bake size.
    if (font_ == nullptr) {
        ImFontConfig config;
        config.SizePixels = kFontBakePixels / 3.0f;
        font_ = io.Fonts->AddFontDefault(&config);
    }
    // loaded_ is still false here, so Unload would do nothing; each failure therefore undoes the
    // earlier steps itself.
    if (!ImGui_ImplSDL2_InitForOpenGL(window.handle(), window.glContext())) {
        error = "cannot start the interface for the window";
        ImGui::DestroyContext();
        return false;
    }
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        error = "cannot start the interface's OpenGL drawing";
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        return false;
    }
    loaded_ = true;
    return true;
}

void UiLayer::Unload() {
    // Makes a second call harmless, such as the destructor's after an explicit Unload.
    if (!loaded_) return;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    loaded_ = false;
    font_ = nullptr;
}

void UiLayer::ProcessEvent(const SDL_Event& event) {
    ImGui_ImplSDL2_ProcessEvent(&event);
}

void UiLayer::BeginFrame(const PointerState& pointer) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    // Set after the SDL backend's frame start, which may write the mouse state itself, and before
    // NewFrame, which reads it.
    io.MousePos = ImVec2(pointer.position.x, pointer.position.y);
    io.MouseDown[0] = pointer.down;
    ImGui::NewFrame();
    ImGui::PushFont(font_);
}

int UiLayer::EndFrame() {
    // Matches the PushFont in BeginFrame, so the two must be called in pairs.
    ImGui::PopFont();
    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();
    ImGui_ImplOpenGL3_RenderDrawData(data);
    int calls = 0;
    // Counts commands, not lists: lists holding 2, 1 and 4 commands give 7.
    for (int i = 0; i < data->CmdListsCount; ++i) calls += data->CmdLists[i]->CmdBuffer.Size;
    return calls;
}

}  // namespace client
