#pragma once
// How the autopilot flies: what the helicopter is doing now (HeliState), what the pilot wants
// (a Leg to fly), and the two steps between them. Navigate turns a leg into wished speeds and
// a heading; Track turns those into stick and button positions, knowing how the flight model
// answers: the stick's forward axis builds up the forward input over time and drops it when
// centred, the turn and the nose follow with a lag, climb and descent are held buttons whose
// force ramps up while held, and sliding is a held button too.

#include <optional>

#include "autopilot/PilotHands.h"
#include "core/Math.h"

namespace skylift {
class HelicopterController;
}

namespace skylift::autopilot {

/// Heading of a direction, degrees: 0 along +z, 90 along +x (the yaw of the game's Euler angles).
float HeadingOf(sky::Vec3 direction);
/// The horizontal unit direction of a heading.
sky::Vec3 DirectionOf(float heading);
sky::Vec3 Flat(sky::Vec3 v);

struct HeliState {
    sky::Vec3 position{0};
    sky::Vec3 velocity{0};
    float heading = 0;
    /// Degrees per second the helicopter turns now, and at full stick; seconds the turn runs
    /// on after the stick centres.
    float turnRate = 0;
    float fullTurnRate = 40;
    float turnLag = 0.2f;
    /// The flight model's accumulated forward input, -1..1.
    float forwardInput = 0;
    /// The flight model's forwardResponse: above 0 the forward input follows the stick itself.
    float forwardResponse = 0;
    /// Forward speed that full forward input settles at.
    float topSpeed = 30;
    bool grounded = true;
    bool engineOn = false;
    /// Gravity still acts (before the first touch-down of a start on the ground).
    bool gravity = false;
    /// This frame's length against 1/60 s, and the physics step length.
    float frameScale = 1;
    float step = 0.02f;

    /// Reads the helicopter (false when it has no body).
    bool Read(const HelicopterController& heli, float frameTime);
    sky::Vec3 Forward() const { return DirectionOf(heading); }
    sky::Vec3 Right() const;
};

/// Speeds and a heading wished for this frame.
struct Steer {
    float heading = 0;
    /// Off: keep the heading the helicopter has.
    bool turn = true;
    float forward = 0;
    float lateral = 0;
    float vertical = 0;
};

/// One leg of a flight: to a point, then stop there or go on through it.
struct Leg {
    sky::Vec3 point{0};
    /// Speed wished on reaching the point; 0 stops and hovers there.
    float arriveSpeed = 0;
    float maxSpeed = 24;
    /// No lower than this on the way (obstacles); the point's own height near the end.
    float minHeight = 0;
    /// Cross the point along this horizontal direction (rings): the track bends onto the
    /// line through the point early enough to meet it straight.
    std::optional<sky::Vec3> through;
    /// Keep this heading while hovering at the point (else the one flown in with).
    std::optional<float> hoverHeading;
    /// Gentlest vertical speed when coming down onto the point (touching down).
    bool landing = false;
    /// The point moves with this velocity (a car to follow): keep station on it.
    std::optional<sky::Vec3> follow;
    /// Keep the nose towards this point while keeping station (a target to fire at).
    std::optional<sky::Vec3> face;
};

/// Distance within which a stopping leg counts as there.
inline constexpr float kHoverRadius = 1.5f;

Steer Navigate(const HeliState& s, const Leg& leg);
Controls Track(const HeliState& s, const Steer& steer);

}  // namespace skylift::autopilot
