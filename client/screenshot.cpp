// screenshot: see the header.
#include "client/screenshot.h"

#include <GL/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace client {

// Reads the back buffer into memory, turns it upside down, forces it opaque and writes it as a
// PNG. An empty size and a failed write return false with a message; OpenGL errors are not
// checked.
bool SaveScreenshot(const std::string& path, int width, int height, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "the window has no size";
        return false;
    }
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> pixels(row * static_cast<std::size_t>(height));
    // Rows are packed without padding, to match the buffer's row size. The setting stays in the
    // context afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's first row is the bottom one; a PNG's is the top one.
    std::vector<std::uint8_t> flipped(pixels.size());
    // With a height of 3, output row 0 is copied from row 2 and row 2 from row 0.
    for (int y = 0; y < height; ++y)
        std::copy_n(
            pixels.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(height - 1 - y)), row,
            flipped.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)));
    for (std::size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;  // the window is opaque
    if (stbi_write_png(path.c_str(), width, height, 4, flipped.data(), static_cast<int>(row)) == 0) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace client
