#pragma once
// The options screen's Controls page: a row per action with its key and its controller input,
// each a button. Taking one (a click, Enter or A) waits for the next key or button, which
// becomes the action's; one that another action has, or that the game keeps, is refused with a
// message, and Escape or Start (or five seconds of nothing) leaves the binding as it was. RESET
// DEFAULTS puts every action back. Every change is saved at once (ControlBindings). The rows are
// made from a row template when the page first opens, so that the list of actions lives in the
// code that reads them.

#include <string>
#include <vector>

#include "core/Math.h"
#include "helicopter/ControlBindings.h"
#include "reflect/Reflect.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {
class NavigationGroup;
class Text;
}  // namespace sky

namespace skylift {

/// A cell of a row: taking it makes the page wait for its action's new key or pad input.
class ControlsCell : public sky::Component {
public:
    /// The controller column (else the keyboard's).
    bool pad = false;
    /// Set by the page when it makes the row; Count: a cell that cannot be changed.
    ControlAction action = ControlAction::Count;

    void Choose();
};

class ControlsPage : public sky::Component {
public:
    /// The page; hidden until Open().
    sky::Handle<sky::Object> panel;
    /// Hidden while the page is open (the options card behind it).
    std::vector<sky::Handle<sky::Object>> hideWhileOpen;
    /// The columns the rows go into, top to bottom, `rowsPerColumn` each.
    std::vector<sky::Handle<sky::Object>> columns;
    int32_t rowsPerColumn = 8;
    float rowStep = 84;
    /// The template of a row: children "Label", "Key" and "Pad", the two cells buttons with a
    /// text child and a ControlsCell.
    std::string rowTemplate = "ControlsRow";
    /// What the page says: what to press, what was refused, what changed.
    sky::Handle<sky::Text> message;
    sky::Color cellColor{0.23f, 0.27f, 0.33f, 1};
    sky::Color listeningColor{0.95f, 0.75f, 0.15f, 1};
    sky::Color listeningTextColor{0.11f, 0.15f, 0.2f, 1};
    sky::Color refusedColor{1.0f, 0.55f, 0.45f, 1};
    sky::Color doneColor{0.55f, 0.9f, 0.6f, 1};
    /// The cells that cannot be changed (the sticks, pause).
    sky::Color fixedCellColor{0.16f, 0.2f, 0.25f, 1};
    sky::Color fixedTextColor{0.62f, 0.71f, 0.78f, 1};
    /// Seconds a cell waits for a key or button.
    float listenSeconds = 5;

    void OnFrame() override;
    void OnDisable() override;

    void Open();
    void Close();
    void OnClickReset();

    /// The action whose cell waits now (Count: none) and for which device.
    ControlAction Listening() const { return listening_; }
    bool ListeningForPad() const { return listeningPad_; }

    /// Waits for the action's new key (or pad input).
    void Listen(ControlAction action, bool pad);

    /// The name of a row's cells: "LadderKey", "LadderPad" (scripts press them by name).
    static std::string CellName(ControlAction action, bool pad);

private:
    struct Row {
        ControlAction action = ControlAction::Count;
        sky::Handle<sky::Object> key, pad;
    };
    void Build();
    void Refresh();
    void StopListening();
    void Say(const std::string& text, sky::Color color);
    sky::NavigationGroup* Group() const;

    std::vector<Row> rows_;
    bool built_ = false;
    ControlAction listening_ = ControlAction::Count;
    bool listeningPad_ = false;
    uint64_t listenFrame_ = 0;
    double listenSince_ = 0;
};

}  // namespace skylift
