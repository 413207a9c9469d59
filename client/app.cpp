// app: see the header.
#include "client/app.h"

#include <SDL.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/console.h"
#include "app/launcher.h"
#include "client/garage_preview.h"
#include "client/key_mapping.h"
#include "client/mixer_audio.h"
#include "client/models.h"
#include "client/renderer.h"
#include "client/scene_walk.h"
#include "client/screenshot.h"
#include "client/ui_layer.h"
#include "client/view_mapping.h"
#include "client/widget_input.h"
#include "client/widget_layout.h"
#include "client/widget_painter.h"
#include "client/window.h"
#include "client/world_band.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/object.h"
#include "game/account/firebase_login.h"
#include "game/data/data_manager.h"

namespace client {

namespace {

// Opens the window, starts the game and drives it until the player, the game, the console, the
// screenshot or the hook ends the run. RunApp sets up SDL and logging around one App, whose Run
// shows loading screens, starts the session and then loops. Each pass handles events, plays the
// game's frame, runs at most one script command, draws, swaps and reports to the hook. Drawing
// leaves behind the widget and scroll lists that the next pass's events are tested against, so
// input acts on what was last laid out. Loading() holds back pointer presses, script lines and the
// hook alike.
constexpr const char* kTitle = "Zedroad";
constexpr float kMaxFrameSeconds = 0.25f;  // a stall (dragging the window) is not a leap in play
constexpr auto kQuitFlush = std::chrono::seconds(5);
constexpr float kTrimEverySeconds = 2.0f;
constexpr engine::Color kDefaultSky{0.45f, 0.65f, 0.85f, 1.0f};
constexpr engine::Color kDefaultSkyTop{0.25f, 0.45f, 0.8f, 1.0f};
constexpr const char* kSignInPanelPath = "Canvas/SignIn";
constexpr float kWheelStep = 120.0f;  // scene pixels a scroll region moves per wheel notch

// ---- the frame clock

class FrameClock {
public:
    // Counting starts at construction. Run makes the clock just before its loop, so the seconds
    // spent starting the game are not part of the first frame.
    FrameClock() : last_(SDL_GetPerformanceCounter()) {}
    float Tick() {
        // The ticks are subtracted as 64-bit integers and only the small difference becomes a
        // float; a float of the raw counter would lose the low digits a frame is measured in.
        const Uint64 now = SDL_GetPerformanceCounter();
        const float seconds =
            static_cast<float>(now - last_) / static_cast<float>(SDL_GetPerformanceFrequency());
        last_ = now;
        return seconds;
    }

private:
    Uint64 last_;
};

// ---- frame statistics, printed once a second with --stats

class Stats {
public:
    // Time spent in the game's own frame (logic), as opposed to drawing it.
    void CountGame(float seconds) { game_ += seconds; }
    // Times add up until the next print, but the calls, shapes and widgets are overwritten, so the
    // printed line shows those of the last frame only.
    void Count(float seconds, int sceneCalls, int uiCalls, std::size_t shapes, std::size_t widgets) {
        elapsed_ += seconds;
        ++frames_;
        sceneCalls_ = sceneCalls;
        uiCalls_ = uiCalls;
        shapes_ = shapes;
        widgets_ = widgets;
    }
    void PrintEachSecond() {
        // Past this test at least one frame has been counted, so the divisions by frames_ below
        // cannot meet zero. Example: 50 frames in 1.0 s print as 50.0 fps and 20.00 ms.
        if (elapsed_ < 1.0f) return;
        std::printf(
            "stats: fps %.1f, frame %.2f ms (game %.2f ms), scene draw calls %d, interface draw calls %d, "
            "shapes %zu, "
            "widgets %zu\n",
            static_cast<double>(frames_) / static_cast<double>(elapsed_),
            1000.0 * static_cast<double>(elapsed_) / frames_, 1000.0 * static_cast<double>(game_) / frames_,
            sceneCalls_, uiCalls_, shapes_, widgets_);
        std::fflush(stdout);
        elapsed_ = 0.0f;
        game_ = 0.0f;
        frames_ = 0;
    }

private:
    float elapsed_ = 0.0f;
    float game_ = 0.0f;
    int frames_ = 0;
    int sceneCalls_ = 0, uiCalls_ = 0;
    std::size_t shapes_ = 0, widgets_ = 0;
};

// ---- screens drawn with ImGui over the bars

void CentredWindow(const char* id, const Viewport& viewport, float widthShare) {
    const float width = static_cast<float>(viewport.width) * widthShare;
    // NOLINTBEGIN(bugprone-integer-division): the centre on a whole pixel.
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(viewport.x + viewport.width / 2),
                                   static_cast<float>(viewport.y + viewport.height / 2)),
                            ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // NOLINTEND(bugprone-integer-division)
    ImGui::SetNextWindowSize(ImVec2(width, 0.0f), ImGuiCond_Always);
    // The window is left open for the caller to fill; each caller must end it with ImGui::End. The
    // zero height set above lets ImGui fit the height to the contents.
    ImGui::Begin(id, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_AlwaysAutoResize);
}

void DrawLoadingScreen(const Viewport& viewport, const std::string& step) {
    // The background list is painted behind ImGui's windows, so this opaque fill hides the scene
    // while the text window stays on top of it.
    ImGui::GetBackgroundDrawList()->AddRectFilled(
        ImVec2(static_cast<float>(viewport.x), static_cast<float>(viewport.y)),
        ImVec2(static_cast<float>(viewport.x + viewport.width),
               static_cast<float>(viewport.y + viewport.height)),
        IM_COL32(16, 20, 28, 255));
    CentredWindow("##loading", viewport, 0.8f);
    ImGui::SetWindowFontScale(viewport.scale() * 1.2f);
    ImGui::TextUnformatted("ZEDROAD");
    ImGui::SetWindowFontScale(viewport.scale() * 0.7f);
    ImGui::TextWrapped("%s", step.c_str());
    ImGui::End();
}

// True when the player asked to close.
bool DrawErrorScreen(const Viewport& viewport, const std::string& error) {
    CentredWindow("##error", viewport, 0.9f);
    // The floor keeps the message readable in a tiny window: a viewport scale of 0.3 gives 0.5 *
    // 0.8 = 0.4 instead of 0.24.
    ImGui::SetWindowFontScale(std::max(viewport.scale(), 0.5f) * 0.8f);
    ImGui::TextColored(ImVec4(1.0f, 0.45f, 0.4f, 1.0f), "The game cannot start");
    ImGui::Separator();
    // The text goes in as an argument, not as the format, so a percent sign in an error or a path
    // prints as it is.
    ImGui::TextWrapped("%s", error.c_str());
    ImGui::Spacing();
    // The answer is kept until after End, because returning straight from here would leave the
    // ImGui window open.
    const bool close = ImGui::Button("Close");
    ImGui::End();
    return close;
}

// ---- the running game

class App {
public:
    App(const ClientOptions& options, FrameHook hook) : options_(options), hook_(std::move(hook)) {}
    int Run();

private:
    bool OpenWindow();
    void ShowStep(const std::string& step);
    int ShowError(const std::string& error);
    void HandleEvent(const SDL_Event& event);
    void HandlePointer(engine::Vec2 windowPixel, int phase);
    bool Loading() const;
    void RunScriptLine();
    void DrawFrame(float seconds);
    void UseInterfaceFontForLabels();
    void ReleaseFontPixels();
    bool FrameGaragePreview(engine::Scene& scene, engine::Camera& camera, FrameView& frame);
    bool ReportFrame(game::GameSession& session, float frameSeconds, Uint64 drawStart);
    void FillWorldView(engine::Scene& scene, engine::Camera& camera, float seconds, FrameView& frame);
    Viewport CurrentViewport() const { return FitViewport(windowSize_.width, windowSize_.height); }

