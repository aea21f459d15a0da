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

struct Creative {
    std::string headline, text, action, address;
    Color color{0.11f, 0.21f, 0.34f, 1};
    /// A banner's icon, an interstitial's picture, or a video's frames, in order.
    std::vector<std::shared_ptr<PictureSprite>> pictures;
    float seconds = 0;  ///< a video's length
};

struct Catalogue {
    std::vector<std::shared_ptr<const Creative>> banners, interstitials, videos;
};

/// Reads the catalogue at a folder or an http(s) address; null with a reason when the
/// document cannot be read at all.
std::shared_ptr<const Catalogue> LoadCatalogue(const std::string& folderOrAddress, std::string* error);

}  // namespace sky::ads
