#pragma once
// Decoding PNG and JPEG pictures that come from outside. The size is read from the file's
// header first, so a picture that claims to be huge is refused before any pixel is decoded.

#include <memory>
#include <string>
#include <string_view>

#include "core/Picture.h"

namespace sky {

enum class PictureFormat { Unknown, Png, Jpeg };

struct PictureHeader {
    PictureFormat format = PictureFormat::Unknown;
    int width = 0;
    int height = 0;
};

/// Reads the format and size from the header alone; false (with a reason) when the bytes are
/// neither a PNG nor a JPEG or the header is cut short.
bool ReadPictureHeader(std::string_view bytes, PictureHeader* header, std::string* error);

/// Decodes into RGBA pixels; null with a reason when the bytes are not a PNG or JPEG, either
/// side of the picture is 0 or larger than maxSide, or the data is broken. Safe from any thread.
std::shared_ptr<const Picture> DecodePicture(std::string_view bytes, int maxSide, std::string* error);
/// Decodes and checks a picture as DecodePicture does, keeping none of its pixels.
bool CheckPicture(std::string_view bytes, int maxSide, std::string* error);
/// DecodePicture shrunk to fit within width x height pixels, keeping its shape (each pixel the
/// average of those it covers; no full-size copy is made); one that fits keeps its size.
std::shared_ptr<const Picture> DecodePictureToFit(std::string_view bytes, int maxSide, int width, int height,
                                                  std::string* error);
/// Frees what the decoder keeps for the calling thread (SDL's error text of a picture that
/// failed); a thread of our own that decoded pictures calls it as it ends.
void EndPictureDecodingOnThisThread();

}  // namespace sky
