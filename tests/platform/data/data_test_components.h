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
