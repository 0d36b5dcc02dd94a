#pragma once

#include <cstdint>
#include <vector>

#include "game/core/item_type.h"
#include "platform/scene/behaviour.h"

namespace orchard {

class CoinScript;
class SmoothieScript;
class StickmanController;
class VisitorScript;

// A sales stall: a shelf that takes products from the player standing within
// 6.5 units (one of each kind it sells per frame), the queue of visitors, and
// the cash pile that visitors pay onto and the player collects.
class StallScript : public Behaviour {
public:
    void Fields(FieldVisitor& _v) override;
    void OnStart() override;
    void Update(float _dt) override;

    // The shelf holds fewer than maxAmount products.
    bool HasSpace() const;
    // Some product on the shelf is of kind _type.
    bool HasItem(ItemType _type) const;
    // Takes a product already set to PRODUCTION (callers test HasSpace first):
    // it flies 0.5 s to a free shelf slot and, on landing, goes on to the head
    // visitor when that one is WAITING for its kind.
    void AddItem(SmoothieScript& _item);
    // Gives the first shelf product of _type to _visitor (it flies there and is
    // removed) and returns it; nullptr when the shelf holds no such product.
    SmoothieScript* RemoveItem(ItemType _type, VisitorScript& _visitor);
    // One of `types`, drawn uniformly; `types` must not be empty.
    ItemType GetRandomItem();
    const std::vector<ItemType>& GetItems() const { return types; }
    void AddItemType(ItemType _type);

    // Queue, in order of arrival; the first entry is the head.
    void AddQueue(VisitorScript& _visitor);
    void RemoveQueue(VisitorScript& _visitor);
    // The head of the queue, or nullptr.
    VisitorScript* GetFirstVisitor() const;
    // The queue is not empty and its head is WAITING.
    bool HasVisitors() const;
    // 1.5 + 2.5 × queue length (a new visitor asks right after joining: 4.0 for the first).
    float GetQueueDistance() const;
    // 3.5 + 2.5 × _i, the spacing of a queue after a visitor has left.
    float GetQueueDistance(int32_t _i) const;

    // Puts a fresh cash object (carrying a CoinScript) on the pile: it is locked
    // while it flies 0.25 s to its place. An object without a CoinScript is ignored.
    void AddCash(GameObject& _m);
    // Takes _m off the pile; the overflow count resets once the pile is below seven columns.
    void RemoveCash(CoinScript& _m);
    // Scene position of the pile place for the cash object after the first _n,
    // with _k objects already on the overflow layers.
    Vec3 CashPlace(int32_t _n, int32_t _k) const;
    // Scene position of shelf slot _i.
    Vec3 SlotPosition(int32_t _i) const;

    // Fields in declared order.
    int32_t maxAmount = 6;                    // data: most products on the shelf
    std::vector<ItemType> types;              // data: kinds sold, at least one
    Ref<GameObject> itemPosition;             // data: shelf anchor, slot 0
    std::vector<Ref<VisitorScript>> visitors; // state: the queue, head first
    std::vector<Ref<SmoothieScript>> items;   // state: shelf products in order of arrival
    Ref<StickmanController> player;           // state: found at start-up
    Ref<GameObject> moneyPoint;               // data: origin of the cash pile
    int32_t divider = 10;                     // data: cash objects per pile column
    int32_t moneyCount = 0;                   // state: objects placed on the overflow layers
    std::vector<Ref<CoinScript>> money;       // state: cash on the pile, also while flying to it

private:
    // The landing of a shelf product: hand-over to a waiting head visitor of its kind.
    void OnItemLanded(Ref<SmoothieScript> _item);
    // Flies a product 0.25 s to _visitor, then shrinks it 0.25 s and removes it;
    // _serve calls the visitor's GotItem when the flight completes.
    void FlyToVisitor(SmoothieScript& _item, VisitorScript& _visitor, bool _serve);
};

}  // namespace orchard
