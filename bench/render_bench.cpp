// Render cost of a fixture city: 2,000 boxes on a ground plane, a sun with soft shadows, the
// sky, a HUD like the game's and a minimap camera (tests/scenes/templates/bench_hud.json), at
// 1280x720 through the real window (SDL's offscreen driver unless SDL_VIDEODRIVER says
// otherwise): the full Medium frame. Beside it, in the same run, its floor on this driver:
// the very meshes the frame's camera drew (the renderer's own culling), each with depth and one
// flat colour in one instanced call per shape, near to far, shown the same way, with no sky,
// shadows, HUD or minimap. BM_CityFrame / BM_CityFloor is the renderer's overhead over what the
// scene itself costs. Run it with LP_NUM_THREADS=2 and with it unset to see how llvmpipe scales.
//
// Also reports the time from process start to the first presented frame. SKY_BENCH_SCREENSHOT=FILE
// writes that frame as a PNG. SKY_BENCH_ITERATIONS=N runs exactly N frames per benchmark (for
// callgrind: bench/render_cost.sh counts the instructions of a frame of each).
// SKY_BENCH_WITHOUT=hud,minimap leaves those parts out, to see what each costs.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <tuple>

#include "BenchWindow.h"
#include "core/Log.h"
#include "loop/Engine.h"
#include "render/Camera.h"
#include "render/Gl.h"
#include "render/Light.h"
#include "render/MeshBuilder.h"
#include "render/MeshRenderer.h"
#include "render/Window.h"
#include "scene/Object.h"
#include "ui/UiSystem.h"

using namespace sky;
using namespace sky::gl;

namespace {

const auto kProcessStart = std::chrono::steady_clock::now();
constexpr int kWidth = 1280, kHeight = 720, kBoxes = 2000;

struct City {
    std::unique_ptr<Engine> engine;
    double firstFrameSeconds = 0;
    Camera* camera = nullptr;
};

City& TheCity() {
    static City city = [] {
        City c;
        SetLogToStderr(false);
        c.engine = std::make_unique<Engine>(Engine::Config{SKY_TEST_SCENES, 0.02f, 1.0f / 3.0f});
        bench::AddBenchWindow(*c.engine, kWidth, kHeight);
        UiSystem* ui = AddUi(*c.engine);
        const Vec2 size = WindowSize();
        ui->SetWindowSize(int(size.x), int(size.y));
        c.engine->AddSystem(CreatePresentSystem());
        const char* shot = std::getenv("SKY_BENCH_SCREENSHOT");
        SetFrameCapture(shot != nullptr);

        Object* sun = c.engine->CreateObject("Sun");
        sun->GetTransform().SetEulerAngles(Vec3(50, 30, 0));
        sun->AddComponent<Light>()->shadows = ShadowMode::Soft;
        Object* cam = c.engine->CreateObject("Camera");
        cam->GetTransform().SetPosition(Vec3(0, 60, -120));
        cam->GetTransform().SetEulerAngles(Vec3(25, 0, 0));
        c.camera = cam->AddComponent<Camera>();
        Object* ground = c.engine->CreateObject("Ground");
        auto* g = ground->AddComponent<MeshRenderer>();
        g->mesh = MeshKind::Plane;
        g->size = Vec3(600, 1, 600);
        g->color = Color{0.4f, 0.5f, 0.35f, 1};
        // Blocks on a grid with streets, heights varying like a small city.
        for (int i = 0; i < kBoxes; ++i) {
            int gx = i % 45, gz = i / 45;
            float h = 4 + float((gx * 7 + gz * 13) % 23);
            Object* o = c.engine->CreateObject("Block");
            o->GetTransform().SetPosition(Vec3((gx - 22) * 8.0f, h / 2, (gz - 22) * 8.0f));
            auto* r = o->AddComponent<MeshRenderer>();
            r->size = Vec3(5, h, 5);
            r->color = Color{0.6f + 0.02f * float(gx % 10), 0.6f, 0.65f, 1};
        }
        // The HUD and the minimap of the game scene, in their places.
        Object* hud = c.engine->Instantiate("bench_hud", Vec3(0), Quat(1, 0, 0, 0));
        const std::string without = std::getenv("SKY_BENCH_WITHOUT") ? std::getenv("SKY_BENCH_WITHOUT") : "";
        if (without.find("hud") != std::string::npos)
            hud->GetTransform().Find("Hud")->GetObject().SetActive(false);
        if (without.find("minimap") != std::string::npos) {
            hud->GetTransform().Find("MapCamera")->GetObject().SetActive(false);
            hud->GetTransform().Find("Hud/Minimap")->GetObject().SetActive(false);
        }
        c.engine->RunFrame(1.0 / 60);
        WaitForGpu();
        c.firstFrameSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - kProcessStart).count();
        if (shot) {
            SaveScreenshot(shot);
            SetFrameCapture(false);
        }
        // Past the frames after which unmoved objects count as still (their shadows then kept).
        for (int i = 0; i < 30; ++i) c.engine->RunFrame(1.0 / 60);
        WaitForGpu();
        return c;
    }();
    return city;
}