    // Held by reference: the caller's options must outlive the App.
    const ClientOptions& options_;
    FrameHook hook_;
    FrameReport report_;
    Window window_;
    ModelLibrary models_;
    Renderer renderer_;
    UiLayer ui_;
    MixerAudio audio_;
    // Members are destroyed in reverse order, so the console and the widget input, both built on
    // this session, go before it, while the audio, the renderer and the window outlive it.
    app::Launch launch_;
    std::unique_ptr<app::Console> console_;
    std::unique_ptr<WidgetInput> widgetInput_;
    std::ifstream script_;
    SceneDrawList drawList_;
    SceneDrawList previewList_;  // the garage's showroom, turning
    std::vector<WidgetItem> widgets_;
    std::vector<ScrollRegion> scrollRegions_;
    ScrollState scroll_;
    PointerState pointer_;
    WindowSize windowSize_;
    Stats stats_;
    // Sum of the steps given to the game, not of real time; the screenshot's moment is measured
    // against it.
    float playSeconds_ = 0.0f;
    float trimSeconds_ = 0.0f;  // since the heap was last trimmed
    // Advances only on frames with a main camera. It feeds the frame's time and the turning of the
    // garage's showroom.
    float worldTime_ = 0.0f;
    // Kept because the interface hands out its count once, in DrawFrame, while ReportFrame needs
    // it later in the same pass.
    int lastUiCalls_ = 0;
    bool closeRequested_ = false;
    bool paused_ = false;
    int exitCode_ = 0;
};

bool App::OpenWindow() {
    std::string error;
    // The chain stops at the first failure, leaving its message in error. The order matters: the
    // renderer loads from the models, and the interface needs the open window.
    if (!window_.Open(kTitle, options_.size, options_.vsync, error) ||
        !models_.Load(DefaultModelFolder(), error) || !renderer_.Load(models_, error) ||
        !ui_.Load(window_, error)) {
        std::cerr << "zedroad: " << error << "\n";
        return false;
    }
    UseInterfaceFontForLabels();
    // SDL sends text events only while text input is on; it stays on for the whole run, and the
    // typed text is routed through HandleEvent.
    SDL_StartTextInput();
    windowSize_ = window_.drawableSize();
    return true;
}

// Draws one frame of the loading screen (the next step may take a while before the next frame).
void App::ShowStep(const std::string& step) {
    // Only ImGui gets these events: HandleEvent needs the session and the widget input, which do
    // not exist yet during these steps.
    SDL_Event event;
    while (SDL_PollEvent(&event)) ui_.ProcessEvent(event);
    windowSize_ = window_.drawableSize();
    renderer_.ClearWindow(windowSize_.width, windowSize_.height);
    ui_.BeginFrame(pointer_);
    DrawLoadingScreen(CurrentViewport(), step);
    ui_.EndFrame();
    window_.Swap();
}

// Runs a small loop of its own, since the main one needs a session. It ends on the Close button,
// on a quit event or, unattended, after the second frame, and gives Run the exit code 1.
int App::ShowError(const std::string& error) {
    std::cerr << "zedroad: " << error << "\n";
    // A scripted run (screenshot) has nobody to read the screen: show it once and leave.
    const bool unattended = !options_.screenshotPath.empty();
    bool close = false;
    for (int frame = 0; !close; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            ui_.ProcessEvent(event);
            if (event.type == SDL_QUIT) close = true;
            // The pointer is tracked by hand here so that the Close button can be pressed;
            // HandlePointer would ask for the session.
            if (event.type == SDL_MOUSEMOTION)
                pointer_.position = {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
            if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP)
                pointer_.down = event.type == SDL_MOUSEBUTTONDOWN;
        }
        windowSize_ = window_.drawableSize();
        renderer_.ClearWindow(windowSize_.width, windowSize_.height);
        ui_.BeginFrame(pointer_);
        if (DrawErrorScreen(CurrentViewport(), error)) close = true;
        ui_.EndFrame();
        // Frame 0 is only drawn and frame 1 is the one saved: ImGui sizes an auto-resizing window
        // from the contents of the frame before.
        if (unattended && frame >= 1) {
            std::string shotError;
            if (!SaveScreenshot(options_.screenshotPath, windowSize_.width, windowSize_.height, shotError))
                std::cerr << "zedroad: " << shotError << "\n";
            close = true;
        }
        window_.Swap();
        // Holds the loop to roughly 60 passes a second, even when swapping does not wait for the
        // display.
        SDL_Delay(16);
    }
    return 1;
}

