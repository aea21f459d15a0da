#pragma once
// Something that renders into a texture the UI can show (a camera with a render target).

#include <cstdint>

namespace sky {

class TextureSource {
public:
    virtual ~TextureSource() = default;
    /// The painter's id of the texture; 0 while there is none.
    virtual uint32_t TextureId() const = 0;
};

}  // namespace sky
