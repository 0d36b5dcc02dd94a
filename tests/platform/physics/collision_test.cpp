/*
 * Drops bodies onto a shared ground plane and compares the collision notices each side logged with
 * the exact list expected. The fixture makes the ground and the layer names in SetUp; each test
 * then adds its bodies and listeners, calls Start and steps the simulation for a fixed time.
 * Comparing whole lists catches repeated or additional notices as well as absent ones.
 */
#include <gtest/gtest.h>

#include "physics_test_support.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

using Lines = NoticeLog::Lines;

class CollisionTest : public SceneFixture {
protected:
    void SetUp() override {
        // A layer's number is its place in this list: the ground's 1 is Location, and Ball's
        // default of 3 is Slice.
        scene->MutableSettings().layers = {"Default", "Location", "Water", "Slice"};
        ground = &scene->CreateObject("Ground");
        ground->SetLayer(1);
        ground->AddComponent<PlaneCollider>().size = {20, 0, 20};
        // The log is held by shared pointer, so it can still be read after its component or object
        // is gone.
        groundLog = ground->AddComponent<NoticeLog>().lines;
    }
    GameObject& Ball(const char* _name, Vec3 _at, int _layer = 3) {
        GameObject& b = scene->CreateObject(_name);
        b.SetLayer(_layer);
        b.GetTransform().SetPosition(_at);
        // With this radius a ball at rest on the ground has its centre at y = 0.2.
        b.AddComponent<SphereCollider>().radius = 0.2f;
        b.AddComponent<Rigidbody>();
        return b;
    }
    GameObject* ground = nullptr;
    std::shared_ptr<Lines> groundLog;
};

TEST_F(CollisionTest, LandingIsOneNoticeWithTheOthersLayerAndPoint) {
    GameObject& ball = Ball("Ball", {1, 2, 1});
    auto& log = ball.AddComponent<NoticeLog>();
    Start();
    Step(3.0f);  // lands, rests, falls asleep
    EXPECT_EQ(*log.lines, (Lines{"hit Ground"}));
    EXPECT_EQ(*groundLog, (Lines{"hit Ball"}));
    EXPECT_EQ(log.lastCollision.otherLayer, 1);
    EXPECT_EQ(log.lastCollision.otherObject, ground);
    EXPECT_EQ(log.lastCollision.other, ground->GetComponent<PlaneCollider>());
    // The contact lies on the ground plane, straight below where the ball was dropped at x = 1.
    EXPECT_NEAR(log.lastCollision.point.y, 0.0f, 0.05f);
    EXPECT_NEAR(log.lastCollision.point.x, 1.0f, 0.05f);
    EXPECT_EQ(ground->GetComponent<NoticeLog>()->lastCollision.otherLayer, 3);
}

// The pattern of a slice that touches the ground: removed in its own notice.
TEST_F(CollisionTest, RemovedInItsOwnNoticeCausesNoMore) {
    struct Vanish : Behaviour {
        void OnCollisionEnter(const Collision& _c) override {
            // Reacts to the ground's layer alone, and removes its object while the notice is still
            // being delivered.
            if (_c.otherLayer == 1) Remove(Owner());
        }
    };
    GameObject& ball = Ball("Ball", {0, 1, 0});
    // Added before the log, so it hears the notice first; by the log's turn the object is already
    // removed, which is why the log must stay empty.
    ball.AddComponent<Vanish>();
    auto log = ball.AddComponent<NoticeLog>().lines;
    // A Ref turns false once its object is removed, whereas the plain reference must not be used
    // after that.
    Ref<GameObject> handle(ball);
    Start();
    Step(1.0f);
    EXPECT_FALSE(handle);
    EXPECT_TRUE(log->empty());  // removed by an earlier component of its own object
    // The ground was told first or not at all, never after the removal.
    EXPECT_LE(groundLog->size(), 1u);
}

TEST_F(CollisionTest, NoticesReachTheBodysObjectForAChildCollider) {
    GameObject& cart = scene->CreateObject("Cart");
    cart.GetTransform().SetPosition({0, 1, 0});
    // Only the parent has a body and only the child has a collider. Both of their objects hear the
    // hit, while the ground is told of the collider's object, the wheel.
    cart.AddComponent<Rigidbody>();
    auto cartLog = cart.AddComponent<NoticeLog>().lines;
    GameObject& wheel = scene->CreateObject("Wheel", &cart);
    wheel.GetTransform().SetLocalPosition({0, -0.5f, 0});
    wheel.AddComponent<SphereCollider>().radius = 0.2f;
    auto wheelLog = wheel.AddComponent<NoticeLog>().lines;
    Start();
    Step(2.0f);
    EXPECT_EQ(*cartLog, (Lines{"hit Ground"}));
    EXPECT_EQ(*wheelLog, (Lines{"hit Ground"}));
    EXPECT_EQ(*groundLog, (Lines{"hit Wheel"}));
}

TEST_F(CollisionTest, IgnoredLayerPairsPassThroughEachOther) {
    // Given by layer name and set before Start; the ball is on Slice and the ground on Location.
    scene->MutableSettings().ignoredLayerPairs = {{"Slice", "Location"}};
    GameObject& ball = Ball("Ball", {0, 1, 0});
    auto log = ball.AddComponent<NoticeLog>().lines;
    // On layer 0, so it shares no ignored pair with the ground; it shows that the setting doesn't
    // switch off all contacts.
    GameObject& other = Ball("Other", {3, 1, 0}, 0);
    Start();
    Step(1.0f);
    EXPECT_LT(ball.GetTransform().Position().y, -1.0f);
    EXPECT_TRUE(log->empty());
    EXPECT_NEAR(other.GetTransform().Position().y, 0.2f, 0.02f);  // other layers still land
}

TEST_F(CollisionTest, StackedBodiesNoticeEachOtherOnce) {
    GameObject& lower = Ball("Lower", {0, 0.2f, 0});
    // Starts 0.4 above the lower ball's top, so the ground contact comes first and the order in
    // the lower log is fixed.
    GameObject& upper = Ball("Upper", {0, 1.0f, 0});
    auto lowerLog = lower.AddComponent<NoticeLog>().lines;
    auto upperLog = upper.AddComponent<NoticeLog>().lines;
    upper.GetComponent<Rigidbody>()->SetFreezeRotation({1, 1, 1});
    // Freezing x and z keeps both balls on one vertical line; otherwise the upper one could roll
    // off, and touch the ground or the lower ball again.
    lower.GetComponent<Rigidbody>()->SetFreezePosition({1, 0, 1});
    upper.GetComponent<Rigidbody>()->SetFreezePosition({1, 0, 1});
    Start();
    Step(3.0f);
    EXPECT_EQ(*upperLog, (Lines{"hit Lower"}));
    EXPECT_EQ(*lowerLog, (Lines{"hit Ground", "hit Upper"}));
}

// Without a dynamic body nothing is pushed, so nothing is noticed.
TEST_F(CollisionTest, KinematicOnStaticIsSilent) {
    GameObject& plate = scene->CreateObject("Plate");
    plate.GetTransform().SetPosition({0, 0.1f, 0});
    plate.AddComponent<BoxCollider>();
    // A kinematic body isn't moved by contacts and the ground has no body, so neither side of the
    // pair is dynamic and both logs stay empty.
    plate.AddComponent<Rigidbody>().SetKinematic(true);
    auto log = plate.AddComponent<NoticeLog>().lines;
    Start();
    Step(1.0f);
    EXPECT_TRUE(log->empty());
    EXPECT_TRUE(groundLog->empty());
}

}  // namespace
}  // namespace orchard::test
