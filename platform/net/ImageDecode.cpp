#include "net/ImageDecode.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace sky {
namespace {

uint32_t BigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint16_t BigEndian16(const unsigned char* p) { return uint16_t((p[0] << 8) | p[1]); }

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

bool ReadPngHeader(const unsigned char* p, size_t n, PictureHeader* h, std::string* error) {
    // Signature, then the IHDR chunk: length, "IHDR", width, height.
    if (n < 24) return Fail(error, "the PNG header is cut short");
    if (std::memcmp(p + 12, "IHDR", 4) != 0)
        return Fail(error, "the PNG does not start with its header chunk");
    uint32_t w = BigEndian32(p + 16), h32 = BigEndian32(p + 20);
    if (w > 0x7fffffff || h32 > 0x7fffffff) return Fail(error, "the PNG claims an impossible size");
    h->format = PictureFormat::Png;
    h->width = int(w);
    h->height = int(h32);
    return true;
}

bool ReadJpegHeader(const unsigned char* p, size_t n, PictureHeader* h, std::string* error) {
    // Walk the marker segments up to the first start-of-frame, which holds the size.
    size_t i = 2;
    while (i + 4 <= n) {
        if (p[i] != 0xFF) return Fail(error, "the JPEG's markers are broken");
        unsigned char marker = p[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) break;  // end of image, or entropy-coded data
        uint16_t length = BigEndian16(p + i + 2);
        if (length < 2) return Fail(error, "the JPEG's markers are broken");
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (i + 9 > n) break;
            h->format = PictureFormat::Jpeg;
            h->height = BigEndian16(p + i + 5);
            h->width = BigEndian16(p + i + 7);
            return true;
        }
        i += 2 + size_t(length);
    }
    return Fail(error, "the JPEG has no frame header");
}

std::mutex& DecoderMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

bool ReadPictureHeader(std::string_view bytes, PictureHeader* header, std::string* error) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size();
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PictureHeader h;
    bool ok = false;
    if (n >= 8 && std::memcmp(p, kPng, 8) == 0)
        ok = ReadPngHeader(p, n, &h, error);
    else if (n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF)
        ok = ReadJpegHeader(p, n, &h, error);
    else
        return Fail(error, "not a PNG or JPEG picture");
    if (ok && header) *header = h;
    return ok;
}

