#pragma once
// Names of render textures (a camera's target) and the ids the UI painter draws them by.
// Ids are stable for the process and never 0.

#include <cstdint>
#include <string>
#include <string_view>

namespace sky {

/// The id of the render texture with that name, made on first use; 0 for "".
uint32_t RenderTextureId(std::string_view name);
/// The name of an id ("" when unknown).
std::string RenderTextureName(uint32_t id);

}  // namespace sky
