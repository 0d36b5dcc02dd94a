#include <gtest/gtest.h>


#include "platform/core/quat.h"
#include "support/vec_checks.h"

namespace orchard::test {
namespace {

constexpr Vec3 kLeft{-1, 0, 0};
constexpr Vec3 kBack{0, 0, -1};

struct TurnCase {
    const char* what;
    Quat rotation;
    Vec3 axis;      // the object's own axis (Forward, Right or Up)
    Vec3 expected;  // where it points in the world
};

// Every positive turn, alone and in Euler order: z first, then x, then y, all
// about the world axes. Each combined case lands elsewhere in any other order.
TEST(RotationConventions, PositiveTurnsAndEulerOrder) {
    const TurnCase cases[] = {
        {"+90 about y turns forward (+z) to the right (+x)", Quat::AngleAxis(90, Vec3::Up()), Vec3::Forward(),
         Vec3::Right()},
        {"+90 about y turns the right to the back", Quat::AngleAxis(90, Vec3::Up()), Vec3::Right(), kBack},
        {"+90 about x tilts forward down", Quat::AngleAxis(90, Vec3::Right()), Vec3::Forward(), Vec3::Down()},
        {"+90 about x tilts up to forward", Quat::AngleAxis(90, Vec3::Right()), Vec3::Up(), Vec3::Forward()},
        {"+90 about z turns the right to up (counter-clockwise on screen)", Quat::AngleAxis(90, Vec3::Forward()),
         Vec3::Right(), Vec3::Up()},
        {"+90 about z turns up to the left", Quat::AngleAxis(90, Vec3::Forward()), Vec3::Up(), kLeft},
        {"Euler (0, 90, 0) is the turn about y", Quat::FromEuler({0, 90, 0}), Vec3::Forward(), Vec3::Right()},
        {"Euler (90, 0, 0) is the tilt about x", Quat::FromEuler({90, 0, 0}), Vec3::Forward(), Vec3::Down()},
        {"Euler (0, 0, 90) is the roll about z", Quat::FromEuler({0, 0, 90}), Vec3::Right(), Vec3::Up()},
        // x before y: tilted down, then the turn about y leaves down as it is
        // (y before x would give +x).
        {"Euler (90, 90, 0): x then y", Quat::FromEuler({90, 90, 0}), Vec3::Forward(), Vec3::Down()},
        // z before y: the right rolled up stays up (y before z would give -z).
        {"Euler (0, 90, 90): z then y", Quat::FromEuler({0, 90, 90}), Vec3::Right(), Vec3::Up()},
        // z before x: the right rolled up, then tilted to forward (x before z would give +y).
        {"Euler (90, 0, 90): z then x", Quat::FromEuler({90, 0, 90}), Vec3::Right(), Vec3::Forward()},
        // All three: forward is left alone by z, tilted down by x, kept by y;
        // up goes to the left by z, stays by x, and goes forward by y.
        {"Euler (90, 90, 90), forward", Quat::FromEuler({90, 90, 90}), Vec3::Forward(), Vec3::Down()},
        {"Euler (90, 90, 90), up", Quat::FromEuler({90, 90, 90}), Vec3::Up(), Vec3::Forward()},
        {"Forward() is the turned +z", Quat::FromEuler({0, -90, 0}), Vec3::Forward(), kLeft},
    };
    for (const TurnCase& c : cases) {
        Vec3 got = c.rotation * c.axis;
        EXPECT_TRUE(Near(got, c.expected)) << c.what << ": got " << Show(got) << ", expected " << Show(c.expected);
    }
    EXPECT_TRUE(Near(Quat::FromEuler({0, 30, 0}).Forward(), Quat::AngleAxis(30, Vec3::Up()) * Vec3::Forward()));
    EXPECT_TRUE(Near(Quat::FromEuler({0, 0, 90}).Up(), kLeft));
    EXPECT_TRUE(Near(Quat::FromEuler({90, 0, 0}).Right(), Vec3::Right()));
}

struct EulerCase {
    const char* what;
    Vec3 degrees;
    Vec3 expected;  // what ToEuler reads back, each in (-180, 180]
};

// ToEuler reads the angles of the same order back: the x, y, z that were
// set, wrapped into (-180, 180]; at a tilt of +-90 (where y and z turn about
// the same axis) all of the turn is read as y.
TEST(RotationConventions, EulerAnglesReadBack) {
    const EulerCase cases[] = {
        {"one axis, x", {30, 0, 0}, {30, 0, 0}},
        {"one axis, y", {0, -45, 0}, {0, -45, 0}},
        {"one axis, z", {0, 0, 120}, {0, 0, 120}},
        {"all three", {20, 50, -70}, {20, 50, -70}},
        {"all three, large y and z", {-60, 170, -135}, {-60, 170, -135}},
        {"a half turn about y reads as +180, never -180", {0, -180, 0}, {0, 180, 0}},
        {"wrapped from above 180", {0, 270, 0}, {0, -90, 0}},
        {"wrapped from below -180", {0, 0, -200}, {0, 0, 160}},
        {"full turns vanish", {0, 720, -360}, {0, 0, 0}},
        {"tilted straight down: z and y add up in y", {90, 30, 20}, {90, 10, 0}},
    };
    for (const EulerCase& c : cases) {
        Quat q = Quat::FromEuler(c.degrees);
        Vec3 back = q.ToEuler();
        // The tilt of +-90 only reaches 90 to within float precision.
        EXPECT_TRUE(Near(back, c.expected, 0.05f)) << c.what << ": got " << Show(back) << ", expected "
                                                   << Show(c.expected);
        Quat again = Quat::FromEuler(back);
        EXPECT_TRUE(Near(again.Forward(), q.Forward(), 1e-3f) && Near(again.Up(), q.Up(), 1e-3f))
            << c.what << ": the angles read back are the same rotation";
        for (float a : {back.x, back.y, back.z}) {
            EXPECT_GT(a, -180.0f) << c.what;
            EXPECT_LE(a, 180.0f) << c.what;
        }
    }
}

struct LookCase {
    const char* what;
    Vec3 forward;
    Vec3 up;
    Vec3 euler;  // the rotation it gives
};

TEST(RotationConventions, LookRotationFacesItsForwardWithItsUpLeaningUp) {
    const LookCase cases[] = {
        {"ahead", {0, 0, 5}, Vec3::Up(), {0, 0, 0}},
        {"to the right is a turn of +90 about y", {2, 0, 0}, Vec3::Up(), {0, 90, 0}},
        {"behind", {0, 0, -1}, Vec3::Up(), {0, 180, 0}},
        {"down and ahead is a tilt of +45 about x", {0, -1, 1}, Vec3::Up(), {45, 0, 0}},
        {"ahead with up leaning right is a roll of -90 about z", {0, 0, 1}, Vec3::Right(), {0, 0, -90}},
    };
    for (const LookCase& c : cases) {
        Quat q = Quat::LookRotation(c.forward, c.up);
        EXPECT_TRUE(Near(q.Forward(), c.forward.Normalized())) << c.what;
        Quat expected = Quat::FromEuler(c.euler);
        EXPECT_TRUE(Near(q.Up(), expected.Up(), 1e-3f)) << c.what << ": reads " << Show(q.ToEuler());
    }
    // Straight up or down, any up: still facing it.
    EXPECT_TRUE(Near(Quat::LookRotation(Vec3::Down()).Forward(), Vec3::Down()));
    EXPECT_TRUE(Near(Quat::LookRotation(Vec3::Up()).Forward(), Vec3::Up()));
}

}  // namespace
}  // namespace orchard::test
