// Golden images of the display tests: indexed pictures stored as PNG with a
// fixed palette of distinct colours, compared pixel by pixel.  Setting
// VORTEL_UPDATE_GOLDEN=1 writes the current picture as the new golden image.
#pragma once
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace display_test {

// The standard 16 EGA colours, all distinct, for the colour indices.
inline const uint8_t GOLDEN_PALETTE[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

inline std::string golden_path(const char* name) {
    return std::string(VORTEL_SOURCE_DIR) + "/tests/display/golden/" + name;
}

inline bool update_golden() {
    const char* v = std::getenv("VORTEL_UPDATE_GOLDEN");
    return v && v[0] == '1';
}

inline bool write_indexed_png(const std::string& path, int width, int height,
                              const std::vector<uint8_t>& indices) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 16;
    return png_image_write_to_file(&image, path.c_str(), 0, indices.data(), width, GOLDEN_PALETTE) != 0;
}

// The picture as colour indices of GOLDEN_PALETTE; false when the file is
// missing or holds a colour outside it.
inline bool read_indexed_png(const std::string& path, int& width, int& height,
                             std::vector<uint8_t>& indices) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    indices.assign(static_cast<size_t>(width) * height, 0);
    for (size_t i = 0; i < indices.size(); ++i) {
        int found = -1;
        for (int c = 0; c < 16; ++c)
            if (rgb[3 * i] == GOLDEN_PALETTE[c][0] && rgb[3 * i + 1] == GOLDEN_PALETTE[c][1] &&
                rgb[3 * i + 2] == GOLDEN_PALETTE[c][2])
                found = c;
        if (found < 0) return false;
        indices[i] = static_cast<uint8_t>(found);
    }
    return true;
}

// The picture against the golden image at `path`: the same size and every
// pixel the same (the first difference named).  Writes it instead when
// updating.
inline void compare_with_golden_file(const std::string& path, int width, int height,
                                     const std::vector<uint8_t>& indices) {
    if (update_golden()) {
        ASSERT_TRUE(write_indexed_png(path, width, height, indices)) << path;
        return;
    }
    int w = 0, h = 0;
    std::vector<uint8_t> golden;
    ASSERT_TRUE(read_indexed_png(path, w, h, golden))
        << path << " is missing or unreadable; VORTEL_UPDATE_GOLDEN=1 writes it";
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    int differing = 0, first = -1;
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] != golden[i]) {
            if (first < 0) first = static_cast<int>(i);
            ++differing;
        }
    EXPECT_EQ(differing, 0) << path << ": first at x " << first % width << ", row " << first / width
                            << " from the top";
}

} // namespace display_test
