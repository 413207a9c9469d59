// interface_look: the interface's palette and type sizes (content/interface.toml) as one struct
// the screen builders draw with, so the look is changed in content/ without touching code.
#pragma once

#include <string>
#include <string_view>

#include "engine/math.h"
#include "game/config/load_result.h"

namespace game {

struct InterfaceLook {
    // ---- colors: shared by every screen
    engine::Color panel, panelOpaque, backdrop, row, button, info, negative, positive, accept, warning;
    engine::Color text, textDim, textDark, textNote, field, dim, badge, coin, gem;
    // ---- colors: one screen's own
    engine::Color bar, page, accent, progress;                          // main screen
    engine::Color banner, card;                                         // missions
    engine::Color battlePanel, battleRow;                               // versus battles
    engine::Color garageScreen, garagePanel, garageButton, garageMark;  // garage
    engine::Color settingsPanel, settingsAngle, outline;                // settings
    engine::Color specialsPanel, information;                           // specials
    engine::Color tutorialPanel, highlight, highlightEdge, hint;        // tutorial
    // ---- type sizes, in pixels of the reference screen
    int titleSize = 0, headlineSize = 0, bannerSize = 0, subtitleSize = 0, nameSize = 0, headingSize = 0;
    int numberSize = 0, captionSize = 0, rowSize = 0, labelSize = 0, smallSize = 0, hintSize = 0,
        noteSize = 0;
};

using InterfaceLookResult = LoadResult<InterfaceLook>;  // the error names the file and the key

// Reads the look from TOML text; `source` prefixes error messages.
InterfaceLookResult ParseInterfaceLook(std::string_view text, std::string_view source);
// Reads the look file at `path`.
InterfaceLookResult LoadInterfaceLook(const std::string& path);
// content/interface.toml of this build.
std::string DefaultInterfaceLookPath();

// The look the builders draw with: the one last put in use, else the default file's, read on
// first use (a broken file is logged and leaves an all-zero look).
const InterfaceLook& Look();
void UseLook(const InterfaceLook& look);

}  // namespace game
