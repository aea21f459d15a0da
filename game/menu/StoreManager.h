#pragma once
// The hangar store: browses the roster's display models one at a time, shows the name, price
// and ratings of the one on the turntable, buys it with coins and selects an owned one to fly
// ("SelectedHelicopter"). The coin total and the menu's views go through the main menu.

#include <cstdint>
#include <vector>

#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {
class Image;
class Text;
}  // namespace sky

namespace skylift {

class StoreHelicopter;

class StoreManager : public sky::Component {
public:
    /// The display models in browsing order, each with a StoreHelicopter.
    std::vector<sky::Handle<sky::Object>> storeHelicopters;
    /// The roster's instance in the store: when set, its children are the display models.
    sky::Handle<sky::Object> helicopterRoster;
    int32_t currentHelicopterIndex = 0;

    sky::Handle<sky::Text> nameText;
    sky::Handle<sky::Text> coinsPrice;
    sky::Handle<sky::Text> accelerationText;
    sky::Handle<sky::Text> speedText;
    sky::Handle<sky::Text> handlingText;
    sky::Handle<sky::Image> accelerationFillImage;
    sky::Handle<sky::Image> speedFillImage;
    sky::Handle<sky::Image> handlingFillImage;
    /// Shown over a helicopter that is not owned.
    sky::Handle<sky::Object> lockImage;
    /// Buys the shown helicopter; shown only while it is not owned.
    sky::Handle<sky::Object> UnlockButton;
    /// Selects the shown helicopter; shown only while it is owned and not the one flown.
    sky::Handle<sky::Object> selectButton;
    /// Says the shown helicopter is the one flown (in the select button's place).
    sky::Handle<sky::Object> selectedBadge;
    /// Shown while the shown helicopter is not owned and costs more than the coins held.
    sky::Handle<sky::Object> notEnoughCoins;
    /// The browse controls, each shown while there is a helicopter that way.
    sky::Handle<sky::Object> previousButton;
    sky::Handle<sky::Object> nextButton;

    void OnCreate() override;
    void OnFirstFrame() override;

    void OnClickNextButton();
    void OnClickPreviousButton();
    /// Buys the shown helicopter with coins; refused when it is owned or too dear.
    void OnClickUnlockHelicopter();
    /// Selects the shown helicopter when it is owned and closes the store.
    void OnSelectAnyHelicopter();

    /// Shows the name, price, ratings and lock state of the current helicopter.
    void SetHelicopterProperties();
    void UpdateLockState(StoreHelicopter& record);

    /// The record of the current helicopter (null when the roster is empty).
    StoreHelicopter* Current() const;

private:
    void Browse(int step);
};

}  // namespace skylift
