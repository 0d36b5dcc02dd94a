/*
 * Leads one visitor through ARRIVED, WAITING, JOY and AWAY. Initialize must come first: it joins
 * the queue and sets the goal, and Update then walks the visitor until it stands at its queue
 * distance from the stall. GotItem is the one way into JOY, called by the visitor on arrival or by
 * the stall when a product lands, and it pays the cash onto the stall's pile. After cheering, the
 * visitor leaves the queue, walks off through two points and is removed. The bubble and the smiley
 * live on the canvas and are moved after the visitor each frame.
 */
#include "game/sales/visitor_script.h"

#include <cmath>

#include "game/core/farm_tally.h"
#include "game/core/particles_script.h"
#include "game/core/scene_names.h"
#include "game/processing/smoothie_script.h"
#include "game/sales/stall_script.h"
#include "game/sales/visitor_spawner.h"
#include "platform/animation/animator.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/ui_image.h"
#include "platform/services/service_set.h"

namespace orchard {

namespace {
constexpr float HEAD_HEIGHT = 1.5f;      // units above the visitor's position
constexpr float UI_ABOVE_HEAD = 200.0f;  // canvas units above the projected head
constexpr float BUBBLE_SCALE = 0.7f;
constexpr float BUBBLE_EASE = 0.5f;      // seconds
constexpr float QUEUE_SLACK = 0.5f;      // units a waiting visitor may be off its place
constexpr float ARRIVE_RADIUS = 0.5f;    // units to a point of the walk away
// Offset from the place of cheering to the first point of the walk away, which takes the visitor
// out of the line before it heads for the finish.
const Vec3 SIDE_STEP{3.0f, 0.0f, -1.5f};

// Turns _t about y so that its forward points at _point (horizontally).
void Face(Transform& _t, const Vec3& _point) {
    // Dropping the height keeps the visitor upright. With less than 0.0001 units left there is no
    // usable direction, so the rotation stays as it is.
    Vec3 d = _point - _t.Position();
    d.y = 0.0f;
    if (d.SqrLength() < 1e-8f) return;
    _t.SetRotation(Quat::LookRotation(d.Normalized()));
}
}  // namespace

void VisitorScript::Fields(FieldVisitor& _v) {
    _v.Data("moveSpeed", moveSpeed, Above(0));
    _v.State("state", state);
    _v.State("type", type);
    _v.State("joyType", joyType);
    _v.State("targetPos", targetPos);
    _v.State("canvasRect", canvasRect);
    _v.Data("money", money);
    _v.State("smile", smile);
    _v.Data("smileTemplate", smileTemplate);
    _v.State("itemPicture", itemPicture);
    _v.Data("pictureTemplate", pictureTemplate);
    _v.Data("imageSprites", imageSprites);
    _v.Data("smileFaces", smileFaces);
    _v.State("stall", stall);
    _v.Data("confetti", confetti);
    _v.State("distance", distance);
    _v.State("waitTimer", waitTimer);
    _v.State("finish", finish);
    _v.State("targetState", targetState);
    _v.State("spawner", spawner);
    _v.State("anim", anim);
}

void VisitorScript::OnStart() { anim = Owner().GetComponentInChildren<Animator>(); }

void VisitorScript::OnRemove() {
    // Screen elements belong to the visitor even when it is removed before the "Finish" point.
    if (GameObject* s = smile.Get()) Remove(*s);
    if (GameObject* b = itemPicture.Get()) Remove(*b);
}

void VisitorScript::Initialize(ItemType _type, StallScript& _stall) {
    stall = _stall;
    type = _type;
    // Joining comes before GetQueueDistance below, which counts this visitor as well: the first to
    // join gets 4.0, the second 6.5.
    _stall.AddQueue(*this);
    canvasRect = GetScene().FindByName(names::MAIN_UI);

    Vec3 own = GetTransform().Position();
    Vec3 s = _stall.GetTransform().Position();
    // The stall's x and z with the visitor's own height keep the walk level and make the distance
    // to the goal a horizontal one.
    targetPos = Vec3(s.x, own.y, s.z);

    if (GameObject* tpl = pictureTemplate.Get()) {
        GameObject& bubble = GetScene().Instantiate(*tpl, canvasRect.Get());  // keeps the template's local placement
        bubble.GetTransform().SetAsFirstSibling();  // under the counters and panels of the screen
        itemPicture = bubble;
        // The value of the kind is the index, so imageSprites must follow the order of ItemType. A
        // kind past the end keeps the template's picture.
        const size_t index = static_cast<size_t>(type);
        if (GameObject* picture = bubble.Child(0); picture && index < imageSprites.size())
            if (UiImage* image = picture->GetComponent<UiImage>()) image->sprite = imageSprites[index];
    }

    distance = _stall.GetQueueDistance();
    finish = _stall.Owner().FindChild(names::FINISH);
}

// The same formula as StallScript::GetQueueDistance(int32_t); the two have to change together.
// Update notices the new distance and sends a waiting visitor walking again.
void VisitorScript::SetQueue(int32_t _i) { distance = 3.5f + 2.5f * static_cast<float>(_i); }

void VisitorScript::SetParent(VisitorSpawner& _spawner) { spawner = _spawner; }

void VisitorScript::Play(std::string_view _state) {
    if (Animator* a = anim.Get()) a->Play(_state);
}

void VisitorScript::WalkStep(float _dt) {
    Play(names::RUN);
    Transform& t = GetTransform();
    Face(t, targetPos);
    t.SetPosition(MoveTowards(t.Position(), targetPos, moveSpeed * _dt));
}

bool VisitorScript::IsHeadOfQueue() const {
    StallScript* s = stall.Get();
    return s && s->GetFirstVisitor() == this;
}

void VisitorScript::Update(float _dt) {
    Transform& t = GetTransform();
    switch (state) {
        case VisitorState::ARRIVED: {
            StallScript* s = stall.Get();
            if (!s) break;
            // targetPos is the stall itself, and distance is how far short of it this visitor
            // stops.
            if (Distance(t.Position(), targetPos) <= distance) {
                // Set before the hand-over, because GotItem moves the state on to JOY and a later
                // assignment would undo that.
                state = VisitorState::WAITING;
                // Just the head may take a product. RemoveItem starts the flight, and GotItem is
                // called at once, so the visitor pays without waiting for the product to reach it.
                if (s->HasItem(type) && s->GetFirstVisitor() == this)
                    if (SmoothieScript* item = s->RemoveItem(type, *this)) GotItem(*item);
            } else {
                WalkStep(_dt);
            }
            break;
        }
        case VisitorState::WAITING: {
            Play(names::IDLE);
            if (StallScript* s = stall.Get()) Face(t, s->GetTransform().Position());
            // Standing 6.5 units away with a new distance of 3.5 is 3 units off, so the visitor
            // walks up. The slack keeps small differences from switching it between walking and
            // standing.
            if (std::fabs(Distance(t.Position(), targetPos) - distance) > QUEUE_SLACK) state = VisitorState::ARRIVED;
            break;
        }
        case VisitorState::JOY: {
            Play(std::string(names::JOY) + std::to_string(joyType));
            // The timer counts in sixtieths of a second, so a value of 60 lasts one second at any
            // frame rate.
            waitTimer -= 60.0f * _dt;
            if (waitTimer <= 0.0f) {
                if (VisitorSpawner* sp = spawner.Get()) sp->RemoveVisitor(*this);
                // The visitor stays head of the queue while it cheers, so the stall serves nobody
                // behind it until this line runs.
                if (StallScript* s = stall.Get()) s->RemoveQueue(*this);
                state = VisitorState::AWAY;
                targetPos = t.Position() + SIDE_STEP;
            }
            break;
        }
        case VisitorState::AWAY: {
            WalkStep(_dt);
            if (Distance(t.Position(), targetPos) <= ARRIVE_RADIUS) {
                // targetState counts the points reached: 0 is the side step, after which the
                // finish becomes the goal, and 1 is the finish. Without a finish object the goal
                // stays the same, and the visitor is removed in the next frame.
                if (targetState == 0) {
                    if (GameObject* f = finish.Get()) targetPos = f->GetTransform().Position();
                } else if (targetState == 1) {
                    ++targetState;
                    Remove(Owner());  // OnRemove takes the smiley and the bubble with it
                    // Returns before UpdateScreenElements, which has no use for a visitor that is
                    // being removed.
                    return;
                }
                ++targetState;
            }
            break;
        }
    }
    UpdateScreenElements();
}

Vec2 VisitorScript::HeadOnCanvas() const {
    Camera* cam = Camera::Main(GetScene());
    GameObject* root = canvasRect.Get();
    Canvas* canvas = root ? root->GetComponent<Canvas>() : nullptr;
    // Without a main camera or a canvas the elements are placed from the canvas origin.
    if (!cam || !canvas) return Vec2{};
    // The head is projected to the screen first and then converted to canvas units, the units in
    // which UI_ABOVE_HEAD is added.
    Vec3 screen = cam->WorldToScreen(GetTransform().Position() + Vec3(0.0f, HEAD_HEIGHT, 0.0f));
    return canvas->ScreenToCanvas(Vec2(screen.x, screen.y), cam->screenSize);
}

void VisitorScript::UpdateScreenElements() {
    const Vec2 h = HeadOnCanvas();
    const Vec3 above(h.x, h.y + UI_ABOVE_HEAD, 0.0f);
    if ((state == VisitorState::JOY || state == VisitorState::AWAY) && smile)
        smile->GetTransform().SetLocalPosition(above);

    GameObject* bubble = itemPicture.Get();
    if (!bubble) return;
    const bool shown = state == VisitorState::WAITING && IsHeadOfQueue();
    // The bubble is moved just while shown, so it shrinks at the place where it was last seen.
    if (shown) bubble->GetTransform().SetLocalPosition(above);
    // Re-targeted every frame: the previous scale tween gives way to the new one,
    // so the scale eases continuously towards the current goal.
    Tweens().Kill(*bubble);
    Tweens().Scale(bubble->GetTransform(), shown ? BUBBLE_SCALE : 0.0f, BUBBLE_EASE);
}

void VisitorScript::GotItem(SmoothieScript& _item) {
    // Served once: a cheering or leaving visitor ignores further calls.
    if (state == VisitorState::JOY || state == VisitorState::AWAY) return;
    GetScene().Services().GetSound().Play("visitor_pay");
    if (FarmTally* tally = FarmTally::In(GetScene())) tally->CountVisitor();
    const Vec3 pos = GetTransform().Position();

    if (ParticlesScript* c = confetti.Get())
        Instantiate(c->Owner(), pos, c->Owner().GetTransform().Rotation());

    // From here on the test at the top turns away a second call, such as the one at the end of the
    // flight that RemoveItem started.
    state = VisitorState::JOY;
    // The upper bound is excluded, so the number is 1, 2 or 3; Update appends it to the name of
    // the cheering animation.
    joyType = Rand().Range(1, 4);
    canvasRect = GetScene().FindByName(names::MAIN_UI);

    if (!smile) {
        if (GameObject* tpl = smileTemplate.Get()) {
            GameObject& s = GetScene().Instantiate(*tpl, canvasRect.Get());
            s.GetTransform().SetAsFirstSibling();
            smile = s;
            Transform& st = s.GetTransform();
            TweenService& tw = Tweens();
            Ref<GameObject> ref(s);
            Scene* scene = &GetScene();
            // The smiley grows to 1.2 in 0.5 s, settles at 1.0 by 0.75 s and is shrunk to nothing
            // at 1.0 s. The object itself stays until OnRemove takes it away.
            tw.Scale(st, 1.2f, 0.5f).OnComplete([ref, scene] {
                GameObject* o = ref.Get();
                if (!o) return;
                scene->Tweens().Scale(o->GetTransform(), 1.0f, 0.25f).OnComplete([ref, scene] {
                    if (GameObject* o2 = ref.Get()) scene->Tweens().Scale(o2->GetTransform(), 0.0f, 0.25f);
                });
            });
            tw.RotateLocal(st, Quat::FromEuler(Vec3(0.0f, 0.0f, -10.0f)), 0.5f).OnComplete([ref, scene] {
                if (GameObject* o = ref.Get()) scene->Tweens().RotateLocal(o->GetTransform(), Quat::Identity(), 0.25f);
            });
            // The fade uses the group's alpha when there is one, otherwise that of the image. The
            // getters and setters hold references, because the smiley can be removed during the
            // fade.
            if (CanvasGroup* g = s.GetComponent<CanvasGroup>()) {
                Ref<CanvasGroup> gr(g);
                tw.To(*g, [gr] { return gr ? gr->alpha : 1.0f; },
                      [gr](float _a) {
                          if (CanvasGroup* x = gr.Get()) x->alpha = _a;
                      },
                      1.0f, 0.5f);
            } else if (UiImage* img = s.GetComponent<UiImage>()) {
                Ref<UiImage> ir(img);
                tw.To(*img, [ir] { return ir ? ir->color.a : 1.0f; },
                      [ir](float _a) {
                          if (UiImage* x = ir.Get()) x->color.a = _a;
                      },
                      1.0f, 0.5f);
            }
            // An empty list keeps the template's face, since there would be no index to draw.
            if (!smileFaces.empty())
                if (UiImage* img = s.GetComponentInChildren<UiImage>())
                    img->sprite = smileFaces[static_cast<size_t>(Rand().Range(0, static_cast<int>(smileFaces.size())))];
        }
    }

    StallScript* s = stall.Get();
    GameObject* cash = money.Get();
    // Without a stall or a cash template the visitor still cheers and leaves, but pays nothing.
    if (!s || !cash) return;
    // The price counts cash objects, not coins: a price of 5 puts down 5 objects, worth 25 coins
    // at kCoinsPerCash = 5. A price of 0 puts down none.
    for (int32_t i = 0; i < _item.price; ++i) {
        GameObject& m = Instantiate(*cash, pos, cash->GetTransform().Rotation());
        s->AddCash(m);
    }
}

}  // namespace orchard
