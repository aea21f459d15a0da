// Does not compile: anim did not declare the renderer.
#include "render/Camera.h"
