/*
 * Finds its own image when none is set and hands it to CustomAds for a picture; a tap opens
 * whatever address that load left in myLink.
 */
#include "ads/IAMAD.h"

#include <utility>

#include "ads/CustomAds.h"
#include "core/Log.h"
#include "reflect/Reflect.h"
#include "system/OpenAddress.h"
#include "ui/Image.h"

namespace skylift {

SKY_REGISTER(IAMAD) {
    r.Field("_adImage", &IAMAD::_adImage);
    r.Method("OnMeClick", &IAMAD::OnMeClick);
}

void IAMAD::OnEnable() {
    if (!_adImage) _adImage = GetObject().GetComponent<sky::Image>();
    // The exchange clears the flag as it reads it, so only one enabling is skipped.
    if (std::exchange(keepNextEnabling_, false)) return;
    if (CustomAds::instance)
        CustomAds::instance->LoadAdImageFunc(_adImage);
    else
        sky::LogInfo("IAMAD: there is no CustomAds in this run");
}

void IAMAD::OnMeClick() {
    if (myLink == "NULL") return;  // nothing shown yet
    sky::OpenAddress(myLink);
}

}  // namespace skylift
