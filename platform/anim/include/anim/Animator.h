#pragma once
// An animation controller: named boolean parameters drive the AnimatorTrack components on
// the same object. Setting a parameter starts every track for its new value from wherever
// its target is; tracks advance only while the controller is enabled (a change made while it
// is disabled applies when it is enabled again).

#include <string>
#include <vector>

#include "anim/AnimatorTrack.h"
#include "scene/Component.h"

namespace sky {

class Animator : public Component {
public:
    /// Parameters that start true.
    std::vector<std::string> initiallyTrue;

    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    // One-argument forms for scene bindings and delayed calls.
    void SetTrue(std::string name) { SetBool(name, true); }
    void SetFalse(std::string name) { SetBool(name, false); }
    void Toggle(std::string name) { SetBool(name, !GetBool(name)); }
    /// True while some track is still moving.
    bool Playing() const { return !running_.empty(); }

    void OnCreate() override;
    void OnFrame() override;

private:
    struct Running {
        Handle<AnimatorTrack> track;
        Handle<Object> target;
        Vec3 fromPosition, fromScale;
        Quat fromRotation;
        float elapsed = 0;
    };
    void Start(AnimatorTrack& track);
    static bool Advance(Running& r, float dt);

    std::vector<std::pair<std::string, bool>> values_;
    std::vector<Running> running_;
};

}  // namespace sky
