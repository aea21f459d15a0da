#pragma once
// The full-screen map: hides the small minimap while open and tidies up when closed.

#include "scene/Component.h"
#include "scene/Handle.h"

namespace skylift {

class MapAnimation : public sky::Component {
public:
    sky::Handle<sky::Object> miniMap;
    sky::Handle<sky::Object> mapCamera;

    void MapOpened();
    void MapClosed();
};

}  // namespace skylift
