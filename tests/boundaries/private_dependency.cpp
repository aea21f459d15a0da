// Does not compile: the UI uses input devices privately, so its users do not see them.
#include "input/Gamepads.h"
