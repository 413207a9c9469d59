// screenshot: saves what the window shows as a PNG.
#pragma once

#include <string>

namespace client {

// Reads the back buffer of the current GL context (call before swapping). False with `error`.
bool SaveScreenshot(const std::string& path, int width, int height, std::string& error);

}  // namespace client
