// widget_painter: draws the laid-out widgets with Dear ImGui's draw lists: images (color,
// fill amount), texts (color, size, alignment, wrapped to their rectangle), sliders (track and
// fill), input fields (box, text, caret when focused), outlines (a border of the effect
// color), a shade over pressed or disabled buttons, and the pictures drawn from shapes in an
// image's color (the "coin" and "gem" beside the top bar's numbers).
#pragma once

#include <vector>

#include "client/view_mapping.h"
#include "client/widget_input.h"
#include "client/widget_layout.h"

struct ImDrawList;
struct ImFont;

namespace client {

// The font size, in window pixels, a Text of `fontSize` has on a widget of `itemScale`.
float FontPixels(int fontSize, float itemScale, const Viewport& viewport);

void PaintWidgets(ImDrawList& drawList, ImFont& font, const std::vector<WidgetItem>& items,
                  const Viewport& viewport, const WidgetInput& input);

}  // namespace client
