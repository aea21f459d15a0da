// A camera that asks the HUD's tutorial directly: up a floor (refused).
#include "hud/TutorialManager.h"
