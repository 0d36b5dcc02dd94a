#include <gtest/gtest.h>


#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "support/vec_checks.h"

namespace orchard::test {
namespace {

enum Holder { ROOT, TURNED, RAISED };

struct ParentCase {
    const char* what;
    Holder from;       // where the child starts, with these local values
    Vec3 localPosition;
    Vec3 localEuler;
    float localScale;
    Holder to;
    bool keepWorld;
    // After the move:
    Vec3 worldPosition;
    Vec3 worldEuler;
    float worldScale;
    Vec3 newLocalPosition;
};

// TURNED sits at (10, 0, 0), turned +90 about y, scale 2; RAISED at (0, 5, 0),
// unturned, scale 1. Keeping the world placement rewrites the local values
// through the new parent's inverse; not keeping it keeps the local values and
// moves the child with the new parent.
TEST(Parenting, WithAndWithoutKeepingTheWorldPlacement) {
    const ParentCase cases[] = {
        {"root to turned, kept", ROOT, {10, 0, 4}, {0, 90, 0}, 1, TURNED, true,  //
         {10, 0, 4}, {0, 90, 0}, 1, {-2, 0, 0}},
        {"root to turned, local", ROOT, {10, 0, 4}, {0, 90, 0}, 1, TURNED, false,  //
         {18, 0, -20}, {0, 180, 0}, 2, {10, 0, 4}},
        {"turned to root, kept", TURNED, {1, 0, 0}, {0, 0, 0}, 1, ROOT, true,  //
         {10, 0, -2}, {0, 90, 0}, 2, {10, 0, -2}},
        {"turned to root, local", TURNED, {1, 0, 0}, {0, 0, 0}, 1, ROOT, false,  //
         {1, 0, 0}, {0, 0, 0}, 1, {1, 0, 0}},
        {"turned to raised, kept", TURNED, {1, 0, 0}, {30, 0, 0}, 1, RAISED, true,  //
         {10, 0, -2}, {30, 90, 0}, 2, {10, -5, -2}},
        {"turned to raised, local", TURNED, {1, 0, 0}, {30, 0, 0}, 1, RAISED, false,  //
         {1, 5, 0}, {30, 0, 0}, 1, {1, 0, 0}},
        {"raised to turned, kept", RAISED, {0, -5, 4}, {30, -90, 0}, 0.5f, TURNED, true,  //
         {0, 0, 4}, {30, -90, 0}, 0.5f, {-2, 0, -5}},
    };
    for (const ParentCase& c : cases) {
        Scene scene;
        GameObject& turned = scene.CreateObject("Turned");
        turned.GetTransform().SetPosition({10, 0, 0});
        turned.GetTransform().SetEuler({0, 90, 0});
        turned.GetTransform().SetLocalScale({2, 2, 2});
        GameObject& raised = scene.CreateObject("Raised");
        raised.GetTransform().SetPosition({0, 5, 0});
        auto holder = [&](Holder _h) { return _h == TURNED ? &turned : _h == RAISED ? &raised : nullptr; };

        GameObject& child = scene.CreateObject("Child", holder(c.from));
        Transform& t = child.GetTransform();
        t.SetLocalPosition(c.localPosition);
        t.SetLocalEuler(c.localEuler);
        t.SetLocalScale({c.localScale, c.localScale, c.localScale});

        child.SetParent(holder(c.to), c.keepWorld);
        EXPECT_EQ(t.Parent(), c.to == ROOT ? nullptr : &holder(c.to)->GetTransform()) << c.what;
        EXPECT_TRUE(Near(t.Position(), c.worldPosition)) << c.what << ": world position " << Show(t.Position());
        const Quat expected = Quat::FromEuler(c.worldEuler);
        EXPECT_TRUE(Near(t.Forward(), expected.Forward()) && Near(t.Up(), expected.Up()))
            << c.what << ": world rotation " << Show(t.Euler());
        EXPECT_TRUE(Near(t.LossyScale(), Vec3::One() * c.worldScale)) << c.what << ": scale " << Show(t.LossyScale());
        EXPECT_TRUE(Near(t.LocalPosition(), c.newLocalPosition)) << c.what << ": local " << Show(t.LocalPosition());
        EXPECT_TRUE(Near(t.TransformPoint({0, 0, 1}), t.Position() + t.Forward() * c.worldScale)) << c.what;

        // From now on the child follows its new parent, however it came there.
        if (GameObject* parent = holder(c.to)) {
            parent->GetTransform().Translate({0, 3, 0});
            EXPECT_TRUE(Near(t.Position(), c.worldPosition + Vec3{0, 3, 0})) << c.what << ": follows its parent";
        }
        // The one it left no longer moves it.
        if (GameObject* old = holder(c.from)) {
            Vec3 before = t.Position();
            old->GetTransform().Translate({0, 0, 7});
            EXPECT_TRUE(Near(t.Position(), before)) << c.what << ": the old parent moved it";
        }
    }
}

}  // namespace
}  // namespace orchard::test
