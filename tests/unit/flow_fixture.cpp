#include "flow_fixture.h"

#include "reflect/Reflect.h"

namespace flowtest {

std::vector<std::string> gGuideCalls;

namespace {

// Stands in for a level's waypoint guide: writes down the calls it gets.
class FlowTestGuide : public sky::Component {
public:
    void WaypointEvent(int number) { gGuideCalls.push_back("event " + std::to_string(number)); }
    void ChangeTarget() { gGuideCalls.push_back("change"); }
};

SKY_REGISTER(FlowTestGuide) {
    r.Method("WaypointEvent", &FlowTestGuide::WaypointEvent);
    r.Method("ChangeTarget", &FlowTestGuide::ChangeTarget);
}

}  // namespace

}  // namespace flowtest
