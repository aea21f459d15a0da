#pragma once
// Trees that bend in the storm's gusts. While it is enabled (on the storm's object, so only in
// a storm) it leans every tree within `reach` metres of the view downwind, more in a gust
// (StormWeather::GustAt), with a quick shiver on top; disabled, every tree stands straight
// again. A tree is an object with a "Trunk" and a "Crown" child; it leans about its foot.
// Only what is drawn moves: trees carry no colliders, and undrawn runs skip the work.

#include <vector>

#include "core/Math.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace skylift {

class WindSway : public sky::Component {
public:
    /// Lean in the strongest gust, degrees.
    float maxLean = 7;
    float reach = 260;

    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

    /// The trees it bends (found when it is enabled).
    size_t TreeCount() const { return trees_.size(); }

private:
    struct Tree {
        sky::Handle<sky::Object> object;
        sky::Quat rest;  ///< its own local rotation, standing straight
        float phase;     ///< its shiver's own timing
        bool leaning;
    };
    void StandStraight();

    std::vector<Tree> trees_;
};

}  // namespace skylift
