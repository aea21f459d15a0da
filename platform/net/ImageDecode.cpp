/*
 * Turns PNG or JPEG bytes in memory into tightly packed RGBA pixels, optionally averaged down to
 * fit a box. The three decoding calls go through DecodeChecked, which reads the size from the
 * header, compares it with the caller's limit and only then hands the bytes to DecodePixels.
 * DecodePixels has two builds, stb_image under Emscripten and SDL2_image elsewhere, and both
 * compare the decoded size with the header's again. Failures come back as false or null, with the
 * reason written through the optional error pointer. In the SDL build one mutex serializes the
 * decoding, while header reading and shrinking run outside it.
 */
#include "net/ImageDecode.h"

#ifdef __EMSCRIPTEN__
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb/stb_image.h>
#else
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace sky {
namespace {

// Each byte is widened before its shift: it would otherwise promote to a signed int, where 0x80
// shifted left by 24 does not fit. The bytes 00 00 01 00 give 256.
uint32_t BigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint16_t BigEndian16(const unsigned char* p) { return uint16_t((p[0] << 8) | p[1]); }

// Returns false so that a caller can store the reason and leave in one statement; a null error
// pointer just drops the text.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// Relies on ReadPictureHeader having matched the eight signature bytes, and writes to h only once
// every test has passed.
bool ReadPngHeader(const unsigned char* p, size_t n, PictureHeader* h, std::string* error) {
    // Signature, then the IHDR chunk: length, "IHDR", width, height.
    if (n < 24) return Fail(error, "the PNG header is cut short");
    // The signature takes bytes 0 to 7 and the chunk length 8 to 11, so the chunk type is at 12,
    // the width at 16 and the height at 20. That is why 24 bytes are enough.
    if (std::memcmp(p + 12, "IHDR", 4) != 0)
        return Fail(error, "the PNG does not start with its header chunk");
    uint32_t w = BigEndian32(p + 16), h32 = BigEndian32(p + 20);
    // Keeps both casts to int below in range; 0x80000000 would otherwise turn negative.
    if (w > 0x7fffffff || h32 > 0x7fffffff) return Fail(error, "the PNG claims an impossible size");
    h->format = PictureFormat::Png;
    h->width = int(w);
    h->height = int(h32);
    return true;
}

bool ReadJpegHeader(const unsigned char* p, size_t n, PictureHeader* h, std::string* error) {
    // Walk the marker segments up to the first start-of-frame, which holds the size.
    size_t i = 2;
    // Four bytes cover a marker and its length field, so both can be read without passing the end.
    while (i + 4 <= n) {
        if (p[i] != 0xFF) return Fail(error, "the JPEG's markers are broken");
        unsigned char marker = p[i + 1];
        if (marker == 0xFF) {  // fill byte
            // Moves one byte only, so the second 0xFF is looked at again as the start of the real
            // marker: FF FF C0 is read as a fill byte, then as marker C0.
            ++i;
            continue;
        }
        // These markers stand alone. Reading the two bytes after them as a length would throw the
        // walk off the segment boundaries.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) break;  // end of image, or entropy-coded data
        uint16_t length = BigEndian16(p + i + 2);
        // The length counts its own two bytes, so a smaller value cannot be right.
        if (length < 2) return Fail(error, "the JPEG's markers are broken");
        // C4, C8 and CC lie inside the range but do not start a frame: they are Huffman tables, a
        // reserved code and arithmetic-coding settings.
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // The loop only vouched for four bytes. The size follows the marker, the length and
            // one precision byte, height before width, and its last byte is at i + 8.
            if (i + 9 > n) break;
            h->format = PictureFormat::Jpeg;
            h->height = BigEndian16(p + i + 5);
            h->width = BigEndian16(p + i + 7);
            return true;
        }
        // The length leaves out the two marker bytes, so a length of 16 moves on by 18. A length
        // that reaches past the end just stops the loop, and the missing frame is reported below.
        i += 2 + size_t(length);
    }
    return Fail(error, "the JPEG has no frame header");
}

#ifdef __EMSCRIPTEN__
// The browser build decodes with stb_image (no SDL2_image there).
bool DecodePixels(std::string_view bytes, const PictureHeader& h, int maxSide, Picture* out,
                  std::string* error) {
    int w = 0, hh = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds; channels only receives the file's own
    // count. The size fits an int because DecodeChecked has already limited it.
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()),
                                            &w, &hh, &channels, 4);
    if (!pixels) return Fail(error, std::string("the picture cannot be decoded: ") + stbi_failure_reason());
    // The decoder parses the bytes on its own, so its size is compared too: the earlier limit was
    // only applied to what ReadPictureHeader found.
    if (w != h.width || hh != h.height || w > maxSide || hh > maxSide) {
        stbi_image_free(pixels);
        return Fail(error, "the picture's data does not match its header");
    }
    out->width = w;
    out->height = hh;
    out->rgba.assign(pixels, pixels + size_t(w) * size_t(hh) * 4);
    stbi_image_free(pixels);
    return true;
}
#else
// The mutex is built on first use, which C++ makes thread-safe, so it does not depend on the order
// in which globals are initialized.
std::mutex& DecoderMutex() {
    static std::mutex mutex;
    return mutex;
}