// Needs a started session. A live record ends the loading at once; without one, it ends when the
// sign-in panel is ready for the player.
bool App::Loading() const {
    if (game::LiveRecord() != nullptr) return false;
    // The sign-in panel counts once its buttons can act: the sign-in has found its services.
    const game::FirebaseLogin* login = game::FirebaseLogin::instance;
    if (login == nullptr || login->auth == nullptr) return true;
    const engine::GameObject* panel = launch_.session->scene().Find(kSignInPanelPath);
    // A panel hidden by itself or through a parent counts as still loading, so with no live record
    // there is no moment when a half-ready scene takes presses.
    return panel == nullptr || !panel->activeInHierarchy();
}

// ---- input

// phase: 0 down, 1 move, 2 up.
void App::HandlePointer(engine::Vec2 windowPixel, int phase) {
    // The pointer's state is updated before the loading test, because ImGui is given it on every
    // frame, the loading screen included.
    pointer_.position = windowPixel;
    if (phase == 0) pointer_.down = true;
    if (phase == 2) pointer_.down = false;
    if (Loading()) return;
    const Viewport viewport = CurrentViewport();
    const engine::Vec2 p = WindowToScene(viewport, windowPixel);
    // Only presses are filtered. Moves and releases outside the picture still go through, so a
    // drag begun on a widget can end over the bars.
    if (phase == 0 && !viewport.Contains(windowPixel)) return;  // a press on the bars is nobody's
    if (phase == 0) widgetInput_->PointerDown(widgets_, p);
    if (phase == 1) widgetInput_->PointerMove(widgets_, p);
    if (phase == 2) widgetInput_->PointerUp(widgets_, p);
}

