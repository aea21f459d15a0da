/*
 * Drains a row of fuel segments from the last in the list to the first, then shows that the tank
 * is empty. StartDecreasingFuel fills the row and starts a repeating tick; DecreaseFuelValue
 * lowers currentFillAmount for the segment at currentIndex and moves down one segment at a time
 * until the index passes 0. The refuel buttons follow on a timer, which HideRefuel cancels.
 */
#include "helicopter/FuelManager.h"

#include "reflect/Reflect.h"
#include "ui/Image.h"

namespace skylift {

SKY_REGISTER(FuelManager) {
    r.Field("RefillObject", &FuelManager::RefillObject);
    r.Field("refilWarningObject", &FuelManager::refilWarningObject);
    r.Field("RefuelButtons", &FuelManager::RefuelButtons);
    r.Field("fuelPoints", &FuelManager::fuelPoints);
    r.Field("refillTimeDuration", &FuelManager::refillTimeDuration);
    r.Method("StartDecreasingFuel", &FuelManager::StartDecreasingFuel);
    r.Method("DecreaseFuelValue", &FuelManager::DecreaseFuelValue);
    r.Method("ShowRefuelButtons", &FuelManager::ShowRefuelButtons);
    r.Method("HideRefuel", &FuelManager::HideRefuel);
    r.Method("GameOver", &FuelManager::GameOver);
}

void FuelManager::OnFirstFrame() { StartDecreasingFuel(); }

sky::Image* FuelManager::Segment(int32_t index) const {
    if (index < 0 || size_t(index) >= fuelPoints.size()) return nullptr;
    return fuelPoints[size_t(index)].Get();
}

void FuelManager::StartDecreasingFuel() {
    for (const auto& point : fuelPoints)
        if (point) point->SetFillAmount(1);
    // With no segments this is -1, so the very first tick already counts as an empty tank.
    currentIndex = int32_t(fuelPoints.size()) - 1;
    currentFillAmount = refillTimeDuration;
    // A drain already running is left on: a refuel mid-drain drains twice as fast.
    InvokeRepeating("DecreaseFuelValue", 0, 0.01f);
}

void FuelManager::DecreaseFuelValue() {
    // With the default segment size of 5, the amount falls from 5 to 1 in about 800 ticks, roughly
    // 8 s. The image shrinks from full to about 0.2 and is then set to 0.
    currentFillAmount -= 0.005f;
    if (currentFillAmount > 1) {
        if (sky::Image* s = Segment(currentIndex)) s->SetFillAmount(currentFillAmount / refillTimeDuration);
    } else {
        currentFillAmount = refillTimeDuration;
        if (sky::Image* s = Segment(currentIndex)) s->SetFillAmount(0);
        currentIndex -= 1;
    }
    if (currentIndex == 0 && refilWarningObject && !refilWarningObject->ActiveSelf())
        if (sky::Image* s = Segment(0); s && s->fillAmount < 0.75f) refilWarningObject->SetActive(true);
    if (currentIndex < 0) {
        if (refilWarningObject) refilWarningObject->SetActive(false);
        if (RefillObject) RefillObject->SetActive(true);
        // Without this cancel, each further tick would queue the refuel buttons again.
        CancelInvoke("DecreaseFuelValue");
        Invoke("ShowRefuelButtons", 6);
    }
}

void FuelManager::ShowRefuelButtons() {
    for (size_t i = 0; i < RefuelButtons.size() && i < 2; ++i)
        if (RefuelButtons[i]) RefuelButtons[i]->SetActive(true);
}

void FuelManager::HideRefuel() {
    // Buttons that are not out yet stay away too.
    CancelInvoke("ShowRefuelButtons");
    if (RefillObject) RefillObject->SetActive(false);
    for (const auto& button : RefuelButtons)
        if (button) button->SetActive(false);
}

void FuelManager::GameOver() { CancelInvoke("DecreaseFuelValue"); }

}  // namespace skylift
