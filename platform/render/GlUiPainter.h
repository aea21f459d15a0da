#pragma once
// The UI painter over OpenGL ES: 2D quads in window pixels with the built-in procedural
// sprites, fills and rotation, text from the font atlas and render textures, batched into as
// few draw calls as the textures allow.
//
// Built-in sprites fill their rectangle: "circle", "ring" (a band of the outer 28 %),
// "rounded" (corners of a fifth of the shorter side), "star" (five points, one up), "arrow" and
// "triangle" (pointing up), "gradient" (the colour darkening to 60 % towards the bottom).
// Fills: Horizontal from the left, Vertical from the bottom, Radial clockwise from the top.
// Rotation turns counter-clockwise on screen about the rectangle's centre.

#include <map>
#include <string>
#include <vector>

#include "render/Font.h"
#include "render/Gl.h"
#include "ui/UiPainter.h"

namespace sky {

class GlRenderer;

class GlUiPainter : public UiPainter {
public:
    explicit GlUiPainter(GlRenderer& renderer);
    ~GlUiPainter() override;
    /// Builds the UI shader; false with the reason. Texts use the renderer's font.
    bool Init(std::string* error);

    /// The framebuffer and its size in pixels the next Begin draws into.
    void SetTarget(GLuint fbo, int width, int height);

    void Begin(Vec2 windowSize) override;
    void DrawImage(const UiRect& rect, const UiImageStyle& style) override;
    void DrawText(const UiRect& rect, std::string_view text, float pixelSize, Color color,
                  TextAlign align) override;
    void DrawTexture(const UiRect& rect, uint32_t textureId, Color tint) override;
    Vec2 MeasureText(std::string_view text, float pixelSize) override;
    void End() override;

    int DrawCalls() const { return drawCalls_; }

private:
    struct Vertex {
        float position[2];
        float uv[2];
        float color[4];
        float params[4];  ///< sprite kind, fill method, fill amount, the kind's detail in its group
        float size[2];
    };
    void Quad(const UiRect& rect, Vec2 uvMin, Vec2 uvMax, Color color, int kind, FillMethod fill,
              float amount, float rotation, GLuint texture);
    void Flush();
    GLuint SpriteTexture(const std::string& name);
    /// The program of a group of sprite kinds (with the radial fill or not), built when first needed.
    GLuint ProgramFor(int group, bool radial);
    /// A run-time picture (ui/PictureSprite.h), uploaded on first use.
    GLuint PictureTexture(const std::string& name);
    void DropUnusedPictures();

    GlRenderer& renderer_;
    Font& font_;  ///< the renderer's: one atlas for the UI and world text
    std::map<int, GLuint> programs_;
    GLuint vao_ = 0, vbo_ = 0, whiteTexture_ = 0;
    GLuint fbo_ = 0;
    int width_ = 0, height_ = 0;
    Vec2 windowSize_{1};
    bool inFrame_ = false;
    GLuint batchTexture_ = 0;
    int batchGroup_ = 0;
    bool batchRadial_ = false;
    std::vector<Vertex> vertices_;
    std::map<std::string, GLuint> sprites_;
    std::map<std::string, GLuint> pictures_;
    int drawCalls_ = 0;
};

}  // namespace sky