void App::HandleEvent(const SDL_Event& event) {
    ui_.ProcessEvent(event);
    engine::Scene& scene = launch_.session->scene();
    switch (event.type) {
        case SDL_QUIT:
            closeRequested_ = true;
            break;
        // Touch screens arrive here too: SDL turns a finger into the left button by default.
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Other buttons reach ImGui through the call above but never the game's widgets.
            if (event.button.button == SDL_BUTTON_LEFT)
                HandlePointer({static_cast<float>(event.button.x), static_cast<float>(event.button.y)},
                              event.type == SDL_MOUSEBUTTONDOWN ? 0 : 2);
            break;
        case SDL_MOUSEMOTION:
            HandlePointer({static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)}, 1);
            break;
        case SDL_MOUSEWHEEL:
            // The place comes from the last pointer event. SDL counts a notch away from the user
            // as +1, which becomes -120 scene pixels here; a notch towards the user becomes +120.
            scroll_.Scroll(scrollRegions_, WindowToScene(CurrentViewport(), pointer_.position),
                           -static_cast<float>(event.wheel.y) * kWheelStep);
            break;
        case SDL_KEYDOWN:
            // Repeats are ignored, or holding the key would flip the window back and forth. The
            // break keeps this press from the game.
            if (event.key.keysym.scancode == SDL_SCANCODE_F11 && event.key.repeat == 0) {
                window_.ToggleFullScreen();
                break;
            }
            // A held key counts as one press, except backspace, whose repeats go through so that
            // holding it keeps deleting.
            if (event.key.repeat == 0 || event.key.keysym.scancode == SDL_SCANCODE_BACKSPACE)
                widgetInput_->KeyDown(MapScancode(event.key.keysym.scancode));
            break;
        case SDL_KEYUP:
            widgetInput_->KeyUp(MapScancode(event.key.keysym.scancode));
            break;
        case SDL_TEXTINPUT:
            // Typed characters come as UTF-8 text with the keyboard layout applied, apart from the
            // key presses above, which carry physical positions.
            widgetInput_->TypeText(event.text.text);
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    scene.SetApplicationFocus(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    scene.SetApplicationFocus(false);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    paused_ = true;
                    scene.SetApplicationPause(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    // SDL also reports a restore when a maximised window returns to its normal
                    // size; the flag makes sure only a minimised game is resumed.
                    if (paused_) scene.SetApplicationPause(false);
                    paused_ = false;
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

void App::RunScriptLine() {
    // The script waits out the loading without losing its place: no line is read until the sign-in
    // panel or the live record is there.
    if (!script_.is_open() || Loading()) return;
    std::string line;
    while (std::getline(script_, line)) {
        // Blank lines and comments cost no frame. With "# start", an empty line and "seed 1", a
        // single call skips two lines and runs the third.
        if (line.empty() || line[0] == '#') continue;
        for (const std::string& answer : console_->Execute(line)) std::cout << answer << "\n";
        std::cout.flush();
        // One command a frame: the game plays a step between commands, so each one meets the
        // results of the one before.
        return;
    }
    // Reached at the end of the script; once closed, the is_open test above turns later calls
    // away.
    script_.close();
}

// ---- drawing

void App::ReleaseFontPixels() {
    // Once the interface has drawn, its font lives in a texture: the atlas's own copies of the
    // pixels (about 5 MB) are never read again.
    ImFontAtlas& fonts = *ImGui::GetIO().Fonts;
    // The texture's id is set only after the upload, so the pixels are not dropped too early.
    // Clearing nulls both pointers, which makes the later calls, one a frame, do nothing.
    if (fonts.TexID != ImTextureID{} &&
        (fonts.TexPixelsRGBA32 != nullptr || fonts.TexPixelsAlpha8 != nullptr))
        fonts.ClearTexData();
}

void App::UseInterfaceFontForLabels() {
    const ImGuiIO& io = ImGui::GetIO();
    GlyphAtlas atlas;
    atlas.font = &ui_.font();
    // The atlas holds a plain white spot; sampling there gives solid colour from the same texture
    // as the letters.
    atlas.whiteTexel = {io.Fonts->TexUvWhitePixel.x, io.Fonts->TexUvWhitePixel.y};
    renderer_.SetLabelFont(atlas, static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(io.Fonts->TexID)));
}

// While the garage shows: its camera centred on the preview rectangle, and the showroom's models
// turning slowly in place of the world.
bool App::FrameGaragePreview(engine::Scene& scene, engine::Camera& camera, FrameView& frame) {
    const std::optional<engine::ScreenRect> rect = GaragePreviewRect(scene);
    // On false the frame and camera keep what FillWorldView gave them, so the caller can draw the
    // world unchanged. The showroom is not walked unless there is a rectangle for it.
    if (!rect || !WalkShowroom(scene, worldTime_ * kPreviewTurnDegreesPerSecond, previewList_)) return false;
    // The camera's target a little below the rectangle's middle: headroom for tall models.
    constexpr float kTargetRow = 0.55f;
    // Turns a row of the reference height into a lens shift: the top gives 1, the middle 0, the
    // bottom -1. A rectangle from 20% to 60% of the height has its target row at 0.2 + 0.4 * 0.55
    // = 0.42, so the shift is 1 - 0.84 = 0.16.
    camera.lensShiftY =
        1.0f - 2.0f * (rect->min.y + (rect->max.y - rect->min.y) * kTargetRow) / kReferenceHeight;
    // Replaces the projection made in FillWorldView, which used the world band's shift; this
    // function must therefore run after it. The view matrix stays the same.
    frame.projection = camera.projectionMatrix(kReferenceWidth / kReferenceHeight);
    frame.visibleBottom = 1.0f;
    return true;
}

// The camera framed in the world band, the sky and the clocks of the frame.
void App::FillWorldView(engine::Scene& scene, engine::Camera& camera, float seconds, FrameView& frame) {
    const WorldBand band = CurrentWorldBand();
    // The shift has to be set before the projection is asked for below, or the frame would be
    // drawn with the shift left from the last one.
    camera.lensShiftY = WorldBandLensShift(band.pagesCollapsed);
    frame.visibleBottom = band.visibleBottom / kReferenceHeight;
    frame.view = camera.viewMatrix();
    frame.projection = camera.projectionMatrix(kReferenceWidth / kReferenceHeight);
    frame.fieldOfView = camera.fieldOfView;
    frame.ambient = scene.ambientLight();
    frame.sky = scene.sky() != nullptr ? scene.sky()->horizon : kDefaultSky;
    frame.skyTop = scene.sky() != nullptr ? scene.sky()->top : kDefaultSkyTop;
    worldTime_ += seconds;
    frame.time = worldTime_;
    frame.seconds = seconds;
}

void App::DrawFrame(float seconds) {
    engine::Scene& scene = launch_.session->scene();
    windowSize_ = window_.drawableSize();
    const Viewport viewport = CurrentViewport();
    WalkScene(scene, drawList_);

    FrameView frame;
    frame.viewport = viewport;
    frame.windowWidth = windowSize_.width;
    frame.windowHeight = windowSize_.height;
    // Stays empty when the scene has no main camera; the widgets are still laid out then, over a
    // cleared window.
    Projector project;
    if (engine::Camera* camera = engine::Camera::main(scene)) {
        UseInterfaceFontForLabels();  // the font's texture exists once the interface drew a frame
        FillWorldView(scene, *camera, seconds, frame);
        const bool preview = FrameGaragePreview(scene, *camera, frame);
        // Taken after the garage has had its chance to change the projection, and copied into the
        // function below, so labels placed in the world match the picture drawn.
        const glm::mat4 viewProjection = frame.projection * frame.view;
        project = [viewProjection](engine::Vec3 world) -> std::optional<Projected> {
            const glm::vec4 clip = viewProjection * glm::vec4(world, 1.0f);
            // A point level with or behind the camera has no place on the screen; dividing by its
            // w would fail or mirror it into view.
            if (clip.w <= 0.0f) return std::nullopt;
            const glm::vec3 ndc = glm::vec3(clip) / clip.w;
            // From -1..1 with y up to reference pixels with y down: (0, 0) lands in the centre,
            // and (0.5, 0.5) at three quarters of the width and one quarter of the height. The w
            // goes along with the position.
            return Projected{
                {(ndc.x + 1.0f) * 0.5f * kReferenceWidth, (1.0f - ndc.y) * 0.5f * kReferenceHeight}, clip.w};
        };
        // Only the models switch to the showroom; the widgets below are laid out from the scene's
        // own list either way.
        renderer_.Draw(preview ? previewList_ : drawList_, frame);
    } else {
        renderer_.ClearWindow(windowSize_.width, windowSize_.height);
    }
    // Refills the lists that the next pass's clicks and wheel turns are tested against, so it runs
    // even while the loading screen covers the widgets.
    LayoutWidgets(drawList_, project, widgets_, &scroll_, &scrollRegions_);

    ui_.BeginFrame(pointer_);
    const bool loading = Loading();
    if (loading)
        DrawLoadingScreen(viewport, "Signing in and loading your garage…");
    else
        PaintWidgets(*ImGui::GetBackgroundDrawList(), ui_.font(), widgets_, viewport, *widgetInput_);
    const int uiCalls = ui_.EndFrame();
    lastUiCalls_ = uiCalls;
    stats_.Count(seconds, renderer_.drawCalls(), uiCalls, drawList_.shapeCount(), widgets_.size());
    if (options_.stats) stats_.PrintEachSecond();
}

// Hands the frame's costs to the benchmark's hook; false when it wants to stop.
bool App::ReportFrame(game::GameSession& session, float frameSeconds, Uint64 drawStart) {
    report_.frameSeconds = frameSeconds;
    // Runs from the end of the game's frame to this call, so it also takes in the script command,
    // a screenshot, the swap and a heap trim when one falls in this pass.
    report_.drawSeconds = static_cast<float>(SDL_GetPerformanceCounter() - drawStart) /
                          static_cast<float>(SDL_GetPerformanceFrequency());
    report_.sceneDrawCalls = renderer_.drawCalls();
    report_.interfaceDrawCalls = lastUiCalls_;
    report_.shapes = drawList_.shapeCount();
    report_.widgets = widgets_.size();
    return hook_(session, report_);
}

int App::Run() {
    if (!OpenWindow()) return 1;
    ShowStep("Starting the game…");
    std::string audioError;
    // A missing sound device is only a warning: the game goes on silent, and the backend is
    // attached further down only if the device opened.
    if (!audio_.Open(audioError)) engine::Log::Warning("zedroad: " + audioError);

    std::string error;
    ShowStep(options_.launch.serverUrl.empty() && !options_.launch.fakeServices ? "Starting the game server…"
                                                                                : "Connecting…");
    launch_ = app::StartGame(options_.launch, error);
    if (!launch_.session) return ShowError(error);
    if (!options_.scriptPath.empty()) {
        script_.open(options_.scriptPath);
        if (!script_) return ShowError("cannot read the script " + options_.scriptPath);
    }
    game::GameSession& session = *launch_.session;
    models_.Bind(session.scene());
    if (audio_.open()) session.scene().SetAudioBackend(&audio_);
    // The console and the widget input must both exist before the loop, which uses them without
    // testing for null.
    console_ = std::make_unique<app::Console>(session);
    widgetInput_ = std::make_unique<WidgetInput>(session.scene().input());
    widgetInput_->SetScrolling(&scroll_, &scrollRegions_);

    FrameClock clock;
    bool shotTaken = false;
    while (!closeRequested_ && !session.scene().quitRequested() && !console_->finished()) {
        const float realSeconds = clock.Tick();
        // A fixed step ignores the clock, so a run plays the same steps on any machine. Otherwise
        // a 2 s stall plays as 0.25 s, and a 16 ms frame passes unchanged.
        const float seconds = options_.fixedFrameSeconds > 0.0f ? options_.fixedFrameSeconds
                                                                : std::min(realSeconds, kMaxFrameSeconds);
        SDL_Event event;
        while (SDL_PollEvent(&event)) HandleEvent(event);
        // Timed around the session's frame alone; the events handled above are not counted as game
        // time.
        const Uint64 gameStart = SDL_GetPerformanceCounter();
        session.Frame(seconds);
        const Uint64 gameEnd = SDL_GetPerformanceCounter();
        report_.gameSeconds =
            static_cast<float>(gameEnd - gameStart) / static_cast<float>(SDL_GetPerformanceFrequency());
        // Must come before DrawFrame, which may print and reset the sums.
        stats_.CountGame(report_.gameSeconds);
        playSeconds_ += seconds;
        RunScriptLine();  // after the frame, so the scene has started before the first command
        // The drawing gets the uncapped time: after a 2 s stall the showroom and the statistics
        // move on by 2 s, though the game moved by 0.25 s.
        DrawFrame(options_.fixedFrameSeconds > 0.0f ? seconds : realSeconds);
        // Saved between drawing and swapping, as the back buffer's contents are not guaranteed
        // after a swap. One picture ends the run, and a failed save turns the exit code to 1.
        if (!options_.screenshotPath.empty() && !shotTaken && playSeconds_ >= options_.screenshotAfter) {
            std::string shotError;
            if (!SaveScreenshot(options_.screenshotPath, windowSize_.width, windowSize_.height, shotError)) {
                std::cerr << "zedroad: " << shotError << "\n";
                exitCode_ = 1;
            }
            shotTaken = true;
            closeRequested_ = true;
        }
        window_.Swap();
        ReleaseFontPixels();
        // Zombies come and go by the thousand: hand the pages their freed objects left behind
        // back to the system now and then, or the heap only ever grows.
        trimSeconds_ += realSeconds;
        // Counted in real seconds, so a fixed game step does not change how often the heap is
        // trimmed.
        if (trimSeconds_ >= kTrimEverySeconds) {
            trimSeconds_ = 0.0f;
#if defined(__GLIBC__)
            malloc_trim(0);
#endif
        }
        // The hook sees no frame of the loading. Its false lets this pass finish and stops the
        // loop at the next test.
        if (hook_ && !Loading() && !ReportFrame(session, realSeconds, gameEnd)) closeRequested_ = true;
    }
    // Detached before the session quits, so that the shutdown no longer reaches the sound through
    // the scene.
    session.scene().SetAudioBackend(nullptr);
    session.Quit(kQuitFlush);
    return exitCode_;
}

}  // namespace

int RunApp(const ClientOptions& options, FrameHook hook) {
    // With no flags SDL starts no subsystem here; video and audio have to be started by the parts
    // that use them.
    if (SDL_Init(0) != 0) {
        std::cerr << "zedroad: " << SDL_GetError() << "\n";
        return 1;
    }
    // Registered by address, so it must be removed before this function returns. It stays until
    // the App is gone, and messages from its destructors are still written.
    engine::StderrSink stderrSink;
    if (options.logToStderr) engine::Log::AddSink(&stderrSink);
    int code = 1;
    {
        // The inner scope destroys the App, with its window and sound, before SDL_Quit shuts down
        // the library under them.
        App app(options, std::move(hook));
        code = app.Run();
    }
    if (options.logToStderr) engine::Log::RemoveSink(&stderrSink);
    SDL_Quit();
    return code;
}

}  // namespace client
