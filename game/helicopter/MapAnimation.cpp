/*
 * Swaps the small minimap and the full map through two methods registered by name; closing the map
 * and being disabled both bring the minimap back and turn the map camera off.
 */
#include "helicopter/MapAnimation.h"

#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(MapAnimation) {
    r.Field("miniMap", &MapAnimation::miniMap);
    r.Field("mapCamera", &MapAnimation::mapCamera);
    r.Method("MapOpened", &MapAnimation::MapOpened);
    r.Method("MapClosed", &MapAnimation::MapClosed);
}

void MapAnimation::MapOpened() {
    // Both handles are optional, and an unset one is skipped.
    if (miniMap) miniMap->SetActive(false);
}

void MapAnimation::MapClosed() {
    if (miniMap) miniMap->SetActive(true);
    GetObject().SetActive(false);
    if (mapCamera) mapCamera->SetActive(false);
}

void MapAnimation::OnDisable() {
    if (GetObject().MarkedForRemoval()) return;  // the scene is going
    if (miniMap) miniMap->SetActive(true);
    if (mapCamera) mapCamera->SetActive(false);
}

}  // namespace skylift
