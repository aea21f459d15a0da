#pragma once
// The success screen's star group: each time it is shown it lights the level's stars and pays
// the level's star value in coins.

#include <cstdint>
#include <vector>

#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {
class Image;
}

namespace skylift {

class LevelComplateStarsHandler : public sky::Component {
public:
    int32_t levelNumber = 0;
    /// The three star images; each may carry an Animator that plays while it is enabled.
    std::vector<sky::Handle<sky::Image>> levelsStars;
    /// The lit star: its sprite and colour are copied onto lit stars.
    sky::Handle<sky::Image> glowingStars;

    void OnEnable() override;
};

/// Gives an image the look (sprite and colour) of the lit star.
void LightStar(sky::Image& star, const sky::Image& lit);

}  // namespace skylift
