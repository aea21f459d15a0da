/*
 * Steps through a list of helicopter models by one index, fills the labels, rating bars and
 * buttons from the current model's record, and sells or selects that helicopter. Browsing hides
 * the old model, moves the index and shows the new model before the panel is refreshed, because
 * the refresh reads the new model's record. Buying and selecting start from that same record,
 * write to the key-value store, flush it and recompute the buttons. A roster, when set, has to
 * fill the list in OnCreate before OnFirstFrame does the first refresh.
 */
#include "menu/StoreManager.h"

#include <string>

#include "core/Log.h"
#include "flow/FlowUtil.h"
#include "flow/GameConstants.h"
#include "flow/GameData.h"
#include "helicopter/StoreHelicopter.h"
#include "menu/MainMenuUiManager.h"
#include "reflect/Reflect.h"
#include "ui/Image.h"
#include "ui/Text.h"

namespace skylift {

// The strings are separate from the C++ identifiers: renaming a member leaves its registered name
// as it was until the string is changed too.
SKY_REGISTER(StoreManager) {
    r.Field("storeHelicopters", &StoreManager::storeHelicopters);
    r.Field("helicopterRoster", &StoreManager::helicopterRoster);
    r.Field("nameText", &StoreManager::nameText);
    r.Field("coinsPrice", &StoreManager::coinsPrice);
    r.Field("accelerationText", &StoreManager::accelerationText);
    r.Field("speedText", &StoreManager::speedText);
    r.Field("handlingText", &StoreManager::handlingText);
    r.Field("accelerationFillImage", &StoreManager::accelerationFillImage);
    r.Field("speedFillImage", &StoreManager::speedFillImage);
    r.Field("handlingFillImage", &StoreManager::handlingFillImage);
    r.Field("lockImage", &StoreManager::lockImage);
    r.Field("UnlockButton", &StoreManager::UnlockButton);
    r.Field("selectButton", &StoreManager::selectButton);
    r.Field("selectedBadge", &StoreManager::selectedBadge);
    r.Field("notEnoughCoins", &StoreManager::notEnoughCoins);
    r.Field("previousButton", &StoreManager::previousButton);
    r.Field("nextButton", &StoreManager::nextButton);
    r.Method("OnClickNextButton", &StoreManager::OnClickNextButton);
    r.Method("OnClickPreviousButton", &StoreManager::OnClickPreviousButton);
    r.Method("OnClickUnlockHelicopter", &StoreManager::OnClickUnlockHelicopter);
    r.Method("OnSelectAnyHelicopter", &StoreManager::OnSelectAnyHelicopter);
}

namespace {

// A label that is unset or gone is skipped, so a layout may leave one out.
void SetLabel(const sky::Handle<sky::Text>& label, const std::string& text) {
    if (sky::Text* t = label.Get()) t->SetText(text);
}

// Ratings are whole percentages: 75 gives the text "75%" and a bar filled to 0.75.
void ShowRating(const sky::Handle<sky::Text>& label, const sky::Handle<sky::Image>& bar, int32_t rating) {
    SetLabel(label, std::to_string(rating) + "%");
    if (sky::Image* image = bar.Get()) image->SetFillAmount(float(rating) / 100.0f);
}

// Either source is enough: the flag on the record, or a stored key under the helicopter's name,
// which a purchase writes. Only the key's presence counts, not its value.
bool Owned(const StoreHelicopter& record) { return record.isBought || Store().HasKey(record.myName); }

}  // namespace

void StoreManager::OnCreate() {
    // A roster replaces whatever list the field held; without one, that list is kept.
    if (sky::Object* roster = helicopterRoster.Get()) {
        storeHelicopters.clear();
        for (const auto& model : roster->Children()) storeHelicopters.emplace_back(model.get());
    }
    if (storeHelicopters.empty()) sky::LogError("StoreManager: the store has no helicopters to show");
}

void StoreManager::OnFirstFrame() {
    // The layout shows the first model; a layout that shows none still gets the current one.
    if (currentHelicopterIndex >= 0 && size_t(currentHelicopterIndex) < storeHelicopters.size())
        SetShown(storeHelicopters[size_t(currentHelicopterIndex)], true);
    SetHelicopterProperties();
}

// Null stands for three cases: an index outside the list, a handle whose model is gone, and a
// model without a StoreHelicopter. Callers have to check for it.
StoreHelicopter* StoreManager::Current() const {
    if (currentHelicopterIndex < 0 || size_t(currentHelicopterIndex) >= storeHelicopters.size())
        return nullptr;
    sky::Object* model = storeHelicopters[size_t(currentHelicopterIndex)].Get();
    return model ? model->GetComponent<StoreHelicopter>() : nullptr;
}

void StoreManager::SetHelicopterProperties() {
    StoreHelicopter* record = Current();
    if (!record) {
        sky::LogError("StoreManager: helicopter " + std::to_string(currentHelicopterIndex) +
                      " has no StoreHelicopter");
        return;
    }
    SetLabel(nameText, record->myName);
    SetLabel(coinsPrice, std::to_string(record->priceCoins));
    ShowRating(accelerationText, accelerationFillImage, record->myAcceleration);
    ShowRating(speedText, speedFillImage, record->mySpeed);
    ShowRating(handlingText, handlingFillImage, record->myHandling);
    UpdateLockState(*record);
    // With three models, the previous button shows at index 1 and 2 and the next button at 0 and
    // 1. Adding one on the left avoids size() - 1, which would wrap round for an empty list.
    SetShown(previousButton, currentHelicopterIndex > 0);
    SetShown(nextButton, size_t(currentHelicopterIndex) + 1 < storeHelicopters.size());
}

// Puts the controls in one of three states: not owned, owned, or owned and flown. It reads
// isBought and not the stored key, which is why OnClickUnlockHelicopter sets the flag before
// calling it.
void StoreManager::UpdateLockState(StoreHelicopter& record) {
    const bool owned = record.isBought;
    const std::string chosen = Store().GetString(GameConstants::PLAYER_PREFS_SelectedHelicopter);
    // With no choice stored, the default helicopter counts as the flown one, but still only when
    // it is owned.
    const bool flown = owned && record.myName == (chosen.empty() ? GameConstants::DefaultHelicopter : chosen);
    SetShown(lockImage, !owned);
    SetShown(UnlockButton, !owned);
    SetShown(selectButton, owned && !flown);
    SetShown(selectedBadge, flown);
    // Coins equal to the price are enough. Without GameData nothing counts as affordable, so the
    // notice shows for a helicopter that is not owned.
    const bool affordable = GameData::instance && GameData::instance->totalCoins >= record.priceCoins;
    SetShown(notEnoughCoins, !owned && !affordable);
}

// Stops at both ends instead of wrapping round: at index 0 a step of -1 gives -1, and nothing
// changes.
void StoreManager::Browse(int step) {
    const int32_t next = currentHelicopterIndex + step;
    if (next < 0 || size_t(next) >= storeHelicopters.size()) return;
    // The old index may itself be out of range, for instance -1 stepping to 0. The cast turns that
    // into a huge number and the hiding is skipped.
    if (size_t(currentHelicopterIndex) < storeHelicopters.size())
        SetShown(storeHelicopters[size_t(currentHelicopterIndex)], false);
    currentHelicopterIndex = next;
    // Showing the model creates its record the first time and refreshes its ownership.
    SetShown(storeHelicopters[size_t(currentHelicopterIndex)], true);
    SetHelicopterProperties();
}

void StoreManager::OnClickNextButton() { Browse(+1); }

void StoreManager::OnClickPreviousButton() { Browse(-1); }

void StoreManager::OnClickUnlockHelicopter() {
    StoreHelicopter* record = Current();
    if (!record) return;
    if (Owned(*record)) {
        // Nothing to buy: no coins are taken, and the controls catch up with the ownership.
        record->isBought = true;
        UpdateLockState(*record);
        return;
    }
    if (!GameData::instance) {
        sky::LogError("StoreManager: no GameData in this scene; nothing can be bought");
        return;
    }
    // A negative price would pass the coin check below, and subtracting it would add coins.
    if (record->priceCoins < 0) {
        sky::LogError("StoreManager: \"" + record->myName + "\" has a negative price; it is not sold");
        return;
    }
    // A reference, so the subtraction below changes the total held in GameData itself.
    int32_t& total = GameData::instance->totalCoins;
    if (total < record->priceCoins) return;

    total -= record->priceCoins;
    record->isBought = true;
    SetShown(lockImage, false);
    // The ownership key goes in before the coin total is flushed, so the one flush records
    // both: a game killed right after a purchase has either both or neither.
    Store().SetInt(record->myName, 1);
    // Without a menu the total is put in the store here, so that the flush below still covers the
    // payment.
    if (MainMenuUiManager::instance) {
        MainMenuUiManager::instance->UpdateCoins();
    } else {
        Store().SetInt("Coins", total);
        sky::LogError("StoreManager: no main menu; the coin labels stay as they are");
    }
    Store().Flush();
    sky::LogInfo("StoreManager: bought \"" + record->myName + "\" for " + std::to_string(record->priceCoins) +
                 " coins");
    UpdateLockState(*record);
}

void StoreManager::OnSelectAnyHelicopter() {
    StoreHelicopter* record = Current();
    if (!record) return;
    const std::string name = record->myName;
    if (!Store().HasKey(name) && !record->isBought) return;

    // Written before UpdateLockState, which reads this key back to choose between the select
    // button and the badge.
    Store().SetString(GameConstants::PLAYER_PREFS_SelectedHelicopter, name);
    Store().Flush();
    sky::LogInfo("StoreManager: selected \"" + name + "\"");
    MainMenuUiManager* menu = MainMenuUiManager::instance;
    if (menu) menu->UpdateMainMenuHelicopters(name);
    UpdateLockState(*record);
    // The menu takes over last, once the choice is stored and the store's own controls show it.
    if (menu) menu->OnClickStoreSelectButton();
}

}  // namespace skylift
