// Does not compile: PhysicsImpl.h is private to the physics module.
#include "physics/PhysicsImpl.h"