bool DecodePixels(std::string_view bytes, const PictureHeader& h, int maxSide, Picture* out,
                  std::string* error) {
    // The decoders keep a little global state of their own; one picture at a time.
    std::lock_guard lock(DecoderMutex());
    static std::once_flag initOnce;
    std::call_once(initOnce, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
    // The stream reads straight from the caller's memory without copying it, so bytes must stay
    // alive until the load below returns.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) {
        return Fail(error, std::string("cannot read the picture: ") + SDL_GetError());
    }
    // The 1 passes ownership of the stream to SDL_image, which closes it on success and on
    // failure, so no path here frees rw.
    SDL_Surface* decoded = IMG_LoadTyped_RW(rw, 1, h.format == PictureFormat::Png ? "PNG" : "JPG");
    if (!decoded) {
        return Fail(error, std::string("the picture cannot be decoded: ") + IMG_GetError());
    }
    // RGBA32 means the bytes lie in memory as R, G, B, A on either endianness. The conversion
    // makes a new surface, so the decoded one is freed whether or not it worked.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (!rgba) {
        return Fail(error, std::string("the picture cannot be converted: ") + SDL_GetError());
    }
    if (rgba->w != h.width || rgba->h != h.height || rgba->w > maxSide || rgba->h > maxSide) {
        SDL_FreeSurface(rgba);
        return Fail(error, "the picture's data does not match its header");
    }
    out->width = rgba->w;
    out->height = rgba->h;
    out->rgba.resize(size_t(rgba->w) * size_t(rgba->h) * 4);
    SDL_LockSurface(rgba);
    // Rows of a surface may be padded: pitch can be larger than four bytes per pixel times the
    // width. Copying row by row leaves the padding out of the result.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(out->rgba.data() + size_t(y) * size_t(rgba->w) * 4,
                    static_cast<const unsigned char*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch),
                    size_t(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}
#endif

}  // namespace

bool ReadPictureHeader(std::string_view bytes, PictureHeader* header, std::string* error) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size();
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Filled locally and copied out at the end, so the caller's header stays untouched on failure
    // and may also be null.
    PictureHeader h;
    bool ok = false;
    // The length is tested before any byte is read. A JPEG is known by its two-byte start marker
    // and the 0xFF of the next one, which is where ReadJpegHeader begins its walk.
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