void Label(benchmark::State& state) {
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.SetLabel(std::string("LP_NUM_THREADS=") + (threads ? threads : "unset") + ", " + GlVersion());
}

void BM_CityFrame(benchmark::State& state) {
    City& city = TheCity();
    int layerDraws = 0;
    for (auto _ : state) {
        city.engine->RunFrame(1.0 / 60);
        WaitForGpu();
        layerDraws += LastFrameStats().shadowLayerDraws;
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["shadow_layer_draws"] = double(layerDraws) / double(state.iterations());
    state.counters["draw_calls"] = LastFrameDrawCalls();
    state.counters["culled"] = LastFrameCulledObjects();
    state.counters["drawn"] = LastFrameDrawnObjects();
    state.counters["shadow_casters"] = LastFrameShadowCasters();
    state.counters["first_frame_s"] = city.firstFrameSeconds;
    Label(state);
}

// The floor: what the full frame's camera drew (after the renderer's culling), depth-tested in
// one flat colour, one instanced call per shape with the instances near to far, then shown.
void BM_CityFloor(benchmark::State& state) {
    City& city = TheCity();
    city.engine->RunFrame(1.0 / 60);
    WaitForGpu();
    const std::vector<const MeshRenderer*> visible = LastFrameScreenObjects();
    const char* vs = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aM0;
layout(location = 3) in vec4 aM1;
layout(location = 4) in vec4 aM2;
layout(location = 5) in vec4 aM3;
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * mat4(aM0, aM1, aM2, aM3) * vec4(aPosition, 1.0); })";
    const char* fs = R"(
