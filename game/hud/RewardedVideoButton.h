#pragma once
// A button that offers a rewarded video (the out-of-fuel card's WATCH AD). It stays hidden
// while the game has no rewarded-video service, so it is never a dead control; with one, its
// click asks for a video and the button's other bindings grant the reward.

#include <string>

#include "scene/Component.h"

namespace skylift {

class RewardedVideoButton : public sky::Component {
public:
    /// The registered type of the rewarded-video service and its show operation.
    std::string serviceType = "VexaAds";
    std::string showMethod = "ShowRewardedVideoAd";

    void OnEnable() override;
    /// Asks the service for a video (bound to the button's click).
    void Watch();

    /// The live, enabled service component, or null.
    sky::Component* Service() const;
};

}  // namespace skylift
