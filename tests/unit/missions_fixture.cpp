#include "missions_fixture.h"

#include "reflect/Reflect.h"

namespace missiontest {

std::vector<std::string> gNotes;

namespace {

// Receives the fixture levels' waypoint events.
class MissionTestNotes : public sky::Component {
public:
    void Note(std::string text) { gNotes.push_back(std::move(text)); }
};

SKY_REGISTER(MissionTestNotes) { r.Method("Note", &MissionTestNotes::Note); }

}  // namespace

}  // namespace missiontest
