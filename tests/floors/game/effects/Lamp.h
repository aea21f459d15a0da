#pragma once
// A scene effect.
