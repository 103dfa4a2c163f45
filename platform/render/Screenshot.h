#pragma once
// PNG files of frames and textures.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Texture2D.h"

namespace engine {

struct Screenshot {
    // Writes RGBA pixels given bottom row first (as OpenGL reads them) as a top-down PNG.
    static bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgbaBottomUp,
                         std::string& error);
    static bool WritePng(const std::string& path, const Texture2D& texture, std::string& error);
    // Reads a PNG as RGBA, bottom row first.
    static bool ReadPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgbaBottomUp,
                        std::string& error);
};

} // namespace engine
