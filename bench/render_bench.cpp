// Render cost of a fixture city: 2,000 boxes, a sun with soft shadows, 1280x720, through the
// real window (SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise). Compared with a
// minimal instanced renderer drawing the same boxes in one call, in the same run. Run it with
// LP_NUM_THREADS unset and with LP_NUM_THREADS=2 to see how llvmpipe scales.
//
// Also reports the time from process start to the first presented frame. SKY_BENCH_SCREENSHOT=FILE
// writes that frame as a PNG.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "BenchWindow.h"
#include "core/Log.h"
#include "loop/Engine.h"
#include "render/Camera.h"
#include "render/Gl.h"
#include "render/Light.h"
#include "render/MeshBuilder.h"
#include "render/MeshRenderer.h"
#include "render/Window.h"

using namespace sky;
using namespace sky::gl;

namespace {

const auto kProcessStart = std::chrono::steady_clock::now();
constexpr int kWidth = 1280, kHeight = 720, kBoxes = 2000;

struct City {
    std::unique_ptr<Engine> engine;
    std::vector<Mat4> boxes;  ///< world matrices, for the minimal renderer
    double firstFrameSeconds = 0;
    Camera* camera = nullptr;
};

City& TheCity() {
    static City city = [] {
        City c;
        SetLogToStderr(false);
        c.engine = std::make_unique<Engine>(Engine::Config{"", 0.02f, 1.0f / 3.0f});
        bench::AddBenchWindow(*c.engine, kWidth, kHeight);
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
            c.boxes.push_back(r->GetTransform().LocalToWorld() * glm::scale(Mat4(1), r->size));
        }
        c.engine->RunFrame(1.0 / 60);
        WaitForGpu();
        c.firstFrameSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - kProcessStart).count();
        if (shot) {
            SaveScreenshot(shot);
            SetFrameCapture(false);
        }
        return c;
    }();
    return city;
}

void BM_CityFrame(benchmark::State& state) {
    City& city = TheCity();
    for (auto _ : state) {
        city.engine->RunFrame(1.0 / 60);
        WaitForGpu();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = LastFrameDrawCalls();
    state.counters["culled"] = LastFrameCulledObjects();
    state.counters["shadow_casters"] = LastFrameShadowCasters();
    state.counters["first_frame_s"] = city.firstFrameSeconds;
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.SetLabel(std::string("LP_NUM_THREADS=") + (threads ? threads : "unset") + ", " + GlVersion());
}
BENCHMARK(BM_CityFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The floor to compare with: the same boxes, one instanced call, a plain lit shader, no sky,
// shadows or fog, straight into the window's back buffer.
void BM_MinimalInstancedBoxes(benchmark::State& state) {
    City& city = TheCity();
    const char* vs = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aM0;
layout(location = 3) in vec4 aM1;
layout(location = 4) in vec4 aM2;
layout(location = 5) in vec4 aM3;
uniform mat4 uViewProjection;
out vec3 vNormal;
void main() {
    mat4 m = mat4(aM0, aM1, aM2, aM3);
    vNormal = mat3(m) * aNormal;
    gl_Position = uViewProjection * m * vec4(aPosition, 1.0);
})";
    const char* fs = R"(
in vec3 vNormal;
out vec4 fragColor;
void main() { fragColor = vec4(vec3(0.4 + 0.5 * max(normalize(vNormal).y, 0.0)), 1.0); })";
    GLuint program = BuildProgram("minimal", vs, fs);
    MeshData box = BuildMesh({MeshKind::Box});
    GLuint vao, vbo, ibo;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(box.vertices.size() * 4), box.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(12));
    glBindBuffer(GL_ARRAY_BUFFER, ibo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(city.boxes.size() * sizeof(Mat4)), city.boxes.data(),
                 GL_STATIC_DRAW);
    for (GLuint i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(2 + i);
        glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                              reinterpret_cast<const void*>(size_t(i) * 16));
        glVertexAttribDivisor(2 + i, 1);
    }
    Mat4 vp = city.camera->ProjectionMatrix(float(kWidth) / kHeight) * city.camera->ViewMatrix();
    for (auto _ : state) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.7f, 0.8f, 0.9f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glUseProgram(program);
        glUniformMatrix4fv(glGetUniformLocation(program, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(vp));
        glBindVertexArray(vao);
        glDrawArraysInstanced(GL_TRIANGLES, 0, GLsizei(box.VertexCount()), GLsizei(city.boxes.size()));
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    glBindVertexArray(0);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
}
BENCHMARK(BM_MinimalInstancedBoxes)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// Our renderer on the same boxes with the sun's shadows off: the cost of the shadow pass is
// the difference to BM_CityFrame.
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
}
BENCHMARK(BM_CityFrameNoShadows)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
