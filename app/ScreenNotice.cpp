/*
 * Queues short texts and draws them one at a time along the bottom of the window. ShowNotice adds
 * to a state shared by the whole program, and ScreenNotices::Render takes from its front once the
 * current notice has run out. The system must exist first: until its constructor sets systemLives,
 * new notices are dropped. Nothing here takes a lock, so both sides belong on one thread.
 */
#include "ScreenNotice.h"

#include <deque>
#include <utility>

#include "core/Log.h"

#ifdef SKYLIFT_HAS_WINDOW
#include "render/Window.h"
#include "ui/UiPainter.h"
#endif
#include "store/SettingsStore.h"

namespace skylift {

namespace {

struct Notice {
    std::string text;
    double seconds;
};

struct Notices {
    std::deque<Notice> queue;
    bool systemLives = false;
    bool watchSaving = false;
    bool savingSaid = false;
};

Notices& State() {
    static Notices notices;
    return notices;
}

#ifdef SKYLIFT_HAS_WINDOW
class ScreenNotices : public sky::EngineSystem {
public:
    ScreenNotices() { State().systemLives = true; }
    // Resetting everything also clears watchSaving, so a later system needs WatchSaving() called
    // again.
    ~ScreenNotices() override { State() = Notices{}; }

    void Render() override {
        Notices& s = State();
        if (s.watchSaving && !s.savingSaid) {
            if (std::string problem = sky::SettingsStore::Get().SaveProblem(); !problem.empty()) {
                // Set before queueing, so a problem that persists is not queued again on every
                // frame.
                s.savingSaid = true;
                ShowNotice("Progress cannot be saved: " + problem, 8);
            }
        }
        const double now = sky::Engine::Get().UnscaledTime();
        if (!showing_ && !s.queue.empty()) {
            showing_ = true;
            text_ = std::move(s.queue.front().text);
            // The time starts when the notice appears, not when it was queued: a 3-second notice
            // taken at 10 s stays until 13 s, however long it waited.
            until_ = now + s.queue.front().seconds;
            s.queue.pop_front();
            sky::LogInfo("on screen: " + text_);
        }
        if (!showing_) return;
        // The frame that ends a notice draws nothing; the next one in the queue starts a frame
        // later.
        if (now > until_) {
            showing_ = false;
            return;
        }
        Draw();
    }

private:
    // A dark strip along the bottom of the screen, sized for the window.
    void Draw() {
        sky::UiPainter* painter = sky::CurrentUiPainter();
        if (!painter) return;
        const sky::Vec2 window = sky::WindowSize();
        // The smaller ratio keeps the strip in proportion on any window shape. At 1280x720 unit is
        // 2/3, which makes the text size 20.
        const float unit = std::min(window.x / 1920.0f, window.y / 1080.0f);
        const float textSize = 30 * unit;
        const sky::Vec2 measured = painter->MeasureText(text_, textSize);
        const sky::Vec2 box(std::min(measured.x + 60 * unit, window.x - 20 * unit), 64 * unit);
        const sky::Vec2 min((window.x - box.x) / 2, window.y - box.y - 40 * unit);
        const sky::UiRect rect{min, min + box};
        painter->Begin(window);
        painter->DrawImage(rect, {sky::Color{0.06f, 0.09f, 0.13f, 0.85f}, "rounded"});
        painter->DrawText(rect, text_, textSize, sky::Color{1, 1, 1, 1}, sky::TextAlign::MiddleCenter);
        painter->End();
    }

    bool showing_ = false;
    std::string text_;
    double until_ = 0;
};
#endif

}  // namespace

std::unique_ptr<sky::EngineSystem> CreateScreenNotices() {
#ifdef SKYLIFT_HAS_WINDOW
    return std::make_unique<ScreenNotices>();
#else
    return nullptr;
#endif
}

void ShowNotice(std::string text, double seconds) {
    Notices& s = State();
    if (!s.systemLives) return;
    s.queue.push_back({std::move(text), seconds});
}

void WatchSaving() { State().watchSaving = true; }

}  // namespace skylift
