#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/core/item_type.h"
#include "game/sales/visitor_state.h"
#include "platform/core/vec2.h"
#include "platform/core/vec3.h"
#include "platform/scene/behaviour.h"

namespace orchard {

class Animator;
class ParticlesScript;
class SmoothieScript;
class StallScript;
class VisitorSpawner;

// One customer: walks in a straight line to its queue place at a stall, waits
// (showing a bubble with the wanted product while at the head), is served
// once, pays one cash object per unit of price, cheers 2 s and walks away via
// a side point to the stall's "Finish" point, where it is removed.
class VisitorScript : public Behaviour {
public:
    void Fields(FieldVisitor& _v) override;
    void OnStart() override;
    void Update(float _dt) override;
    void OnRemove() override;

    // Called by the spawner right after creating the visitor: joins _stall's
    // queue and creates the bubble under "MainUI".
    void Initialize(ItemType _type, StallScript& _stall);
    // Serves the visitor with _item: confetti, smiley, payment; ignored while cheering.
    void GotItem(SmoothieScript& _item);
    // Queue distance 3.5 + 2.5 × _i.
    void SetQueue(int32_t _i);
    void SetParent(VisitorSpawner& _spawner);
    ItemType GetType() const { return type; }
    VisitorState GetState() const { return state; }

    // The visitor's head (1.5 above its position) in MainUI canvas coordinates;
    // (0, 0) when the scene has no main camera or no "MainUI" canvas.
    Vec2 HeadOnCanvas() const;

    // Fields in declared order.
    float moveSpeed = 3.0f;                    // data: units per second
    VisitorState state = VisitorState::ARRIVED;
    ItemType type = ItemType::SMOOTHIE;        // state: set by Initialize
    int32_t joyType = 1;                       // state: cheering animation 1..3
    Vec3 targetPos;                            // state: where the visitor walks (scene position)
    Ref<GameObject> canvasRect;                // state: the UI root "MainUI"
    Ref<GameObject> money;                     // data: cash template (carries a CoinScript)
    Ref<GameObject> smile;                     // state: the smiley, once served
    Ref<GameObject> smileTemplate;             // data
    Ref<GameObject> itemPicture;               // state: the bubble, created by Initialize
    Ref<GameObject> pictureTemplate;           // data: its first child shows the product picture
    std::vector<std::string> imageSprites;     // data: product pictures by ItemType value
    std::vector<std::string> smileFaces;       // data: smiley faces to choose from
    Ref<StallScript> stall;                    // state: set by Initialize
    Ref<ParticlesScript> confetti;             // data: confetti effect template
    float distance = 0.0f;                     // state: queue distance from targetPos
    float waitTimer = 120.0f;                  // state: cheering left, sixtieths of a second
    Ref<GameObject> finish;                    // state: the stall's child "Finish"
    int32_t targetState = 0;                   // state: leg of the walk away (0 side, 1 finish, 2 done)
    Ref<VisitorSpawner> spawner;               // state: the spawner that made it
    Ref<Animator> anim;                        // state: found at start-up

private:
    // Plays "Run", faces targetPos and moves towards it by moveSpeed × _dt.
    void WalkStep(float _dt);
    void Play(std::string_view _state);
    bool IsHeadOfQueue() const;
    void UpdateScreenElements();
};

}  // namespace orchard
