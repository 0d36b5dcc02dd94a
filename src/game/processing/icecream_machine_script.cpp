#include "game/processing/icecream_machine_script.h"

#include <algorithm>

#include "game/harvest/slice_script.h"
#include "game/player/stickman_controller.h"
#include "game/processing/production_script.h"
#include "platform/render/particle_system.h"
#include "platform/services/service_set.h"

namespace orchard {

void IcecreamMachineScript::Fields(FieldVisitor& _v) {
    BlenderScript::Fields(_v);
    _v.Data("icecreamCount", icecreamCount, AtLeast(0));
    _v.Data("effect", effect);
}

void IcecreamMachineScript::OnStart() {
    icecreamCount = 0;
    slices.clear();
}

bool IcecreamMachineScript::HasSpace() { return SliceCount() < maxAmount && !on; }

void IcecreamMachineScript::Update(float /*_dt*/) {}

void IcecreamMachineScript::AddSlice(SliceScript& _slice) {
    slices.push_back(Ref<SliceScript>(_slice));
    GetScene().Services().GetSound().Play("machine_feed");
    UpdateSliceText();
    if (SliceCount() >= maxAmount || StickmanController::Instance(GetScene()).ContainerEmpty()) TurnOn();
}

void IcecreamMachineScript::TurnOn() {
    if (on || slices.empty()) return;
    icecreamCount = SliceCount() / 2;
    StopAllRoutines();
    StartRoutine(SmoothieEffect(1.0f));
    on = true;
    started = false;
    GetScene().Services().GetSound().StartHum("icecream_hum", this);
}

Routine IcecreamMachineScript::SmoothieEffect(float _delay) {
    co_await Wait(_delay);
    started = true;
    for (const Ref<SliceScript>& s : slices)
        if (s) s->GetTransform().SetParent(&GetTransform(), true);
    StartRoutine(RemoveFruits());
}

Routine IcecreamMachineScript::RemoveFruits() {
    while (!slices.empty()) {
        Ref<SliceScript> s;
        bool present = BeginConsume(s);
        co_await Wait(0.1f);
        if (present) {
            if (effect) effect->Play(true);
            EndConsume(s);
        }
    }
    // The whole batch: a line asked for only 20 would leave a batch of 42 or
    // more slices unfinished and the machine on for ever. The line makes the
    // product that brings the count to 0, so a batch of one slice gives one.
    if (ProductionScript* line = Production()) line->Spawn(std::max(20, icecreamCount));
}

void IcecreamMachineScript::RemoveSmoothie(int32_t /*_amount*/) {
    icecreamCount -= 1;
    if (icecreamCount <= 0) {
        if (ProductionScript* line = Production()) line->Stop();
        on = false;
        GetScene().Services().GetSound().StopHum("icecream_hum", this);
    }
}

int32_t IcecreamMachineScript::OwedProducts() const {
    if (!on || !started) return 0;
    // The product that brings the count to 0 or below is the last.
    return std::max(icecreamCount, 1);
}

bool IcecreamMachineScript::ResumeBatch(int32_t _owed, const Color& /*_color*/) {
    if (_owed <= 0 || on) return true;
    icecreamCount = _owed;
    on = true;
    started = true;
    GetScene().Services().GetSound().StartHum("icecream_hum", this);
    if (ProductionScript* line = Production()) line->Spawn(std::max(20, icecreamCount));
    return true;
}

}  // namespace orchard