out vec4 fragColor;
void main() { fragColor = vec4(0.5, 0.55, 0.6, 1.0); })";
    GLuint program = BuildProgram("floor", vs, fs);

    const Vec3 eye = city.camera->GetTransform().Position(), forward = city.camera->GetTransform().Forward();
    struct Shape {
        GLuint vao = 0, vbo = 0, ebo = 0, instances = 0;
        GLsizei count = 0, instanceCount = 0;
        bool ground = false;
    };
    std::map<std::tuple<int, int, float>, std::vector<std::pair<float, Mat4>>> byShape;
    for (const MeshRenderer* r : visible) {
        const Mat4 model = r->GetTransform().LocalToWorld() * glm::scale(Mat4(1), r->MeshScale());
        const MeshShape shape = r->Shape();
        byShape[{int(shape.kind), shape.segments, shape.param}].emplace_back(
            glm::dot(Vec3(model[3]) - eye, forward), model);
    }
    std::vector<Shape> shapes;
    for (auto& [key, instances] : byShape) {
        const MeshData mesh = BuildMesh({MeshKind(std::get<0>(key)), std::get<1>(key), std::get<2>(key)});
        // Welded positions, indexed: each corner shaded once, as the renderer's own meshes.
        std::vector<float> positions;
        std::vector<uint32_t> indices;
        for (size_t i = 0; i < mesh.VertexCount(); ++i) {
            const float* p = &mesh.vertices[i * 6];
            size_t found = positions.size() / 3;
            for (size_t j = 0; j < positions.size() / 3; ++j)
                if (positions[j * 3] == p[0] && positions[j * 3 + 1] == p[1] &&
                    positions[j * 3 + 2] == p[2]) {
                    found = j;
                    break;
                }
            if (found == positions.size() / 3) positions.insert(positions.end(), p, p + 3);
            indices.push_back(uint32_t(found));
        }
        std::sort(instances.begin(), instances.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<Mat4> matrices;
        for (const auto& [depth, m] : instances) matrices.push_back(m);
        Shape s;
        s.ground = MeshKind(std::get<0>(key)) == MeshKind::Plane;
        s.count = GLsizei(indices.size());
        s.instanceCount = GLsizei(matrices.size());
        glGenVertexArrays(1, &s.vao);
        glGenBuffers(1, &s.vbo);
        glGenBuffers(1, &s.ebo);
        glGenBuffers(1, &s.instances);
        glBindVertexArray(s.vao);
        glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(positions.size() * 4), positions.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, s.instances);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(matrices.size() * sizeof(Mat4)), matrices.data(),
                     GL_STATIC_DRAW);
        for (GLuint i = 0; i < 4; ++i) {
            glEnableVertexAttribArray(2 + i);
            glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                                  reinterpret_cast<const void*>(size_t(i) * 16));
            glVertexAttribDivisor(2 + i, 1);
        }
        glBindVertexArray(0);
        shapes.push_back(s);
    }
    // What stands on the ground first: it hides much of it.
    std::stable_sort(shapes.begin(), shapes.end(),
                     [](const Shape& a, const Shape& b) { return !a.ground && b.ground; });

    const Mat4 vp = city.camera->ProjectionMatrix(float(kWidth) / kHeight) * city.camera->ViewMatrix();
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    for (auto _ : state) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.7f, 0.8f, 0.9f, 1);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        // Back faces left out, as by the renderer (its view flips z: outward faces wind clockwise).
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
        glUseProgram(program);
        glUniformMatrix4fv(glGetUniformLocation(program, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(vp));
        for (const Shape& s : shapes) {
            glBindVertexArray(s.vao);
            glDrawElementsInstanced(GL_TRIANGLES, s.count, GL_UNSIGNED_INT, nullptr, s.instanceCount);
        }
        glBindVertexArray(0);
        SDL_GL_SwapWindow(window);
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["drawn"] = double(visible.size());
    Label(state);
    for (Shape& s : shapes) {
        glDeleteBuffers(1, &s.vbo);
        glDeleteBuffers(1, &s.ebo);
        glDeleteBuffers(1, &s.instances);
        glDeleteVertexArrays(1, &s.vao);
    }
    glDeleteProgram(program);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

// The full frame with the sun's shadows off: the shadows' share is the difference to BM_CityFrame.
void BM_CityFrameNoShadows(benchmark::State& state) {
    City& city = TheCity();
    Light* sun = Light::Sun();
    sun->shadows = ShadowMode::None;
    for (auto _ : state) {
        city.engine->RunFrame(1.0 / 60);
        WaitForGpu();
    }
    sun->shadows = ShadowMode::Soft;
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    Label(state);
}

const bool kRegistered = [] {
    const char* iterations = std::getenv("SKY_BENCH_ITERATIONS");
    const int n = iterations ? std::atoi(iterations) : 0;
    for (auto [name, f] : {std::pair{"BM_CityFrame", &BM_CityFrame}, std::pair{"BM_CityFloor", &BM_CityFloor},
                           std::pair{"BM_CityFrameNoShadows", &BM_CityFrameNoShadows}}) {
        auto* b = benchmark::RegisterBenchmark(name, f)->Unit(benchmark::kMillisecond)->UseRealTime();
        if (n > 0)
            b->Iterations(n);
        else
            b->MinTime(2.0);
    }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
