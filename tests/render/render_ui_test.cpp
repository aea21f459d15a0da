#include <gtest/gtest.h>

#include "RenderFixture.h"
