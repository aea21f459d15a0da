#pragma once
// Shows the player where to go. When the level comes into play (the objective dialog's GO
// pressed, the fade-in over), its cut-scene camera (a CutSceneCameraDelay object) flies from
// the chase view up and over to the current objective and looks at it, until the camera switches
// itself off and the chase view behind the helicopter has the screen again. Later, when the
// next objective becomes current out of sight while the helicopter hovers (the tank filled, a
// person or a load taken on board), it looks at that one too, more briefly. Any key, pad button
// or tap skips a look; the controls rest while one plays.

#include <cstdint>

#include "core/Math.h"
#include "missions/CurrentObjective.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace skylift {

class LevelIntro : public sky::Component {
public:
    /// The cut-scene camera object (inactive until a look; carries a Camera and a
    /// CutSceneCameraDelay whose duration is the opening look's length).
    sky::Handle<sky::Object> shotCamera;
    /// Length of the later looks (seconds of game time).
    float lookSeconds = 2;
    /// The later looks are taken only while the helicopter is this slow (m/s), and only at an
    /// objective at least this far away (metres).
    float lookBelowSpeed = 4;
    float lookBeyond = 30;
    /// The camera's way: it ends this far from the objective (metres, as a share of the way,
    /// within the bounds), this much higher than it, and gets there in this share of the look.
    float shotDistanceShare = 0.3f;
    float shotNearest = 25, shotFarthest = 70;
    float shotRise = 0.45f;
    float travelShare = 0.45f;

    void OnFrame() override;
    void OnLateFrame() override;

    /// Starts a look at the objective, lasting `seconds` (0: the camera's own duration).
    void Show(const Objective& goal, float seconds = 0);
    /// True while a look plays.
    bool Showing() const;
    /// Ends a look at once.
    void Skip();
    /// True once the opening look has started (or has been passed over).
    bool Opened() const { return opened_; }

private:
    bool InPlay() const;
    /// A key, pad button or tap went down this frame, or a key or button is held (but the key
    /// or button that confirmed the objective dialog, held since the look began).
    bool AnyPress();
    /// A key or button that confirms a dialog is held now.
    static bool ConfirmHeld();
    /// The objective shows in the chase camera's picture, clear of the HUD.
    bool InSight(const Objective& goal) const;
    void Place();

    bool opened_ = false;
    /// The objective last seen, and since when a look at a new one waits (game time; -1: none).
    sky::Handle<sky::Object> lastObject_;
    Objective::Kind lastKind_ = Objective::Kind::None;
    double pendingSince_ = -1;
    /// The look under way: where it started, what it looks at, when it began (game time).
    Objective target_;
    sky::Vec3 fromPosition_{0}, fromAim_{0};
    double startedAt_ = 0;
    uint64_t startedFrame_ = 0;
    /// The confirming key or button was held when the look began and has not been let go.
    bool confirmHeld_ = false;
    float seconds_ = 0;
    float savedDuration_ = -1;
};

}  // namespace skylift
