/*
 * Picks one purchase for the guide by running build zones, upgrade zones and panel buttons through
 * the same comparison. CheapestAffordable turns each candidate into a cost, a rank and a point,
 * and keeps the best so far in _out. Zones supply their cost from their own counters, while a
 * panel's prices are read back from the text on its buttons, so the format of those labels matters
 * here.
 */
#include "game/guide/guide_purchase.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "game/construction/build_script.h"
#include "game/construction/upgrade_handler.h"
#include "game/construction/upgrade_script.h"
#include "game/core/scene_names.h"
#include "platform/physics/collider.h"
#include "platform/scene/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"

namespace orchard {

namespace {
float Flat(const Vec3& _a, const Vec3& _b) {
    const float dx = _a.x - _b.x, dz = _a.z - _b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The spot's tag decides which panel it opens. No handler or another tag gives null, and the
// caller then skips the spot.
const CanvasGroup* PanelOf(const UpgradeHandler* _handler, const GameObject& _spot) {
    if (!_handler) return nullptr;
    if (_spot.Tag() == names::UPGRADE) return _handler->upgradeCanvas.Get();
    if (_spot.Tag() == names::WORKER_UPGRADE) return _handler->workerCanvas.Get();
    if (_spot.Tag() == names::FARM_UPGRADE) return _handler->farmCanvas.Get();
    return nullptr;
}
}  // namespace

Vec3 TriggerMiddle(const GameObject& _object) {
    // The box's centre is in the object's own space, so it goes through the transform to give a
    // world point; colliders that are not triggers are ignored.
    for (BoxCollider* box : _object.GetComponents<BoxCollider>())
        if (box->IsTrigger()) return _object.GetTransform().TransformPoint(box->Center());
    return _object.GetTransform().Position();
}

int32_t ShownButtonPrice(const Button& _button) {
    for (Text* label : _button.Owner().GetComponentsInChildren<Text>()) {
        const std::string& text = label->GetText();
        // Two to ten characters means the dollar sign and one to nine digits, so the largest
        // price, 999999999, fits in int32_t. "$500" gives 500; a label with a separator or a unit
        // is passed over.
        if (text.size() < 2 || text.size() > 10 || text[0] != '$') continue;
        if (!std::all_of(text.begin() + 1, text.end(), [](char _c) { return _c >= '0' && _c <= '9'; })) continue;
        return int32_t(std::stol(text.substr(1)));
    }
    return -1;
}

bool CheapestAffordable(const std::vector<BuildScript*>& _zones, const std::vector<GameObject*>& _spots,
                        const UpgradeHandler* _handler, int32_t _coins, const Vec3& _from, GuidePurchase& _out) {
    bool found = false;
    float bestDistance = 0.0f;
    auto consider = [&](const GuidePurchase& _p) {
        // Drops zones with nothing left to pay and also the -1 of a button without a price.
        if (_p.cost <= 0 || _p.cost > _coins) return;
        const float d = Flat(_from, _p.point);
        // Testing found first matters, since _out holds the caller's values until a candidate is
        // accepted. At cost 50, a rank 0 zone replaces a rank 1 zone even from farther away; with
        // cost and rank equal, only a strictly nearer one wins.
        if (found && (_p.cost > _out.cost || (_p.cost == _out.cost && (_p.rank > _out.rank ||
                                                                         (_p.rank == _out.rank && d >= bestDistance)))))
            return;
        _out = _p;
        bestDistance = d;
        found = true;
    };
    for (BuildScript* zone : _zones) {
        if (zone->locked) continue;
        GuidePurchase p;
        // Upgrade zones are build zones too, so they are told apart first and judged by level
        // instead of by built.
        if (const UpgradeScript* upgrade = dynamic_cast<const UpgradeScript*>(zone)) {
            if (upgrade->building || upgrade->level >= upgrade->maxLevel) continue;
            p.rank = 1;
        } else if (zone->built) {
            continue;
        }
        p.place = &zone->Owner();
        // Coins already paid in count: a zone of 100 holding 30 costs 70, and can beat an
        // untouched zone of 80.
        p.cost = zone->maxCapacity - zone->capacity;
        p.point = TriggerMiddle(zone->Owner());
        consider(p);
    }
    for (GameObject* spot : _spots) {
        const CanvasGroup* panel = PanelOf(_handler, *spot);
        if (!panel) continue;
        for (Button* button : panel->Owner().GetComponentsInChildren<Button>()) {
            if (!button->interactable || std::string_view(button->operation).starts_with("Close")) continue;
            GuidePurchase p;
            p.place = spot;
            p.button = button;
            p.rank = 2;
            p.cost = ShownButtonPrice(*button);
            p.point = TriggerMiddle(*spot);
            consider(p);
        }
    }
    return found;
}

}  // namespace orchard