// The picture decoded into RGBA pixels after its header is checked; false with a reason.
bool DecodeChecked(std::string_view bytes, int maxSide, Picture* out, std::string* error) {
    PictureHeader h;
    if (!ReadPictureHeader(bytes, &h, error)) return false;
    // The header readers let a size of 0 through. Refusing it here also keeps the divisions in
    // DecodePictureToFit away from zero.
    if (h.width <= 0 || h.height <= 0) return Fail(error, "the picture is empty");
    if (h.width > maxSide || h.height > maxSide)
        return Fail(error, "the picture is " + std::to_string(h.width) + "x" + std::to_string(h.height) +
                               ", larger than " + std::to_string(maxSide) + "x" + std::to_string(maxSide));
    // Both decoders take the byte count as an int, so a larger one would be cut by the cast.
    if (bytes.size() > size_t(INT32_MAX)) return Fail(error, "the picture is too large");
    return DecodePixels(bytes, h, maxSide, out, error);
}

// The picture shrunk to width x height pixels, each the average of the pixels it covers.
std::shared_ptr<Picture> Shrink(const Picture& full, int width, int height) {
    auto picture = std::make_shared<Picture>();
    picture->width = width;
    picture->height = height;
    picture->rgba.assign(size_t(width) * size_t(height) * 4, 0);
    for (int y = 0; y < height; ++y) {
        // Neighbouring output rows share a bound, so the source rows are covered without gaps: 5
        // rows shrunk to 2 give rows 0-1 and 2-4. The 64-bit product avoids overflow, and the max
        // keeps at least one row in each range so that n below is not 0.
        const int y0 = int(int64_t(y) * full.height / height),
                  y1 = std::max(y0 + 1, int(int64_t(y + 1) * full.height / height));
        for (int x = 0; x < width; ++x) {
            const int x0 = int(int64_t(x) * full.width / width),
                      x1 = std::max(x0 + 1, int(int64_t(x + 1) * full.width / width));
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const uint8_t* c = full.rgba.data() + (size_t(sy) * size_t(full.width) + size_t(sx)) * 4;
                    for (int k = 0; k < 4; ++k) sum[k] += c[k];
                }
            const uint32_t n = uint32_t((y1 - y0) * (x1 - x0));
            uint8_t* out = picture->rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
            // Adding half the count rounds to the nearest value: a sum of 7 over 4 pixels gives 2,
            // where plain division would give 1.
            for (int k = 0; k < 4; ++k) out[k] = uint8_t((sum[k] + n / 2) / n);
        }
    }
    return picture;
}

}  // namespace

std::shared_ptr<const Picture> DecodePicture(std::string_view bytes, int maxSide, std::string* error) {
    auto picture = std::make_shared<Picture>();
    if (!DecodeChecked(bytes, maxSide, picture.get(), error)) return nullptr;
    return picture;
}

// Damage in the pixel data only shows when it is decoded, so this costs the time and memory of a
// full decode.
bool CheckPicture(std::string_view bytes, int maxSide, std::string* error) {
    Picture scratch;
    return DecodeChecked(bytes, maxSide, &scratch, error);
}

std::shared_ptr<const Picture> DecodePictureToFit(std::string_view bytes, int maxSide, int width, int height,
                                                  std::string* error) {
    auto full = std::make_shared<Picture>();
    if (!DecodeChecked(bytes, maxSide, full.get(), error)) return nullptr;
    // The smaller ratio makes both sides fit, and 1.0 prevents enlarging. For 400x200 into 100x100
    // the ratios are 0.25 and 0.5, so the result is 100x50. A box side of 0 or less counts as 1.
    const double scale =
        std::min({double(std::max(1, width)) / full->width, double(std::max(1, height)) / full->height, 1.0});
    if (scale >= 1) return full;
    // A very thin picture could round to nothing: 1000x2 into 100x100 scales the height to 0.2,
    // which is raised to 1.
    const int w = std::max(1, int(std::lround(full->width * scale)));
    const int h = std::max(1, int(std::lround(full->height * scale)));
    return Shrink(*full, w, h);
}

#ifdef __EMSCRIPTEN__
// stb keeps nothing per thread (and a page has one thread).
void EndPictureDecodingOnThisThread() {}
#else
void EndPictureDecodingOnThisThread() {
    // SDL keeps its per-thread data (the error text) until told; a thread SDL did not start is
    // never cleaned up by SDL itself.
    SDL_TLSCleanup();
}
#endif

}  // namespace sky
