/*
 * Holds the hook log that FieldProbe's creation and start steps append to, and registers the
 * component types that scene texts in the data tests name as strings.
 */
#include "data_test_components.h"

#include "app/game_session.h"
#include "platform/scene/component_registry.h"

namespace orchard::test {

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

void FieldProbe::OnCreate() {
    Log().push_back("create:" + Owner().Name());
    drawnInCreate = Rand().Value();
}

void FieldProbe::OnStart() { Log().push_back("start:" + Owner().Name()); }

void RegisterDataTestComponents() {
    // A function-local static is initialised once, so repeated calls from fixtures add no type
    // twice.
    static bool done = [] {
        RegisterAllComponents();
        ComponentRegistry& r = ComponentRegistry::Global();
        r.Add<FieldProbe>("FieldProbe");
        r.Add<PressCounter>("PressCounter");
        r.Add<RangeProbe>("RangeProbe");
        r.Add<EmptyByDefault>("EmptyByDefault");
        r.AddOperation("PressCounter", "Count", &PressCounter::Count);
        return true;
    }();
    (void)done;
}

}  // namespace orchard::test
