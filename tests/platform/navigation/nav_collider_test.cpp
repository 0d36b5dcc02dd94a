/*
 * Checks that navigation takes its shapes from collider components by type name and field name,
 * without the test including any physics header. Colliders are created through the component
 * registry and filled by a visitor, then ColliderFields or a navigation build reads the same
 * fields back. Tests that need a real collider type skip themselves when it isn't registered,
 * while the field-reading test registers a component of its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/navigation/collider_fields.h"
#include "platform/navigation/nav_test_scene.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/field_visitor.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

using nav::World;

// Sets a collider's fields by name, the way the scene file does.
class FieldWriter final : public FieldVisitor {
public:
    FieldWriter(Vec3 _center, Vec3 _size, bool _trigger) : center(_center), size(_size), trigger(_trigger) {}
    // The kind is checked before the cast because the pointer is untyped; a field with a matching
    // name but another type is left alone, as is any field not named here.
    void Visit(std::string_view _name, FieldRef _field, FieldRole) override {
        if (_field.kind == FieldKind::VEC3 && _name == "center") *static_cast<Vec3*>(_field.ptr) = center;
        if (_field.kind == FieldKind::VEC3 && _name == "size") *static_cast<Vec3*>(_field.ptr) = size;
        if (_field.kind == FieldKind::BOOL && _name == "isTrigger") *static_cast<bool*>(_field.ptr) = trigger;
    }
    Vec3 center, size;
    bool trigger;
};

// Navigation reads colliders through their field lists; these run once the
// physics components are registered in the same program.
class NavColliderTest : public SceneFixture {
protected:
    // Returns false when the type is unknown and leaves the object untouched, so the caller can
    // skip its test.
    bool AddCollider(GameObject& _o, const char* _type, Vec3 _center, Vec3 _size, bool _trigger = false) {
        const ComponentRegistry::Entry* e = ComponentRegistry::Global().Find(_type);
        if (!e) return false;
        std::unique_ptr<Component> c = e->create();
        FieldWriter w(_center, _size, _trigger);
        // The fields are written before the component is attached, while this function still owns
        // it; the move below gives it to the object.
        c->Fields(w);
        _o.AttachComponent(std::move(c), e->hooks);
        return true;
    }
    bool Walkable(const Vec3& _p) {
        Vec3 hit;
        return World(*scene).SamplePosition(_p, 0.05f, hit);
    }
};

// Any component with a collider's field names reads the same way.
class ShapeLike final : public Component {
public:
    void Fields(FieldVisitor& _v) override {
        _v.Data("isTrigger", isTrigger);
        _v.Data("center", center);
        _v.Data("size", size);
        _v.Data("radius", radius);
    }
    // All the numbers differ, so a reader that mixed up two fields would be noticed.
    bool isTrigger = false;
    Vec3 center{1, 2, 3};
    Vec3 size{4, 5, 6};
    float radius = 7.0f;
};

TEST_F(NavColliderTest, ShapeFieldsAreReadByNameFromTheNamedTypeOnly) {
    ComponentRegistry::Global().Add<ShapeLike>("NavTestShapeLike");
    GameObject& o = scene->CreateObject("Shape");
    EXPECT_FALSE(ColliderFields::Find(o, {"NavTestShapeLike"}));
    ShapeLike& c = o.AddComponent<ShapeLike>();
    EXPECT_FALSE(ColliderFields::Find(o, {"BoxCollider"}));
    // The list may name types the object lacks; the result's type tells which one matched.
    auto f = ColliderFields::Find(o, {"BoxCollider", "NavTestShapeLike"});
    ASSERT_TRUE(f);
    EXPECT_EQ(f->type, "NavTestShapeLike");
    EXPECT_EQ(f->center, (Vec3{1, 2, 3}));
    EXPECT_EQ(f->size, (Vec3{4, 5, 6}));
    EXPECT_EQ(f->radius, 7.0f);
    c.isTrigger = true;
    EXPECT_FALSE(ColliderFields::Find(o, {"NavTestShapeLike"})) << "triggers are skipped";
    c.isTrigger = false;
    c.SetEnabled(false);
    EXPECT_FALSE(ColliderFields::Find(o, {"NavTestShapeLike"})) << "switched off";
}

TEST_F(NavColliderTest, GroundTakesItsSizeFromItsPlaneCollider) {
    // The source's own 4 x 4 would end at x = 2. The collider, centred 5 along x and 30 x 10 in
    // size, spans -10 to 20 and -5 to 5, so x = 18 is walkable only if its centre and size are
    // used, and z = 6 lies outside it.
    GameObject& g = nav::Ground(*scene, {0, 0, 0}, {4, 0, 4});
    if (!AddCollider(g, "PlaneCollider", {5, 0, 0}, {30, 0, 10})) GTEST_SKIP() << "PlaneCollider is not registered";
    ASSERT_TRUE(nav::Surface(*scene).BuildNavMesh());
    EXPECT_TRUE(Walkable({18, 0, 0}));
    EXPECT_FALSE(Walkable({0, 0, 6}));
}

TEST_F(NavColliderTest, ObstacleTakesItsBoxFromASolidBoxColliderOnly) {
    nav::Ground(*scene, {0, 0, 0}, {40, 0, 40});
    GameObject& solid = nav::Building(*scene, {-10, 0, 0}, {1, 1, 1});
    if (!AddCollider(solid, "BoxCollider", {0, 1, 0}, {6, 2, 6})) GTEST_SKIP() << "BoxCollider is not registered";
    GameObject& zone = nav::Building(*scene, {10, 0, 0}, {1, 1, 1});
    ASSERT_TRUE(AddCollider(zone, "BoxCollider", {0, 1, 0}, {6, 2, 6}, true));
    ASSERT_TRUE(nav::Surface(*scene).BuildNavMesh());
    // The collider reaches from -13 to -7, so -7.5 is inside it, while the obstacle's own box
    // would end at -9.5.
    EXPECT_FALSE(Walkable({-7.5f, 0, 0})) << "the collider's 6 x 6 box";
    // Mirror image of the solid case: had the trigger counted, its box from 7 to 13 would cover
    // this point.
    EXPECT_TRUE(Walkable({7.5f, 0, 0})) << "a trigger volume is not a wall; the obstacle's own 1 x 1 box counts";
    EXPECT_FALSE(Walkable({10, 0, 0}));
}

}  // namespace
}  // namespace orchard::test