namespace {

// The picture decoded as it comes (checked against its header); null with a reason. Call with
// the decoder's lock held.
SDL_Surface* DecodeSurface(std::string_view bytes, int maxSide, std::string* error) {
    PictureHeader h;
    if (!ReadPictureHeader(bytes, &h, error)) return nullptr;
    if (h.width <= 0 || h.height <= 0) {
        Fail(error, "the picture is empty");
        return nullptr;
    }
    if (h.width > maxSide || h.height > maxSide) {
        Fail(error, "the picture is " + std::to_string(h.width) + "x" + std::to_string(h.height) +
                        ", larger than " + std::to_string(maxSide) + "x" + std::to_string(maxSide));
        return nullptr;
    }
    if (bytes.size() > size_t(INT32_MAX)) {
        Fail(error, "the picture is too large");
        return nullptr;
    }
    static std::once_flag initOnce;
    std::call_once(initOnce, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) {
        Fail(error, std::string("cannot read the picture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_Surface* decoded = IMG_LoadTyped_RW(rw, 1, h.format == PictureFormat::Png ? "PNG" : "JPG");
    if (!decoded) {
        Fail(error, std::string("the picture cannot be decoded: ") + IMG_GetError());
        return nullptr;
    }
    if (decoded->w != h.width || decoded->h != h.height) {
        SDL_FreeSurface(decoded);
        Fail(error, "the picture's data does not match its header");
        return nullptr;
    }
    return decoded;
}

// The whole surface as RGBA pixels.
std::shared_ptr<Picture> CopyRgba(SDL_Surface* decoded, std::string* error) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) {
        Fail(error, std::string("the picture cannot be converted: ") + SDL_GetError());
        return nullptr;
    }
    auto picture = std::make_shared<Picture>();
    picture->width = rgba->w;
    picture->height = rgba->h;
    picture->rgba.resize(size_t(rgba->w) * size_t(rgba->h) * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(picture->rgba.data() + size_t(y) * size_t(rgba->w) * 4,
                    static_cast<const unsigned char*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch),
                    size_t(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return picture;
}

// The surface shrunk to width x height RGBA pixels, each the average of the pixels it covers,
// read straight from the decoded surface (no full-size copy is made).
std::shared_ptr<Picture> Shrink(SDL_Surface* decoded, int width, int height) {
    auto picture = std::make_shared<Picture>();
    picture->width = width;
    picture->height = height;
    picture->rgba.assign(size_t(width) * size_t(height) * 4, 0);
    SDL_LockSurface(decoded);
    const SDL_PixelFormat* format = decoded->format;
    const int bpp = format->BytesPerPixel;
    auto at = [&](int x, int y) {
        const auto* p = static_cast<const unsigned char*>(decoded->pixels) +
                        size_t(y) * size_t(decoded->pitch) + size_t(x) * size_t(bpp);
        Uint32 pixel = 0;
        for (int b = 0; b < bpp; ++b) pixel |= Uint32(p[b]) << (8 * b);
        Uint8 c[4];
        SDL_GetRGBA(pixel, format, &c[0], &c[1], &c[2], &c[3]);
        return std::array<Uint8, 4>{c[0], c[1], c[2], c[3]};
    };
    for (int y = 0; y < height; ++y) {
        const int y0 = int(int64_t(y) * decoded->h / height),
                  y1 = std::max(y0 + 1, int(int64_t(y + 1) * decoded->h / height));
        for (int x = 0; x < width; ++x) {
            const int x0 = int(int64_t(x) * decoded->w / width),
                      x1 = std::max(x0 + 1, int(int64_t(x + 1) * decoded->w / width));
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const auto c = at(sx, sy);
                    for (int k = 0; k < 4; ++k) sum[k] += c[size_t(k)];
                }
            const uint32_t n = uint32_t((y1 - y0) * (x1 - x0));
            uint8_t* out = picture->rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
            for (int k = 0; k < 4; ++k) out[k] = uint8_t((sum[k] + n / 2) / n);
        }
    }
    SDL_UnlockSurface(decoded);
    return picture;
}

}  // namespace

std::shared_ptr<const Picture> DecodePicture(std::string_view bytes, int maxSide, std::string* error) {
    // The decoders keep a little global state of their own; one picture at a time.
    std::lock_guard lock(DecoderMutex());
    SDL_Surface* decoded = DecodeSurface(bytes, maxSide, error);
    if (!decoded) return nullptr;
    std::shared_ptr<Picture> picture = CopyRgba(decoded, error);
    SDL_FreeSurface(decoded);
    return picture;
}

bool CheckPicture(std::string_view bytes, int maxSide, std::string* error) {
    std::lock_guard lock(DecoderMutex());
    SDL_Surface* decoded = DecodeSurface(bytes, maxSide, error);
    if (!decoded) return false;
    SDL_FreeSurface(decoded);
    return true;
}

std::shared_ptr<const Picture> DecodePictureToFit(std::string_view bytes, int maxSide, int width, int height,
                                                  std::string* error) {
    std::lock_guard lock(DecoderMutex());
    SDL_Surface* decoded = DecodeSurface(bytes, maxSide, error);
    if (!decoded) return nullptr;
    const double scale =
        std::min({double(std::max(1, width)) / decoded->w, double(std::max(1, height)) / decoded->h, 1.0});
    std::shared_ptr<Picture> picture;
    if (scale >= 1) {
        picture = CopyRgba(decoded, error);
    } else {
        const int w = std::max(1, int(std::lround(decoded->w * scale)));
        const int h = std::max(1, int(std::lround(decoded->h * scale)));
        picture = Shrink(decoded, w, h);
    }
    SDL_FreeSurface(decoded);
    return picture;
}

void EndPictureDecodingOnThisThread() {
    // SDL keeps its per-thread data (the error text) until told; a thread SDL did not start is
    // never cleaned up by SDL itself.
    SDL_TLSCleanup();
}

}  // namespace sky
