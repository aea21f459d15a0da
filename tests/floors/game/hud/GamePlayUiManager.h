#pragma once
// The HUD's blackboard.
