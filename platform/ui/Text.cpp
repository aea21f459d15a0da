/*
 * Fits a label's string into its rectangle and paints it. Draw settles the pixel rectangle and
 * asks LayOut for lines and a pixel size; LayOut tries one or more sizes, breaking lines with
 * WrapText and measuring the outcome at each. The result stays in the label and is reused until an
 * input of the layout changes, so an unchanged label costs one key comparison before it is
 * painted.
 */
#include "ui/Text.h"

#include <algorithm>
#include <cmath>

namespace sky {

std::string WrapText(std::string_view text, float maxWidth, float pixelSize, const TextMeasure& measure) {
    std::string out;
    out.reserve(text.size());
    size_t paragraphStart = 0;
    while (true) {
        size_t paragraphEnd = text.find('\n', paragraphStart);
        std::string_view paragraph = text.substr(paragraphStart, paragraphEnd == std::string_view::npos
                                                                     ? std::string_view::npos
                                                                     : paragraphEnd - paragraphStart);
        // Greedy: each word goes on the current line while the line still fits.
        std::string line;
        size_t pos = 0;
        // A trailing space leaves pos equal to the size, still a valid start for substr, and gives
        // one last empty word.
        while (pos <= paragraph.size()) {
            size_t space = paragraph.find(' ', pos);
            std::string_view word =
                paragraph.substr(pos, space == std::string_view::npos ? std::string_view::npos : space - pos);
            // The first word of a line goes in unmeasured, which keeps an overwide word whole.
            // Spaces that open a paragraph yield empty words and vanish here, while doubled spaces
            // between words survive if they fit.
            if (line.empty()) {
                line = word;
            } else {
                std::string candidate = line + " " + std::string(word);
                if (measure(candidate, pixelSize).x <= maxWidth) {
                    line = std::move(candidate);
                } else {
                    out += line;
                    out += '\n';
                    line = word;
                }
            }
            if (space == std::string_view::npos) break;
            pos = space + 1;
        }
        out += line;
        if (paragraphEnd == std::string_view::npos) break;
        out += '\n';
        paragraphStart = paragraphEnd + 1;
    }
    return out;
}

TextLayout Text::LayOut(Vec2 rectSize, float canvasScale, const TextMeasure& measure) const {
    auto at = [&](float pixelSize) {
        TextLayout l;
        l.pixelSize = pixelSize;
        l.lines = wrap ? WrapText(text, rectSize.x, pixelSize, measure) : text;
        l.size = measure(l.lines, pixelSize);
        // Half a pixel of slack against rounding in the painter's measurements.
        l.fits = l.size.x <= rectSize.x + 0.5f && l.size.y <= rectSize.y + 0.5f;
        return l;
    };
    const float full = fontSize * canvasScale;
    TextLayout layout = at(full);
    if (!bestFit || layout.fits) return layout;
    // A minimum above the full size is capped, so best fit never enlarges; a minimum of zero or
    // below keeps the full-size layout.
    const float smallest = std::min(full, std::max(0.0f, minFontSize) * canvasScale);
    if (!(smallest > 0)) return layout;
    // The largest size that fits, found by halving the interval between the two bounds.
    TextLayout low = at(smallest);
    if (!low.fits) return low;
    // low is the layout at lo, which fits, while hi does not. From 28 to 72 pixels, the gap of 44
    // drops below 0.25 after eight halvings.
    float lo = smallest, hi = full;
    for (int i = 0; i < 12 && hi - lo > 0.25f; ++i) {
        float mid = (lo + hi) / 2;
        TextLayout m = at(mid);
        if (m.fits) {
            lo = mid;
            low = std::move(m);
        } else {
            hi = mid;
        }
    }
    return low;
}

void Text::Draw(UiPainter& painter, const UiRect& rect, const CanvasScaling& scaling) const {
    if (text.empty() || color.a <= 0 || !(fontSize > 0)) return;
    const float scale = scaling.Scale();
    // The bold copy sits a little to the right: keep room for it.
    const float boldOffset = bold ? std::max(1.0f, fontSize * scale / 32) : 0.0f;
    const Vec2 rectSize = rect.Size() - Vec2(boldOffset, 0);
    // Colour and alignment are left out since they change no line break or size; bold counts
    // through the narrowed width. The painter is in because its measurements decide the layout.
    const CacheKey key{&painter, text, rectSize, scale, fontSize, minFontSize, wrap, bestFit};
    if (!(cacheKey_ == key)) {
        cached_ = LayOut(rectSize, scale,
                         [&painter](std::string_view t, float px) { return painter.MeasureText(t, px); });
        cacheKey_ = key;
    }
    const float pixelSize = cached_.pixelSize;
    const UiRect plain{rect.min, rect.max - Vec2(boldOffset, 0)};
    painter.DrawText(plain, cached_.lines, pixelSize, color, alignment);
    if (bold) {
        UiRect shifted{plain.min + Vec2(boldOffset, 0), plain.max + Vec2(boldOffset, 0)};
        painter.DrawText(shifted, cached_.lines, pixelSize, color, alignment);
    }
}

SKY_REGISTER(Text) {
    r.Base<Graphic>();
    r.Field("text", &Text::text);
    r.Field("fontSize", &Text::fontSize);
    r.Field("alignment", &Text::alignment);
    r.Field("bold", &Text::bold);
    r.Field("wrap", &Text::wrap);
    r.Field("bestFit", &Text::bestFit);
    r.Field("minFontSize", &Text::minFontSize);
    r.Method("SetText", &Text::SetText);
}

}  // namespace sky
