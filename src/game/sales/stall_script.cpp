/*
 * Moves products from the player to the shelf and on to visitors, and stacks the cash they pay.
 * AddItem lists a product at once and flies it to a slot; on landing, OnItemLanded serves a
 * waiting head visitor. A visitor who arrives later fetches a product through RemoveItem, and both
 * ways end in FlyToVisitor, which removes the product. The lists items, visitors and money hold
 * references to scene objects, so an entry can go empty when its object is removed.
 */
#include "game/sales/stall_script.h"

#include <algorithm>

#include "game/core/scene_names.h"
#include "game/player/stickman_controller.h"
#include "game/processing/smoothie_script.h"
#include "game/sales/coin_script.h"
#include "game/sales/visitor_script.h"
#include "platform/services/service_set.h"

namespace orchard {

namespace {
constexpr float UNLOAD_RADIUS = 6.5f;   // units between stall and player
constexpr float SHELF_FLIGHT = 0.5f;    // seconds to a shelf slot
constexpr float HANDOVER_FLIGHT = 0.25f;
constexpr float CASH_FLIGHT = 0.25f;
constexpr int32_t PILE_COLUMNS = 7;

// Erases the first entry that refers to _object and keeps the order of the rest, on which the
// queue depends. An object that is not listed changes nothing.
template <class T>
void EraseRef(std::vector<Ref<T>>& _list, const T& _object) {
    auto it = std::find_if(_list.begin(), _list.end(), [&](const Ref<T>& _r) { return _r.Get() == &_object; });
    if (it != _list.end()) _list.erase(it);
}

template <class T>
void EraseAbsent(std::vector<Ref<T>>& _list) {
    std::erase_if(_list, [](const Ref<T>& _r) { return !_r; });
}
}  // namespace

void StallScript::Fields(FieldVisitor& _v) {
    _v.Data("maxAmount", maxAmount, Between(1, 1000));
    _v.Data("types", types, NotEmpty());
    _v.Data("itemPosition", itemPosition);
    _v.State("visitors", visitors);
    _v.State("items", items);
    _v.State("player", player);
    _v.Data("moneyPoint", moneyPoint);
    _v.Data("divider", divider, Between(1, 1000));
    _v.State("moneyCount", moneyCount);
    _v.State("money", money);
}

void StallScript::OnStart() {
    GameObject* p = GetScene().FindWithTag(names::PLAYER);
    player = p ? p->GetComponent<StickmanController>() : nullptr;
    // The shelf starts empty, whatever the list held before.
    items.clear();
}

void StallScript::Update(float /*_dt*/) {
    // A product or visitor removed from the scene by someone else must not hold
    // a shelf slot or the head of the queue for ever.
    EraseAbsent(items);
    EraseAbsent(visitors);

    StickmanController* p = player.Get();
    if (!p) return;
    if (Distance(GetTransform().Position(), p->GetTransform().Position()) > UNLOAD_RADIUS || !HasSpace()) return;
    for (size_t i = 0; i < types.size(); ++i) p->RemoveResources(types[i], Owner());
}

bool StallScript::HasSpace() const { return static_cast<int32_t>(items.size()) < maxAmount; }

// A product still flying to its slot counts too, because AddItem lists it before the flight.
bool StallScript::HasItem(ItemType _type) const {
    return std::any_of(items.begin(), items.end(),
                       [&](const Ref<SmoothieScript>& _i) { return _i && _i->itemType == _type; });
}

Vec3 StallScript::SlotPosition(int32_t _i) const {
    // Slots run along x, one unit apart: with the anchor at x = 4, slot 2 lies at x = 6. Without
    // an anchor the stall's own position is slot 0.
    Vec3 origin = itemPosition ? itemPosition->GetTransform().Position() : GetTransform().Position();
    return origin + Vec3(static_cast<float>(_i), 0.0f, 0.0f);
}

void StallScript::AddItem(SmoothieScript& _item) {
    Transform& t = _item.GetTransform();
    t.SetParent(&GetTransform(), true);
    t.SetEuler(Vec3::Zero());
    items.push_back(_item);

    // The highest free slot below the new product count (the new product's own
    // targetPos still counts, as it came).
    int32_t slot = 0;
    // The search does not stop at the first free slot, so the last one found wins. If one product
    // holds slot 2 and the new one's targetPos matches no slot, the count is 2, slots 0 and 1 are
    // both free, and slot 1 is taken.
    for (int32_t i = 0; i < static_cast<int32_t>(items.size()); ++i) {
        Vec3 p = SlotPosition(i);
        bool taken = std::any_of(items.begin(), items.end(),
                                 [&](const Ref<SmoothieScript>& _o) { return _o && ApproxEqual(_o->targetPos, p); });
        if (!taken) slot = i;
    }
    _item.targetPos = SlotPosition(slot);

    // The callback holds references, because the stall or the product can be removed during the
    // flight.
    Ref<StallScript> self(this);
    Ref<SmoothieScript> item(_item);
    Tweens().Move(t, _item.targetPos, SHELF_FLIGHT).OnComplete([self, item] {
        if (StallScript* s = self.Get()) s->OnItemLanded(item);
    });
}

void StallScript::OnItemLanded(Ref<SmoothieScript> _item) {
    SmoothieScript* item = _item.Get();
    if (!item) return;
    // Already given away (RemoveItem) while it was flying: nothing to hand over.
    if (std::find(items.begin(), items.end(), _item) == items.end()) return;
    GetScene().Services().GetSound().Play("product_shelve");
    VisitorScript* head = GetFirstVisitor();
    // When the head is still walking or wants another kind, the product stays on the shelf; an
    // arriving head looks for it in VisitorScript::Update.
    if (!head || head->GetState() != VisitorState::WAITING || head->GetType() != item->itemType) return;
    // Taken off the list before the visitor is served, so HasItem and the slot search no longer
    // see it.
    EraseRef(items, *item);
    head->GotItem(*item);  // the visitor pays now, at the landing
    FlyToVisitor(*item, *head, false);
}

SmoothieScript* StallScript::RemoveItem(ItemType _type, VisitorScript& _visitor) {
    // The search starts at the front, so the product of this kind that came first goes first.
    auto it = std::find_if(items.begin(), items.end(),
                           [&](const Ref<SmoothieScript>& _i) { return _i && _i->itemType == _type; });
    if (it == items.end()) return nullptr;
    // Fetched before the erase, which makes the iterator invalid.
    SmoothieScript* item = it->Get();
    items.erase(it);
    // A product still flying to its slot stops that flight, so the two moves never fight.
    Tweens().Kill(item->Owner());
    FlyToVisitor(*item, _visitor, true);
    return item;
}

void StallScript::FlyToVisitor(SmoothieScript& _item, VisitorScript& _visitor, bool _serve) {
    Transform& t = _item.GetTransform();
    Ref<SmoothieScript> item(_item);
    Ref<VisitorScript> visitor(_visitor);
    // The callbacks use the scene instead of this, so the hand-over still ends with the product
    // removed when the stall is gone by then. The flight aims at the visitor's position at its
    // start, one unit up, and does not follow later movement.
    Scene* scene = &GetScene();
    Tweens()
        .Move(t, _visitor.GetTransform().Position() + Vec3(0.0f, 1.0f, 0.0f), HANDOVER_FLIGHT)
        .OnComplete([item, visitor, scene, _serve] {
            SmoothieScript* i = item.Get();
            if (!i) return;
            if (_serve)
                if (VisitorScript* v = visitor.Get()) v->GotItem(*i);  // ignored: it served itself already
            scene->Tweens().Scale(i->GetTransform(), 0.0f, HANDOVER_FLIGHT).OnComplete([item, scene] {
                if (SmoothieScript* gone = item.Get()) scene->Remove(gone->Owner());
            });
        });
}

ItemType StallScript::GetRandomItem() {
    if (types.empty()) return ItemType::SMOOTHIE;  // guarded: a stall must sell at least one kind
    // The upper bound is excluded: three entries give an index from 0 to 2. A kind listed twice is
    // drawn twice as often.
    return types[static_cast<size_t>(Rand().Range(0, static_cast<int>(types.size())))];
}

void StallScript::AddItemType(ItemType _type) { types.push_back(_type); }

void StallScript::AddQueue(VisitorScript& _visitor) { visitors.push_back(_visitor); }

void StallScript::RemoveQueue(VisitorScript& _visitor) { EraseRef(visitors, _visitor); }

// Also null when the head has left the scene and Update has not yet dropped its entry.
VisitorScript* StallScript::GetFirstVisitor() const { return visitors.empty() ? nullptr : visitors.front().Get(); }

bool StallScript::HasVisitors() const {
    VisitorScript* head = GetFirstVisitor();
    return head && head->GetState() == VisitorState::WAITING;
}

float StallScript::GetQueueDistance() const { return 1.5f + 2.5f * static_cast<float>(visitors.size()); }

float StallScript::GetQueueDistance(int32_t _i) const { return 3.5f + 2.5f * static_cast<float>(_i); }

Vec3 StallScript::CashPlace(int32_t _n, int32_t _k) const {
    const int32_t d = std::max(divider, 1);  // a zero divider in the scene would divide by zero
    Vec3 p = moneyPoint ? moneyPoint->GetTransform().Position() : GetTransform().Position();
    // Columns fill from the bottom up. With divider 10, _n = 23 is column 2, level 3, at offset
    // (0.6, 0.45). From _n = 70 on the overflow is laid in rows of seven instead: _k = 8 is column
    // 1 of the second row, at (0.3, 0.9).
    if (_n / d < PILE_COLUMNS)
        return p + Vec3(0.3f * static_cast<float>(_n / d), 0.15f * static_cast<float>(_n % d), 0.0f);
    return p + Vec3(0.3f * static_cast<float>(_k % PILE_COLUMNS),
                    0.75f + 0.15f * static_cast<float>(_k / PILE_COLUMNS), 0.0f);
}

void StallScript::AddCash(GameObject& _m) {
    CoinScript* coin = _m.GetComponent<CoinScript>();
    if (!coin) return;
    // Read before the new object is listed, so it is the zero-based index of this object.
    const int32_t n = static_cast<int32_t>(money.size());
    const int32_t d = std::max(divider, 1);

    // Locked before the flight starts, since CoinScript::Update could otherwise pick the cash on
    // its way to the pile.
    coin->locked = true;
    Transform& t = _m.GetTransform();
    Vec3 s = t.LocalScale();
    Scene* scene = &GetScene();
    Ref<GameObject> m(_m);
    Tweens().Scale(t, s * 1.1f, 0.25f).OnComplete([m, s, scene] {
        if (GameObject* o = m.Get()) scene->Tweens().Scale(o->GetTransform(), s, 0.05f);
    });

    // The place uses the overflow count from before the increase, so the first overflow object
    // gets _k = 0.
    Vec3 place = CashPlace(n, moneyCount);
    if (n / d >= PILE_COLUMNS) ++moneyCount;

    Ref<CoinScript> c(coin);
    Tweens().Move(t, place, CASH_FLIGHT).OnComplete([c] {
        if (CoinScript* cs = c.Get()) cs->locked = false;
    });
    Tweens().RotateEuler(t, Vec3(0.0f, 90.0f, 0.0f), CASH_FLIGHT);

    // Listed while still flying, so several calls in one frame get different places: five objects
    // on an empty pile take indices 0 to 4.
    money.push_back(c);
    coin->SetParent(*this);
}

void StallScript::RemoveCash(CoinScript& _m) {
    // The erase comes first because the test below needs the new size. With divider 10, taking one
    // of 70 objects leaves 69, and 69 / 10 = 6 resets the overflow count; above that a removal
    // leaves the count as it is.
    EraseRef(money, _m);
    const int32_t d = std::max(divider, 1);
    if (moneyCount > 0 && static_cast<int32_t>(money.size()) / d < PILE_COLUMNS) moneyCount = 0;
}

}  // namespace orchard
