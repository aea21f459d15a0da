// A mission that uses a scene effect: a neighbour on its own floor (refused).
#include "effects/Lamp.h"
