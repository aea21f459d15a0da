#pragma once
// Pictures made at run time (a downloaded house ad, an ad creative) shown as sprites. A
// PictureSprite registers decoded pixels under a name of its own; an Image whose `sprite` is
// that name shows them, for as long as some PictureSprite handle keeps the picture alive.
// The renderer uploads a picture once and lets its texture go when the last handle is gone.

#include <memory>
#include <string>
#include <string_view>

#include "core/Picture.h"

namespace sky {

class PictureSprite {
public:
    /// Registers the picture under a new name ("@picture/N").
    static std::shared_ptr<PictureSprite> Make(std::shared_ptr<const Picture> picture);
    ~PictureSprite();
    PictureSprite(const PictureSprite&) = delete;
    PictureSprite& operator=(const PictureSprite&) = delete;

    /// The name to put in Image::sprite.
    const std::string& Name() const { return name_; }
    const Picture& Pixels() const { return *picture_; }

    /// True for names made by Make (the renderer does not look for such a file).
    static bool IsPictureName(std::string_view sprite);
    /// The picture registered under that name, or null once its last handle is gone.
    static std::shared_ptr<const Picture> Find(std::string_view name);
    /// How many pictures are registered now.
    static size_t Count();

private:
    PictureSprite(std::string name, std::shared_ptr<const Picture> picture)
        : name_(std::move(name)), picture_(std::move(picture)) {}
    std::string name_;
    std::shared_ptr<const Picture> picture_;
};

}  // namespace sky
