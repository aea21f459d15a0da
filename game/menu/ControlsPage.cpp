/*
 * Builds and runs a page that shows the key and controller bindings and lets them be changed. Open
 * makes the rows once and fills them from ControlBindings; Choose on a cell passes its action to
 * Listen. From then on OnFrame polls each frame until a key or button, a back press or the time
 * limit ends the wait, and the message text tells the outcome. listening_ carries the state: at
 * Count nothing is awaited, and StopListening does nothing.
 */
#include "menu/ControlsPage.h"

#include "core/Log.h"
#include "flow/FlowUtil.h"
#include "input/InputDevice.h"
#include "loop/Engine.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Navigation.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

namespace skylift {

SKY_REGISTER(ControlsCell) {
    r.Field("pad", &ControlsCell::pad);
    r.Method("Choose", &ControlsCell::Choose);
}

void ControlsCell::Choose() {
    // Build gives an action only to cells that can be changed; the others keep Count and stop
    // here.
    if (action == ControlAction::Count) return;
    // Found through the cell's parents, so the columns that receive the rows must lie under the
    // object with the ControlsPage.
    if (auto* page = GetObject().GetComponentInParent<ControlsPage>()) page->Listen(action, pad);
}

SKY_REGISTER(ControlsPage) {
    r.Field("panel", &ControlsPage::panel);
    r.Field("hideWhileOpen", &ControlsPage::hideWhileOpen);
    r.Field("columns", &ControlsPage::columns);
    r.Field("rowsPerColumn", &ControlsPage::rowsPerColumn);
    r.Field("rowStep", &ControlsPage::rowStep);
    r.Field("rowTemplate", &ControlsPage::rowTemplate);
    r.Field("message", &ControlsPage::message);
    r.Field("cellColor", &ControlsPage::cellColor);
    r.Field("listeningColor", &ControlsPage::listeningColor);
    r.Field("listeningTextColor", &ControlsPage::listeningTextColor);
    r.Field("refusedColor", &ControlsPage::refusedColor);
    r.Field("doneColor", &ControlsPage::doneColor);
    r.Field("fixedCellColor", &ControlsPage::fixedCellColor);
    r.Field("fixedTextColor", &ControlsPage::fixedTextColor);
    r.Field("listenSeconds", &ControlsPage::listenSeconds);
    r.Method("Open", &ControlsPage::Open);
    r.Method("Close", &ControlsPage::Close);
    r.Method("OnClickReset", &ControlsPage::OnClickReset);
}

namespace {

constexpr const char* kHint = "Choose a key or a button to change it.";

// Rows that show what cannot be changed, after the actions.
struct FixedRow {
    const char* label;
    const char* key;
    const char* pad;
};
// These rows count towards the total in Build, so a new entry also needs a free place in the
// columns.
constexpr FixedRow kFixedRows[] = {{"LOOK AROUND", "MOUSE DRAG", "RIGHT STICK"},
                                   {"PAUSE", "ESCAPE", "START"}};

sky::Object* Child(sky::Object& o, const char* name) {
    sky::Transform* t = o.GetTransform().Find(name);
    return t ? &t->GetObject() : nullptr;
}

void SetLabel(sky::Object* cell, const std::string& text) {
    if (!cell) return;
    if (auto* t = cell->GetComponentInChildren<sky::Text>(true)) t->SetText(text);
}

void SetCellColor(sky::Object* cell, sky::Color color) {
    if (auto* image = cell ? cell->GetComponent<sky::Image>() : nullptr) image->SetColor(color);
}

void SetTextColor(sky::Object* cell, sky::Color color) {
    if (auto* t = cell ? cell->GetComponentInChildren<sky::Text>(true) : nullptr) t->SetColor(color);
}

// A cell that cannot be changed reads as a plain note, not as a button.
void MakeFixed(sky::Object* cell, sky::Color background, sky::Color text) {
    if (!cell) return;
    if (auto* b = cell->GetComponent<sky::Button>()) b->SetInteractable(false);
    SetCellColor(cell, background);
    SetTextColor(cell, text);
}

}  // namespace

std::string ControlsPage::CellName(ControlAction action, bool pad) {
    return std::string(ActionInfo(action).id) + (pad ? "Pad" : "Key");
}

sky::NavigationGroup* ControlsPage::Group() const {
    sky::Object* p = panel.Get();
    return p ? p->GetComponent<sky::NavigationGroup>() : nullptr;
}

void ControlsPage::Build() {
    if (built_) return;
    // Set before the work, so a build cut short by a missing column or template is not tried again
    // at the next Open.
    built_ = true;
    // Zero or less falls back to 8, which also keeps the division and remainder below from
    // dividing by zero.
    const int perColumn = rowsPerColumn > 0 ? rowsPerColumn : 8;
    const size_t total = size_t(ControlAction::Count) + std::size(kFixedRows);
    auto& engine = sky::Engine::Get();
    for (size_t i = 0; i < total; ++i) {
        // With 8 rows per column, row 9 goes to column 1 at place 9 % 8 = 1, which a rowStep of 84
        // puts at y = -84.
        const size_t column = i / size_t(perColumn);
        sky::Object* parent = column < columns.size() ? columns[column].Get() : nullptr;
        if (!parent) {
            sky::LogWarning("ControlsPage: no column for row " + std::to_string(i));
            break;
        }
        sky::Object* row =
            engine.Instantiate(rowTemplate, sky::Vec3(0), sky::Quat(1, 0, 0, 0), &parent->GetTransform());
        if (!row) break;
        if (auto* rt = row->GetComponent<sky::RectTransform>())
            rt->anchoredPosition = sky::Vec2(0, -rowStep * float(i % size_t(perColumn)));
        sky::Object* key = Child(*row, "Key");
        sky::Object* pad = Child(*row, "Pad");
        // Past the actions, i counts into kFixedRows, so i equal to Count takes entry 0. These
        // rows are not added to rows_, so Refresh leaves their texts and colours alone.
        if (i >= size_t(ControlAction::Count)) {
            const FixedRow& fixed = kFixedRows[i - size_t(ControlAction::Count)];
            row->SetName(std::string("Fixed") + std::to_string(i));
            SetLabel(Child(*row, "Label"), fixed.label);
            for (auto [cell, text] : {std::pair{key, fixed.key}, std::pair{pad, fixed.pad}}) {
                SetLabel(cell, text);
                MakeFixed(cell, fixedCellColor, fixedTextColor);
            }
            continue;
        }
        const auto action = ControlAction(i);
        row->SetName(std::string(ActionInfo(action).id) + "Row");
        SetLabel(Child(*row, "Label"), ActionInfo(action).label);
        Row r;
        r.action = action;
        r.key = key;
        r.pad = pad;
        for (bool isPad : {false, true}) {
            sky::Object* cell = isPad ? pad : key;
            if (!cell) continue;
            cell->SetName(CellName(action, isPad));
            // An action without a controller input gets a fixed pad cell, but its row still joins
            // rows_, because its key can be changed and Refresh writes the pad cell's text.
            if (isPad && ActionInfo(action).pad == PadControl::None) {
                MakeFixed(cell, fixedCellColor, fixedTextColor);
                continue;
            }
            if (auto* c = cell->GetComponent<ControlsCell>()) c->action = action;
        }
        rows_.push_back(r);
    }
}

// Rewrites the rows from the current bindings. This also wipes the prompt and highlight that
// Listen puts on a cell, which is why StopListening ends with it.
void ControlsPage::Refresh() {
    for (const Row& r : rows_) {
        SetLabel(r.key.Get(), KeyLabel(ControlBindings::Key(r.action)));
        const PadControl pad = ControlBindings::Pad(r.action);
        SetLabel(r.pad.Get(),
                 ActionInfo(r.action).pad == PadControl::None ? "LEFT STICK" : PadControlLabel(pad));
        // A pad cell that cannot be changed is passed as null, which the colour helpers skip, so
        // it keeps the look MakeFixed gave it.
        for (sky::Object* cell :
             {r.key.Get(), ActionInfo(r.action).pad != PadControl::None ? r.pad.Get() : nullptr}) {
            SetCellColor(cell, cellColor);
            SetTextColor(cell, sky::Color{1, 1, 1, 1});
        }
    }
}

void ControlsPage::Say(const std::string& text, sky::Color color) {
    if (sky::Text* t = message.Get()) {
        t->SetText(text);
        t->SetColor(color);
    }
}

void ControlsPage::Open() {
    // Must come first, as Refresh can only fill rows that exist. The refresh itself runs at each
    // opening, so bindings changed since the last one show.
    Build();
    StopListening();
    Refresh();
    Say(kHint, sky::Color{1, 1, 1, 0.8f});
    for (const auto& o : hideWhileOpen) SetShown(o, false);
    SetShown(panel, true);
}

void ControlsPage::Close() {
    StopListening();
    SetShown(panel, false);
    for (const auto& o : hideWhileOpen) SetShown(o, true);
}

// Without this the navigation group could stay in listening mode after the page goes off in
// mid-wait.
void ControlsPage::OnDisable() { StopListening(); }

void ControlsPage::OnClickReset() {
    StopListening();
    ControlBindings::ResetDefaults();
    Refresh();
    Say("Every control is back to its default.", doneColor);
}

void ControlsPage::Listen(ControlAction action, bool pad) {
    // Restores a cell that was already waiting, so at most one waits at a time.
    StopListening();
    listening_ = action;
    listeningPad_ = pad;
    auto& engine = sky::Engine::Get();
    // The press that chose the cell is not the answer.
    listenFrame_ = engine.FrameCount();
    // Unscaled time lets the wait run out even while game time is slowed or stopped.
    listenSince_ = engine.UnscaledTime();
    // StopListening switches this off again, so each way out of the wait has to go through it.
    if (sky::NavigationGroup* group = Group()) group->SetListening(true);
    for (const Row& r : rows_)
        if (r.action == action) {
            sky::Object* cell = (pad ? r.pad : r.key).Get();
            SetLabel(cell, pad ? "PRESS A BUTTON" : "PRESS A KEY");
            SetCellColor(cell, listeningColor);
            SetTextColor(cell, listeningTextColor);
        }
    Say(std::string("Press the new ") + (pad ? "controller button" : "key") + " for " +
            ActionInfo(action).label + " (Escape or Start: keep it as it is).",
        listeningColor);
}

void ControlsPage::StopListening() {
    // Makes the call harmless when nothing is awaited, so Open, Close and OnDisable need not check
    // first.
    if (listening_ == ControlAction::Count) return;
    listening_ = ControlAction::Count;
    if (sky::NavigationGroup* group = Group()) group->SetListening(false);
    Refresh();
}

void ControlsPage::OnFrame() {
    if (listening_ == ControlAction::Count) return;
    auto& engine = sky::Engine::Get();
    // A cell chosen in frame 100 is first answered in frame 101.
    if (engine.FrameCount() <= listenFrame_) return;
    // Copied now because StopListening sets listening_ back to Count before the closing message is
    // shown.
    const ControlAction action = listening_;
    const std::string label = ActionInfo(action).label;
    sky::NavigationGroup* group = Group();
    // Tested ahead of the bindings, so a back press cancels the wait and is not taken as the new
    // key or button.
    if ((group && group->BackPressed()) || engine.UnscaledTime() - listenSince_ > listenSeconds) {
        StopListening();
        Say(label + " stays as it was.", sky::Color{1, 1, 1, 0.8f});
        return;
    }
    ControlBindings::Outcome outcome;
    if (listeningPad_) {
        const PadControl pad = ControlBindings::PadPressedNow();
        // Nothing pressed yet: the wait goes on, and the time limit above keeps running.
        if (pad == PadControl::None) return;
        outcome = ControlBindings::BindPad(action, pad);
        if (outcome.ok) outcome.message = label + " is now " + PadControlLabel(pad) + ".";
    } else {
        auto& input = engine.GetInput();
        sky::Key key = sky::Key::Unknown;
        // Takes the first pressed key in enum order, so of two that go down in the same frame the
        // one with the lower value wins. Value 0 is passed over.
        for (size_t k = 1; k < size_t(sky::Key::Count) && key == sky::Key::Unknown; ++k)
            if (input.KeyPressed(sky::Key(k))) key = sky::Key(k);
        if (key == sky::Key::Unknown) return;
        // Nothing else acts on the key that was bound.
        input.ConsumeKeyPress(key);
        // The press has been consumed before the outcome is known, so that holds for a refused key
        // as well.
        outcome = ControlBindings::BindKey(action, key);
        // Only success is worded here; a refusal keeps the message that came back with the
        // outcome.
        if (outcome.ok) outcome.message = label + " is now " + KeyLabel(key) + ".";
    }
    // A refusal ends the wait too, so the cell must be chosen again for another try. The refresh
    // inside shows the new binding, or the old one if it was refused.
    StopListening();
    Say(outcome.message, outcome.ok ? doneColor : refusedColor);
}

}  // namespace skylift
