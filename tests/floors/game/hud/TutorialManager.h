#pragma once
// A HUD part that is no blackboard.
