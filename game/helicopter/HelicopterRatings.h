#pragma once
// What a helicopter's three store ratings mean in flight. The base tuning on the player's
// helicopter belongs to a rating of 50; each rating moves its flight values linearly, from 80 %
// of the base at 0 to 120 % at 100, so every helicopter flies every level:
//   speed         the forward force (top speed and pick-up)
//   acceleration  the ramp of the climb and descent forces (how quickly it answers lift)
//   handling      the turn rate, the sideways force and the roll into it

#include <cstdint>

namespace sky {
class Object;
}

namespace skylift {

class HelicopterController;

/// The share of the base tuning that a rating gives (ratings are clamped to 0..100).
float RatingFactor(int32_t rating);

/// Readies the model the player flies: the display spinners that the model's file brings
/// along for the hangar stop, and the flight values follow the model's ratings. A model
/// without ratings flies the base tuning.
void PrepareFlownModel(HelicopterController& heli, sky::Object& model);

}  // namespace skylift
