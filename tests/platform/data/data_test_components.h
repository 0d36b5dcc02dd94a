#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/scene/behaviour.h"

namespace orchard::test {

enum class Fruit : int32_t { APPLE, PEAR, PLUM };

}  // namespace orchard::test

ORCHARD_ENUM(orchard::test::Fruit, "APPLE", "PEAR", "PLUM");

namespace orchard::test {

struct Price {
    static constexpr std::string_view kRecordName = "Price";
    int32_t coins = 0;
    Fruit fruit = Fruit::APPLE;
    Ref<GameObject> shop;
    std::vector<float> steps;
    int32_t paid = 0;
    void Fields(FieldVisitor& _v) {
        _v.Data("coins", coins);
        _v.Data("fruit", fruit);
        _v.Data("shop", shop);
        _v.Data("steps", steps);
        _v.State("paid", paid);
    }
};

// A behaviour with a field of every kind; logs its hooks to Log().
class FieldProbe : public Behaviour {
public:
    void Fields(FieldVisitor& _v) override {
        _v.Data("flag", flag);
        _v.Data("count", count);
        _v.Data("speed", speed);
        _v.Data("label", label);
        _v.Data("size", size);
        _v.Data("offset", offset);
        _v.Data("turn", turn);
        _v.Data("tint", tint);
        _v.Data("fruit", fruit);
        _v.Data("target", target);
        _v.Data("peer", peer);
        _v.Data("list", list);
        _v.Data("price", price);
        _v.Data("prices", prices);
        _v.Data("spot", spot);
        _v.State("hits", hits);
    }
    void OnCreate() override;
    void OnStart() override;

    bool flag = false;
    int32_t count = 0;
    float speed = 1.0f;
    std::string label;
    Vec2 size;
    Vec3 offset;
    Quat turn;
    Color tint;
    Fruit fruit = Fruit::APPLE;
    Ref<GameObject> target;
    Ref<FieldProbe> peer;
    std::vector<Ref<GameObject>> list;
    Price price;
    std::vector<Price> prices;
    std::optional<Vec3> spot;
    int32_t hits = 0;
    float drawnInCreate = -1.0f;  // the first random draw, made in the creation step
};

// A size with a ranged field, inside RangeProbe.
struct Shelf {
    static constexpr std::string_view kRecordName = "Shelf";
    int32_t slots = 4;
    void Fields(FieldVisitor& _v) { _v.Data("slots", slots, AtLeast(1)); }
};

// A behaviour whose scene data states ranges of each form.
class RangeProbe : public Behaviour {
public:
    void Fields(FieldVisitor& _v) override {
        _v.Data("capacity", capacity, AtLeast(1));
        _v.Data("interval", interval, Above(0));
        _v.Data("share", share, Between(0, 1));
        _v.Data("kinds", kinds, NotEmpty());
        _v.Data("prices", prices, AtLeast(1).NotEmpty());
        _v.Data("steps", steps, AtLeast(0).AtMostElements(3));
        _v.Data("shelf", shelf);
        _v.Data("shelves", shelves);
        _v.Data("free", free);
        _v.State("used", used);
    }
    int32_t capacity = 5;
    float interval = 30.0f;
    float share = 0.5f;
    std::vector<Fruit> kinds{Fruit::APPLE};
    std::vector<int32_t> prices{10};
    std::vector<float> steps;
    Shelf shelf;
    std::vector<Shelf> shelves;
    int32_t free = 0;
    int32_t used = 0;
};

// A ranged list whose default is empty: a scene must fill it.
class EmptyByDefault : public Behaviour {
public:
    void Fields(FieldVisitor& _v) override { _v.Data("fruits", fruits, NotEmpty()); }
    std::vector<Fruit> fruits;
};

// A target for buttons: "PressCounter.Count" adds one.
class PressCounter : public Behaviour {
public:
    void Fields(FieldVisitor& _v) override { _v.State("presses", presses); }
    void Count() { ++presses; }
    int32_t presses = 0;
};

// "create:Name" / "start:Name" of every FieldProbe, in order.
std::vector<std::string>& Log();
// Registers the platform, game and test components (once).
void RegisterDataTestComponents();

}  // namespace orchard::test
