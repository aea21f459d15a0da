// A level rule that tells the HUD: up a floor, through the HUD's blackboard (allowed).
#include "hud/GamePlayUiManager.h"
