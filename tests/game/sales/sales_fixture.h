#pragma once

#include <vector>

#include "game/core/item_type.h"
#include "game/processing/smoothie_script.h"
#include "game/sales/coin_script.h"
#include "game/sales/stall_script.h"
#include "game/sales/visitor_script.h"
#include "game/sales/visitor_spawner.h"
#include "support/scene_fixture.h"

namespace orchard::test {

// A stall scene built in code: a stall at the origin whose shelf anchor is at
// SHELF and cash anchor at PILE, a "Finish" point, the visitor template with
// its cash, bubble, smiley and confetti templates, the "MainUI" canvas and a
// main camera. Frames use 1/60 s.
class SalesFixture : public SceneFixture {
protected:
    static constexpr Vec3 SHELF{-2.5f, 1.0f, 0.5f};
    static constexpr Vec3 PILE{-5.0f, 0.0f, 0.0f};
    static constexpr Vec3 FINISH{10.0f, 0.0f, 6.0f};

    SalesFixture();

    // The stall selling _types, with its spawner child when _spawnerMaxTimer > 0.
    StallScript& MakeStall(std::vector<ItemType> _types, int32_t _maxAmount = 6, float _spawnerMaxTimer = 0.0f,
                           int32_t _spawnerMaxCount = 6);
    // A product already handed over (PRODUCTION), at _position.
    SmoothieScript& MakeProduct(ItemType _type, Vec3 _position = {0, 0, -3}, int32_t _price = 5);
    // A copy of the visitor template at _position, initialised for the stall.
    VisitorScript& MakeVisitor(ItemType _type, Vec3 _position);
    // Puts _product on the shelf and lets it land (0.5 s).
    void Shelve(SmoothieScript& _product);
    // Steps frames until _done() or _seconds have passed; true when _done().
    template <class F>
    bool StepUntil(F _done, float _seconds, float _dt = 1.0f / 60.0f) {
        for (float t = 0.0f; t < _seconds; t += _dt) {
            if (_done()) return true;
            scene->Frame(_dt);
        }
        return _done();
    }
    // A plain object tagged "Player" (no controller) at _position.
    GameObject& MakePlayerMarker(Vec3 _position);
    int CountCash() const;

    StallScript* stall = nullptr;
    GameObject* visitorTemplate = nullptr;
    GameObject* cashTemplate = nullptr;
    GameObject* mainUi = nullptr;
    GameObject* camera = nullptr;
};

}  // namespace orchard::test
