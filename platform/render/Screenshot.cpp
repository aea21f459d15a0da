/*
 * Writes and reads PNG files as tightly packed 8-bit RGBA, with one of two implementations chosen
 * at build time. Writing checks the buffer against the dimensions and logs failures; reading
 * reports them only through its result.
 */
#include "render/Screenshot.h"

#ifdef __EMSCRIPTEN__
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#else
#include <png.h>
#endif

#include <cerrno>
#include <cstring>

#include "core/Log.h"
#include "core/OutputFile.h"

namespace sky {

#ifdef __EMSCRIPTEN__
// The browser build has no libpng; stb writes the picture (into the page's file system).
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
        LogError("screenshot " + path + ": no picture to write");
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        LogError("screenshot " + path + " cannot be written");
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgba) {
    int channels = 0;
    // The final 4 forces RGBA output whatever the file holds; channels receives the file's own
    // count and is not used.
    stbi_uc* pixels = stbi_load(path.c_str(), width, height, &channels, 4);
    if (!pixels) return false;
    // The pixels are copied out before stb's buffer is released.
    rgba->assign(pixels, pixels + size_t(*width) * size_t(*height) * 4);
    stbi_image_free(pixels);
    return true;
}
#else

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    // Widening to size_t before multiplying avoids int overflow. A 1920 by 1080 picture needs
    // 8294400 bytes; a larger buffer passes, its excess ignored.
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
        LogError("screenshot " + path + ": no picture to write");
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    std::string error;
    std::FILE* file = OpenOutputFile(path, false, 0, &error);
    if (!file) {
        LogError("screenshot " + EscapeForLog(path) + " cannot be written: " + error);
        return false;
    }
    // A row stride of 0 tells libpng the rows are packed without padding, top row first.
    const bool written = png_image_write_to_stdio(&image, file, 0, rgba.data(), 0, nullptr);
    // Closed even after a failed write, and checked because buffered bytes may reach the disk only
    // now, so a full disk can first show here.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        LogError("screenshot " + EscapeForLog(path) + " cannot be written: " +
                 (written ? std::string(std::strerror(errno)) : std::string(image.message)));
        png_image_free(&image);
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Set after the header is read, which fills in the file's own format, and before the size is
    // computed, which depends on it.
    image.format = PNG_FORMAT_RGBA;
    rgba->resize(PNG_IMAGE_SIZE(image));
    // On failure the outputs have already been resized and are still given dimensions, so callers
    // must check the result before using them.
    bool ok = png_image_finish_read(&image, nullptr, rgba->data(), 0, nullptr);
    *width = int(image.width);
    *height = int(image.height);
    png_image_free(&image);
    return ok;
}
#endif

}  // namespace sky
