#pragma once
// The full-screen map: hides the small minimap while open and tidies up when closed. Its
// opening and closing animations call MapOpened and MapClosed when they end.

#include "scene/Component.h"
#include "scene/Handle.h"

namespace skylift {

class MapAnimation : public sky::Component {
public:
    sky::Handle<sky::Object> miniMap;
    sky::Handle<sky::Object> mapCamera;

    void MapOpened();
    void MapClosed();
    /// Put away by something else while open (a level starting): the minimap comes back.
    void OnDisable() override;
};

}  // namespace skylift
