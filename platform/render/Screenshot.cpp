/*
 * Writes and reads PNG files through stb. PNG rows run from the top while the pixels here start at
 * the bottom, so both directions reverse the rows. Failures return false with a message in error.
 */
#include "platform/render/Screenshot.h"

#include <cstring>

#include <stb_image.h>
#include <stb_image_write.h>

namespace engine {

bool Screenshot::WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
                          std::string& error) {
    // The sign tests come first because a negative size would turn huge as size_t; multiplying in
    // size_t keeps large pictures from overflowing int. A longer buffer is accepted and its extra
    // bytes ignored.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "screenshot: no picture to write (" + std::to_string(width) + "x" + std::to_string(height) + ")";
        return false;
    }
    if (path.empty()) {
        error = "screenshot: no file name given";
        return false;
    }
    const size_t row = static_cast<size_t>(width) * 4;
    // Row y goes to height - 1 - y: of three rows, 0 goes to 2 and 1 stays.
    std::vector<std::uint8_t> flipped(row * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(&flipped[static_cast<size_t>(height - 1 - y) * row], &rgba[static_cast<size_t>(y) * row], row);
    if (!stbi_write_png(path.c_str(), width, height, 4, flipped.data(), static_cast<int>(row))) {
        error = "screenshot: cannot write '" + path + "'";
        return false;
    }
    return true;
}

bool Screenshot::WritePng(const std::string& path, const Texture2D& texture, std::string& error) {
    return WritePng(path, texture.width(), texture.height(), texture.rgba(), error);
}

bool Screenshot::ReadPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgba,
                         std::string& error) {
    int channels = 0;
    // The final 4 makes stb deliver RGBA whatever the file holds; channels gets the file's own
    // count.
    stbi_uc* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!data) {
        error = "screenshot: cannot read '" + path + "': " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
        return false;
    }
    const size_t row = static_cast<size_t>(width) * 4;
    rgba.resize(row * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(&rgba[static_cast<size_t>(height - 1 - y) * row], data + static_cast<size_t>(y) * row, row);
    // The block belongs to stb, so the rows are copied out before it is freed.
    stbi_image_free(data);
    return true;
}

} // namespace engine
