/*
 * Scales the flight values of a helicopter by the ratings found on its model, and switches off the
 * model's own spinners.
 */
#include "helicopter/HelicopterRatings.h"

#include <algorithm>

#include "helicopter/HelicopterController.h"
#include "helicopter/StoreHeliFan.h"
#include "helicopter/StoreHelicopter.h"
#include "scene/Object.h"

namespace skylift {

// A rating of 75 gives 0.8 + 0.4 * 0.75 = 1.1, and 150 is clamped to 100 and gives 1.2.
float RatingFactor(int32_t rating) { return 0.8f + 0.4f * float(std::clamp(rating, 0, 100)) / 100.0f; }

void PrepareFlownModel(HelicopterController& heli, sky::Object& model) {
    // The flight model turns the rotors itself.
    for (StoreHeliFan* fan : model.GetComponentsInChildren<StoreHeliFan>(true)) fan->SetEnabled(false);

    const StoreHelicopter* ratings = model.GetComponent<StoreHelicopter>();
    if (!ratings) return;
    // The factors multiply the controller's values in place, so a second call on the same
    // controller would compound them.
    heli.ForwardForce *= RatingFactor(ratings->mySpeed);
    heli.engineSpeed *= RatingFactor(ratings->myAcceleration);
    const float handling = RatingFactor(ratings->myHandling);
    heli.TurnTiltForce *= handling;
    heli.sideMoveSpeed *= handling;
    heli.tiltSpeed *= handling;
}

}  // namespace skylift
