/*
 * Turns an image's sprite, colour and fill into one style for the UI painter, and tells whether a
 * sprite name exists, first among the built-in names and then as a .png file among the assets.
 */
#include "ui/Image.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "loop/Engine.h"
#include "scene/Object.h"

namespace sky {

bool SpriteExists(std::string_view name) {
    for (std::string_view builtIn : kBuiltInSprites)
        if (name == builtIn) return true;
    if (name.find("..") != std::string_view::npos || name.front() == '/' || !Engine::Exists()) return false;
    std::error_code ec;
    // The error code makes a failed file lookup return false instead of throwing.
    return std::filesystem::is_regular_file(Engine::Get().AssetPath("sprites", std::string(name), ".png"),
                                            ec);
}

void Image::Draw(UiPainter& painter, const UiRect& rect, const CanvasScaling&) const {
    if (color.a <= 0) return;  // invisible hit areas draw nothing
    UiImageStyle style;
    style.color = color;
    style.sprite = sprite;
    style.fill = fillMethod;
    // clamp passes NaN through, as comparisons with it are false, so NaN is drawn as empty.
    style.fillAmount = std::isnan(fillAmount) ? 0.0f : std::clamp(fillAmount, 0.0f, 1.0f);
    style.rotation = GetTransform().EulerAngles().z;
    painter.DrawImage(rect, style);
}

SKY_REGISTER(Image) {
    r.Base<Graphic>();
    r.Field("sprite", &Image::sprite).Names("sprite");
    r.Field("fillMethod", &Image::fillMethod);
    r.Field("fillAmount", &Image::fillAmount);
    r.Method("SetFillAmount", &Image::SetFillAmount);
}

}  // namespace sky
