#include "autopilot/PilotFlight.h"

#include <algorithm>
#include <cmath>

#include "helicopter/HelicopterController.h"
#include "loop/Engine.h"
#include "physics/Rigidbody.h"
#include "scene/Object.h"

namespace skylift::autopilot {

namespace {

// The full stick turns the helicopter at TurnTiltForce degrees per second; the pilot asks for
// a turn rate in proportion to what is left to turn, less what the lag will still turn, and
// no faster than it turned before the quicker tuning.
constexpr float kTurnGain = 2.5f;    // per second
constexpr float kTurnRate = 40;      // degrees per second asked at most
constexpr float kSpeedGain = 0.06f;  // forward input per m/s of speed error
constexpr float kHoldBand = 0.3f;    // m/s of speed error a held button waits for
constexpr float kClimbBand = 0.25f;
constexpr float kBrake = 3.5f;    // m/s² a stopping leg plans to slow down with
constexpr float kNearRadius = 8;  // metres: closer than this a stopping leg stops turning
constexpr float kMaxClimb = 12, kMaxSink = 6, kLandingSink = 2.5f;

float Clamp1(float v) { return std::clamp(v, -1.0f, 1.0f); }

}  // namespace

float HeadingOf(sky::Vec3 d) { return glm::degrees(std::atan2(d.x, d.z)); }

sky::Vec3 DirectionOf(float heading) {
    const float r = glm::radians(heading);
    return sky::Vec3(std::sin(r), 0, std::cos(r));
}

sky::Vec3 Flat(sky::Vec3 v) { return sky::Vec3(v.x, 0, v.z); }

sky::Vec3 HeliState::Right() const {
    const sky::Vec3 f = Forward();
    return sky::Vec3(f.z, 0, -f.x);
}

bool HeliState::Read(const HelicopterController& heli, float frameTime) {
    const sky::Rigidbody* body = heli._RB.Get();
    if (!body) body = heli.GetObject().GetComponent<sky::Rigidbody>();
    if (!body) return false;
    const sky::Transform& root = heli.GetTransform();
    position = root.Position();
    velocity = body->velocity();
    heading = HeadingOf(root.Forward());
    step = sky::FixedStep();
    turnRate = step > 0 ? heli.hTilt.x / step : 0;
    fullTurnRate = std::max(heli.TurnTiltForce, 1.0f);
    // The turn follows the stick with a time constant of 1 / turnResponse (see TiltProcess).
    turnLag = 1.0f / std::max(heli.turnResponse, 0.1f) + 0.1f;
    forwardInput = heli.hMove.y;
    forwardResponse = heli.forwardResponse;
    topSpeed = body->drag > 0 ? std::min(heli.ForwardForce / body->drag, 80.0f) : 80.0f;
    grounded = heli.IsOnGround;
    engineOn = heli._engineCurrentSpeed > 0;
    gravity = body->useGravity;
    frameScale = frameTime * 60;
    return true;
}

Controls Track(const HeliState& s, const Steer& steer) {
    Controls c;
    const sky::Vec3 fwd = s.Forward(), right = s.Right();

    float h = 0;
    if (steer.turn) {
        const float err = sky::WrapAngle180(steer.heading - s.heading);
        const float most = std::min(kTurnRate, s.fullTurnRate);
        const float rate = std::clamp((err - s.turnRate * s.turnLag) * kTurnGain, -most, most);
        h = Clamp1(rate / s.fullTurnRate);
    }

    // The forward input that holds the wished speed, and the stick that gets the flight
    // model's input there (an accumulating input: this frame; a centred stick drops it to 0).
    float v = 0;
    const float u = glm::dot(s.velocity, fwd);
    const float want = Clamp1(steer.forward / std::max(s.topSpeed, 1.0f) + kSpeedGain * (steer.forward - u));
    if (s.forwardResponse > 0) {
        // The input follows the stick: the stick is the input wished for. Slowing down while
        // flying forwards is done by centring the stick: back would brake hard at once.
        if (std::abs(want) > 0.004f) v = want;
        if (want < 0 && u > HelicopterController::kBackBrakeUntil) v = 0;
    } else if (std::abs(want) > 0.004f) {
        const float perFrame = s.step * std::max(s.frameScale, 1e-3f);
        // Eased over a few frames: the stick moves as a thumb would, not in jumps.
        v = Clamp1((want - s.forwardInput) / (perFrame * 5));
        // Held where it is: the smallest nudge still keeps it from dropping.
        if (std::abs(v) < 1e-4f) v = want > 0 ? 1e-4f : -1e-4f;
    }
    c.stick = sky::Vec2(h, v);
    if (float len = glm::length(c.stick); len > 1) c.stick /= len;

    if (!s.grounded) {
        const float lateral = glm::dot(s.velocity, right);
        c.right = steer.lateral - lateral > kHoldBand;
        c.left = steer.lateral - lateral < -kHoldBand;
    }
    const float climbErr = steer.vertical - s.velocity.y;
    // On the ground only climbing works; the first climb starts the engine.
    c.climb =
        climbErr > kClimbBand || (s.grounded && steer.vertical > 0.5f) || (!s.engineOn && steer.vertical > 0);
    c.descend = !s.grounded && climbErr < -kClimbBand;
    return c;
}

Steer Navigate(const HeliState& s, const Leg& leg) {
    Steer st;
    st.heading = s.heading;
    const sky::Vec3 p = s.position;
    const sky::Vec3 toPoint = Flat(leg.point - p);
    const float dist = glm::length(toPoint);

    // Height: the point's, or higher where the way there passes over something.
    const float height = std::max(leg.point.y, leg.minHeight);
    const float sink = leg.landing && dist < 3 ? kLandingSink : kMaxSink;
    st.vertical = std::clamp((height - p.y) * 1.2f, -sink, kMaxClimb);

    if (leg.follow) {
        // Station keeping: the point's own velocity and a pull towards it.
        sky::Vec3 want = Flat(*leg.follow) + toPoint * 0.7f;
        if (float len = glm::length(want); len > leg.maxSpeed) want *= leg.maxSpeed / len;
        if (leg.face) {
            const sky::Vec3 look = Flat(*leg.face - p);
            if (glm::length(look) > 1) st.heading = HeadingOf(look);
        } else if (leg.hoverHeading && glm::length(toPoint) < kNearRadius) {
            st.heading = *leg.hoverHeading;
        } else if (glm::length(want) > 4) {
            st.heading = HeadingOf(want);
        } else {
            st.turn = false;
        }
        st.forward = glm::dot(want, s.Forward());
        st.lateral = std::clamp(glm::dot(want, s.Right()), -9.0f, 9.0f);
        return st;
    }

    sky::Vec3 aim = leg.point;
    float speed = leg.maxSpeed;
    if (leg.through) {
        // Bend onto the line through the point: aim at the line part of the way between
        // where we are level with and the point itself, then straight on through.
        const sky::Vec3 n = glm::normalize(Flat(*leg.through));
        const float along = glm::dot(Flat(leg.point - p), n);
        aim = along > 10 ? leg.point - n * (along * 0.45f) : leg.point + n * 15.0f;
        speed = std::min(leg.maxSpeed,
                         std::sqrt(leg.arriveSpeed * leg.arriveSpeed + 2 * kBrake * std::max(0.0f, along)));
    } else if (leg.arriveSpeed > 0) {
        speed = std::min(leg.maxSpeed, std::sqrt(leg.arriveSpeed * leg.arriveSpeed + 2 * kBrake * dist));
    } else if (dist < kNearRadius) {
        // Nearly there: hold the point without turning about it.
        const sky::Vec3 d = toPoint;
        st.turn = leg.hoverHeading.has_value();
        if (leg.hoverHeading) st.heading = *leg.hoverHeading;
        st.forward = std::clamp(glm::dot(d, s.Forward()) * 0.8f, -6.0f, 6.0f);
        st.lateral = std::clamp(glm::dot(d, s.Right()) * 0.8f, -6.0f, 6.0f);
        return st;
    } else {
        speed = std::min(leg.maxSpeed, std::sqrt(2 * kBrake * std::max(0.0f, dist - 1)));
    }

    const sky::Vec3 toAim = Flat(aim - p);
    if (glm::length(toAim) > 0.5f) st.heading = HeadingOf(toAim);
    // Slow down while the nose points elsewhere; sideways drift is taken out by sliding.
    const float err = std::abs(sky::WrapAngle180(st.heading - s.heading));
    const float facing = err > 80 ? 0.0f : std::cos(glm::radians(err));
    st.forward = speed * facing * facing;
    st.lateral = std::clamp(glm::dot(toAim, s.Right()) * 0.6f, -8.0f, 8.0f);
    if (err > 30) st.lateral = 0;
    return st;
}

}  // namespace skylift::autopilot
