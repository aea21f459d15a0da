// Writes the game's icon (IconArt) as an SVG or as a PNG of any size, at build time.
//
//   skylift-icon svg FILE
//   skylift-icon png SIZE FILE

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "IconArt.h"

namespace {

bool WritePng(const std::string& path, int size) {
    std::vector<unsigned char> rgba = skylift::DrawIconRgba(size);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(size);
    image.height = png_uint_32(size);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "skylift-icon: cannot write %s: %s\n", path.c_str(), image.message);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "svg" && argc == 3) return skylift::WriteIconSvg(argv[2]) ? 0 : 1;
    if (mode == "png" && argc == 4) {
        int size = std::atoi(argv[2]);
        if (size < 8 || size > 4096) {
            std::fprintf(stderr, "skylift-icon: size %s is not 8..4096\n", argv[2]);
            return 2;
        }
        return WritePng(argv[3], size) ? 0 : 1;
    }
    std::fprintf(stderr, "usage: skylift-icon svg FILE | png SIZE FILE\n");
    return 2;
}
