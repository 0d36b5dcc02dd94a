/*
 * Loads the built-in scene, checks the objects and layers that other code looks up in it, and
 * compares its file with a state dump taken before start-up steps run. The comparison goes both
 * ways: each dumped object is matched with the live scene, then each object in the file is walked
 * and its written values are looked up in the dump. SameField picks the comparison by the field's
 * kind, using the live component to resolve references, and falls back on SameValue for plain
 * JSON. Both recurse into nested values.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <map>

#include "data_test_components.h"
#include "platform/data/builtin_scene.h"
#include "platform/data/scene_loader.h"
#include "platform/data/state_dump.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/ui/canvas.h"
#include "platform/ui/virtual_joystick.h"

namespace orchard::test {
namespace {

using nlohmann::json;

::testing::AssertionResult SameValue(const json& _file, const json& _dump);

// Collects a component's or record's fields, both in visiting order and by name. The FieldRefs
// point into the visited object, so they may be used only while it lives.
struct Names final : FieldVisitor {
    std::vector<std::string> names;
    std::map<std::string, FieldRef> fields;
    void Visit(std::string_view _name, FieldRef _f, FieldRole) override {
        names.emplace_back(_name);
        fields.emplace(std::string(_name), _f);
    }
};

// "#rrggbb[aa]" as [r, g, b, a].
json HexColour(const std::string& _hex) {
    json c = json::array();
    // Starts past the '#' and takes two digits at a time: "#ff8000" gives 1, 0.502, 0, and the
    // missing alpha becomes 1.
    for (size_t i = 1; i + 1 < _hex.size(); i += 2) c.push_back(std::stoi(_hex.substr(i, 2), nullptr, 16) / 255.0);
    if (c.size() == 3) c.push_back(1.0);
    return c;
}

// The value the dump must show for a field written in the file: references
// as the path of what they point at now, rotations compared as rotations.
::testing::AssertionResult SameField(FieldRef _f, const json& _file, const json& _dump) {
    switch (_f.kind) {
        case FieldKind::REF: {
            // The expected path comes from the live target, since the file may word the reference
            // differently from the dump.
            Object* target = static_cast<RefBase*>(_f.ptr)->GetObject();
            json expected = target ? json(_f.RefType().ownerOf(*target)->Path()) : json(nullptr);
            // The second condition catches a reference that is written in the file but resolved to
            // nothing: live and dump would then agree on null.
            if (expected == _dump && (_file.is_null() == _dump.is_null())) return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << _dump << " should be " << expected;
        }
        case FieldKind::QUAT: {
            // One rotation has several sets of angles, such as 270 and -90 about y, so the numbers
            // themselves may differ.
            Quat a = Quat::FromEuler({_file[0].get<float>(), _file[1].get<float>(), _file[2].get<float>()});
            Quat b = Quat::FromEuler({_dump[0].get<float>(), _dump[1].get<float>(), _dump[2].get<float>()});
            if (Angle(a, b) < 1e-2f) return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << _file << " vs " << _dump;
        }
        case FieldKind::COLOR:
            return SameValue(_file.is_string() ? HexColour(_file.get<std::string>()) : _file, _dump);
        case FieldKind::LIST: {
            // Lengths are compared first, which also keeps the index below within both lists.
            if (_file.size() != _dump.size()) return ::testing::AssertionFailure() << _file << " vs " << _dump;
            for (size_t i = 0; i < _file.size(); ++i)
                if (auto r = SameField(_f.List().element(_f.ptr, i), _file[i], _dump[i]); !r) return r;
            return ::testing::AssertionSuccess();
        }
        case FieldKind::RECORD: {
            // The record's own fields are collected so that references and colours inside it get
            // their proper comparison. Just the keys written in the file are checked; the dump may
            // hold more, such as defaults.
            Names inner;
            _f.Record().visit(_f.ptr, inner);
            for (auto& [key, value] : _file.items())
                if (auto r = SameField(inner.fields.at(key), value, _dump[key]); !r) return r << " in ." << key;
            return ::testing::AssertionSuccess();
        }
        default: return SameValue(_file, _dump);
    }
}

// A value from the scene file equals its dumped value (numbers within float precision;
// a colour written as [r, g, b] is dumped with its alpha).
::testing::AssertionResult SameValue(const json& _file, const json& _dump) {
    if (_file.is_number() && _dump.is_number()) {
        // The tolerance is absolute up to 1 and relative above it: 0.00001 for 0.5, but 0.02 for
        // 2000.
        if (std::abs(_file.get<double>() - _dump.get<double>()) <= 1e-5 * std::max(1.0, std::abs(_file.get<double>())))
            return ::testing::AssertionSuccess();
    } else if (_file.is_array() && _dump.is_array()) {
        size_t n = _file.size();
        // Three numbers against four pass only if the fourth is exactly 1, an opaque alpha; the
        // loop then compares the first three.
        if (n == _dump.size() || (n == 3 && _dump.size() == 4 && _dump[3] == 1.0)) {
            for (size_t i = 0; i < n; ++i)
                if (!SameValue(_file[i], _dump[i])) return ::testing::AssertionFailure() << _file << " vs " << _dump;
            return ::testing::AssertionSuccess();
        }
    } else if (_file == _dump) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << _file << " vs " << _dump;
}

class BuiltinSceneTest : public ::testing::Test {
protected:
    // The scene's text names component types, so they have to be registered before a test loads
    // it.
    void SetUp() override { RegisterDataTestComponents(); }
};

TEST_F(BuiltinSceneTest, LoadsWithoutFaultsAndHoldsTheSceneContract) {
    SceneLoadResult r = LoadBuiltinScene();
    // Each fault is reported by itself before the ASSERT below ends the test.
    for (const SceneFault& f : r.faults) ADD_FAILURE() << f.Text();
    ASSERT_TRUE(r.Ok());
    Scene& s = *r.scene;
    EXPECT_EQ(s.Name(), "Farm");
    // The comparison covers the order of the layers as well as their names.
    EXPECT_EQ(s.Settings().layers, (std::vector<std::string>{"Default", "Location", "Water", "Player", "Slice", "UI", "Solid"}));
    GameObject* ground = s.FindByName("Ground");
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(s.LayerName(ground->Layer()), "Location");
    Camera* camera = Camera::Main(s);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->Owner().Tag(), "MainCamera");
    EXPECT_NE(s.FindObjectOfType<Light>(), nullptr);
    GameObject* ui = s.FindByName("MainUI");
    ASSERT_NE(ui, nullptr);
    EXPECT_NE(ui->GetComponent<Canvas>(), nullptr);
    EXPECT_NE(s.FindObjectOfType<VirtualJoystick>(), nullptr) << "the scripted input steers through it";
    // The camera sees the ground in front of it.
    Vec3 screen = camera->WorldToScreen({0, 0, 0});
    EXPECT_GT(screen.z, 0.0f);
}

TEST_F(BuiltinSceneTest, SurvivesARoundTripThroughTheStateDump) {
    // Captured when everything is loaded but before any creation or start-up
    // step has run: start-ups rightly rewrite labels and spawn fruit.
    StateDump dump(std::string(kBuiltinSceneFileName), 1, 1.0f / 60.0f);
    SceneLoadOptions options;
    // The hook holds dump by reference, so dump has to outlive the load.
    options.beforeStart = [&dump](Scene& _s) { dump.Capture(_s, 0.0); };
    SceneLoadResult r = LoadBuiltinScene(options);
    ASSERT_TRUE(r.Ok());
    Scene& s = *r.scene;
    json doc = json::parse(dump.Text());
    ASSERT_EQ(doc["snapshots"].size(), 1u);
    const json& objects = doc["snapshots"][0]["objects"];

    // Every loaded object, in creation order, and every field of every component
    // is in the dump; the objects that start-up steps add come after them.
    ASSERT_LE(objects.size(), s.ObjectCount());
    std::map<std::string, const json*> byPath;
    // The map points into doc, which must not be changed while byPath is in use.
    for (const json& o : objects) byPath[o["path"].get<std::string>()] = &o;
    // Two objects with one path would share an entry and make the map smaller than the list.
    ASSERT_EQ(byPath.size(), objects.size()) << "paths are unique in the built-in scene file";
    for (size_t index = 0; index < objects.size(); ++index) {
        // The live scene has been started by now, so it may hold more objects than the dump; the
        // leading ones are matched by index.
        GameObject* o = s.Objects()[index];
        SCOPED_TRACE(o->Path());
        const json& d = objects[index];
        ASSERT_EQ(d["path"], o->Path());
        EXPECT_EQ(d["name"], o->Name());
        EXPECT_EQ(d["tag"], o->Tag());
        EXPECT_EQ(d["layer"], std::string(s.LayerName(o->Layer())));
        EXPECT_EQ(d["active"], o->ActiveSelf());
        ASSERT_EQ(d["components"].size(), o->Components().size());
        for (size_t i = 0; i < o->Components().size(); ++i) {
            Component& c = *o->Components()[i];
            const json& dc = d["components"][i];
            EXPECT_EQ(dc["type"], std::string(c.TypeName()));
            Names names;
            c.Fields(names);
            for (const std::string& n : names.names) EXPECT_TRUE(dc["fields"].contains(n)) << c.TypeName() << "." << n;
            // With each name found above, an equal count means the dump has no field that the
            // component does not report.
            EXPECT_EQ(dc["fields"].size(), names.names.size());
        }
    }

    // Every value written in the file comes back out of the dump.
    json file = json::parse(BuiltinSceneText());
    size_t compared = 0;
    // A std::function, because the lambda calls itself for children. It returns nothing, so a
    // failed ASSERT inside leaves just the current object and the walk goes on with the next.
    std::function<void(const json&, const std::string&)> walk = [&](const json& _o, const std::string& _parent) {
        std::string path = _parent.empty() ? _o["name"].get<std::string>() : _parent + "/" + _o["name"].get<std::string>();
        SCOPED_TRACE(path);
        ASSERT_TRUE(byPath.count(path));
        const json& d = *byPath[path];
        // Keys left out of the file take defaults and are not compared here.
        for (const char* key : {"tag", "layer", "active"})
            if (_o.contains(key)) {
                EXPECT_EQ(_o[key], d[key]);
            }
        // Position and rotation are compared for root objects alone, and rotation as plain
        // numbers, so the file has to write a root's angles in the form in which the dump gives
        // them.
        if (_parent.empty()) {
            for (const char* key : {"position", "rotation"}) {
                if (_o.contains(key)) {
                    EXPECT_TRUE(SameValue(_o[key], d[key])) << key;
                }
            }
        }
        if (_o.contains("components")) {
            ASSERT_EQ(_o["components"].size(), d["components"].size());
            // Components are paired by index, so file, dump and live object must keep them in the
            // same order.
            for (size_t i = 0; i < _o["components"].size(); ++i) {
                const json& fc = _o["components"][i];
                const json& dc = d["components"][i];
                EXPECT_EQ(fc["type"], dc["type"]);
                Names live;
                // The fields are read after start-up but the dump was taken before it, so a
                // reference that start-up pointed elsewhere would fail here.
                s.FindByPath(path)->Components()[i]->Fields(live);
                for (auto& [key, value] : fc.items()) {
                    // "type" and "enabled" belong to the component entry itself and are not among
                    // the visited fields, so they have to be handled before the look-up.
                    if (key == "type") continue;
                    if (key == "enabled") {
                        EXPECT_EQ(value, dc["enabled"]);
                        continue;
                    }
                    ASSERT_TRUE(live.fields.count(key)) << key;
                    EXPECT_TRUE(SameField(live.fields.at(key), value, dc["fields"][key])) << fc["type"] << "." << key;
                    ++compared;
                }
            }
        }
        if (_o.contains("children"))
            for (const json& c : _o["children"]) walk(c, path);
    };
    for (const json& o : file["objects"]) walk(o, "");
    // Guards against a walk that passes because it found hardly anything to compare.
    EXPECT_GT(compared, 10u);
}

}  // namespace
}  // namespace orchard::test
