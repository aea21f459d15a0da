#pragma once
// The ads the desktop SDK serves: a catalogue document listing creatives, with their
// pictures. By default the catalogue shipped in assets/ads/ (catalogue.json beside its
// pictures); a build may name an http(s) address instead, read with the same limits as any
// outside content. Loading blocks, so it runs on the SDK's worker thread.
//
//   {"banners": [{"icon": "icon.png", "headline": "...", "text": "...", "action": "PLAY",
//                 "address": "https://...", "color": "#1d3557"}],
//    "interstitials": [{"picture": "big.png", ...the same texts...}],
//    "videos": [{"frames": ["a.png", "b.png"], "seconds": 10, ...the same texts...}]}
//
// Picture names are plain relative paths (letters, digits, '_', '-', '.', '/'; no "..") under
// the catalogue's folder or address. A creative with a broken member is left out with a
// warning; a catalogue with no creative of a kind serves no ad of that kind.

#include <memory>
#include <string>
#include <vector>

#include "core/Math.h"
#include "ui/PictureSprite.h"

namespace sky::ads {

/// A creative's picture as it came: its encoded bytes, checked by a decode when the catalogue
/// is read. Its pixels are decoded when it is shown, at the size it is shown (never larger than
/// its own), and let go when it is not shown any more: a catalogue of full-screen pictures
/// costs only their files until one of them is up. Shown and Hide are for the main thread.
class CreativePicture {
public:
    CreativePicture(std::string bytes, int width, int height)
        : bytes_(std::move(bytes)), width_(width), height_(height) {}
    /// Its own size in pixels.
    int Width() const { return width_; }
    int Height() const { return height_; }
    /// The sprite to draw where the picture fills width x height window pixels (keeping its
    /// shape): decoded the first time it is shown at that size. Null when it cannot be decoded.
    const PictureSprite* Shown(int width, int height) const;
    /// Lets the decoded pixels go (and with them the texture drawn from them).
    void Hide() const;
    bool Decoded() const { return shown_ != nullptr; }

private:
    std::string bytes_;
    int width_, height_;
    mutable std::shared_ptr<PictureSprite> shown_;
    mutable int shownWidth_ = 0, shownHeight_ = 0;
    mutable bool failed_ = false;
};

struct Creative {
    std::string headline, text, action, address;
    Color color{0.11f, 0.21f, 0.34f, 1};
    /// A banner's icon, an interstitial's picture, or a video's frames, in order.
    std::vector<std::shared_ptr<CreativePicture>> pictures;
    float seconds = 0;  ///< a video's length
    /// Lets the decoded pixels of all its pictures go.
    void Hide() const {
        for (const auto& p : pictures) p->Hide();
    }
};

struct Catalogue {
    std::vector<std::shared_ptr<const Creative>> banners, interstitials, videos;
};

/// Reads the catalogue at a folder or an http(s) address; null with a reason when the
/// document cannot be read at all.
std::shared_ptr<const Catalogue> LoadCatalogue(const std::string& folderOrAddress, std::string* error);

}  // namespace sky::ads
