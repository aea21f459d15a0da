#pragma once
// A house-ad slot: an image that shows one randomly chosen house ad and opens its address
// when tapped. Each time it is enabled it asks CustomAds for a new pick and picture (but for
// the enabling that shows a panel CustomAds has just filled).

#include <memory>
#include <string>

#include "scene/Component.h"
#include "scene/Handle.h"
#include "ui/PictureSprite.h"

namespace sky {
class Image;
}

namespace skylift {

class IAMAD : public sky::Component {
public:
    /// The slot's picture, on the same object as the slot (found there when not set).
    sky::Handle<sky::Image> _adImage;
    /// The address of the house ad shown.
    std::string myLink = "NULL";
    /// Keeps the picture shown alive.
    std::shared_ptr<sky::PictureSprite> picture;

    void OnEnable() override;
    /// Bound to the slot's tap.
    void OnMeClick();

    /// CustomAds fills the slot while its panel is still hidden; the enabling that shows the
    /// panel then keeps that picture instead of making a new pick.
    void KeepNextEnabling(bool keep) { keepNextEnabling_ = keep; }

private:
    bool keepNextEnabling_ = false;
};

}  // namespace skylift
