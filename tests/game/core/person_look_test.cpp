/*
 * Checks how people made from one template get varied colours and heights. A small scene text with
 * one Person template is loaded under a chosen seed, copies are instantiated, and their picks,
 * renderer colours and scale are read at once, with no frame run, since dressing happens during
 * instantiation. Further tests feed altered scene text to the loader and compare the reported
 * faults, and the last one applies the variety checks to the built-in farm's own templates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game/core/person_look.h"
#include "platform/data/scene_loader.h"
#include "platform/render/mesh_cache.h"
#include "platform/render/mesh_renderer.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

// A person template with two parts that vary: the body shows "shirt", the head "skin".
std::string PersonScene(const std::string& _spread = "0.1") {
    return R"({
  "materials": { "shirt": { "color": "#808080" }, "skin": { "color": "#808080" } },
  "templates": [
    { "name": "Person",
      "components": [
        { "type": "PersonLook", "heightSpread": )" + _spread + R"(,
          "slots": [
            { "material": "shirt", "colors": ["#ff0000", "#00ff00", "#0000ff", "#ffff00"] },
            { "material": "skin", "colors": ["#ffdcb8", "#a86a3e", "#7a4a2a"] }
          ] }
      ],
      "children": [
        { "name": "Body", "components": [ { "type": "MeshRenderer", "mesh": "box", "material": "shirt" } ] },
        { "name": "Head", "components": [ { "type": "MeshRenderer", "mesh": "sphere", "material": "skin" } ] }
      ] }
  ],
  "objects": []
})";
}

struct Look {
    std::vector<int32_t> picks;
    float height;
    // Heights are compared exactly, not within a tolerance, so the same seed has to reproduce the
    // very same floats.
    bool operator==(const Look&) const = default;
};

class PersonLookTest : public SceneFixture {
protected:
    // Faults are reported with EXPECT because gtest's ASSERT macros need a function returning
    // void. Callers therefore assert the returned pointer before using it.
    std::unique_ptr<Scene> Load(uint64_t _seed, const std::string& _spread = "0.1") {
        SceneLoadOptions o;
        o.seed = _seed;
        SceneLoadResult r = LoadScene(PersonScene(_spread), "people.json", o);
        EXPECT_TRUE(r.Ok()) << (r.faults.empty() ? "" : r.faults[0].Text());
        return std::move(r.scene);
    }
    // The returned components belong to the scene and must not be used after it is gone.
    static std::vector<PersonLook*> Crowd(Scene& _scene, int _count) {
        std::vector<PersonLook*> out;
        const GameObject* tpl = _scene.FindTemplate("Person");
        for (int i = 0; i < _count; ++i)
            out.push_back(_scene.Instantiate(*tpl, Vec3{float(i), 0, 0}, Quat::Identity()).GetComponent<PersonLook>());
        return out;
    }
    // Copies the values out, so that crowds from two scenes can be compared.
    static std::vector<Look> Looks(Scene& _scene, int _count) {
        std::vector<Look> out;
        for (PersonLook* p : Crowd(_scene, _count)) out.push_back({p->picks, p->height});
        return out;
    }
};

TEST_F(PersonLookTest, TheSameSeedDressesTheSameCrowdAndAnotherSeedAnother) {
    struct Case {
        uint64_t seedA, seedB;
        bool same;
    };
    const Case cases[] = {{1, 1, true}, {7, 7, true}, {1, 2, false}, {7, 8, false}};
    for (const Case& c : cases) {
        std::unique_ptr<Scene> a = Load(c.seedA), b = Load(c.seedB);
        ASSERT_TRUE(a && b);
        // Twelve people are compared in order, so one differing pick or height anywhere makes the
        // crowds unequal.
        EXPECT_EQ(Looks(*a, 12) == Looks(*b, 12), c.same) << "seeds " << c.seedA << " and " << c.seedB;
    }
}

TEST_F(PersonLookTest, PeopleOfOneTemplateLookDifferentAndWearColoursOfThePalettes) {
    std::unique_ptr<Scene> s = Load(1);
    ASSERT_TRUE(s);
    std::vector<PersonLook*> crowd = Crowd(*s, 12);
    std::set<int32_t> shirts, skins;
    std::set<std::vector<int32_t>> outfits;
    for (PersonLook* p : crowd) {
        // Asserted rather than expected, because both entries are indexed below.
        ASSERT_EQ(p->picks.size(), 2u);
        shirts.insert(p->picks[0]);
        skins.insert(p->picks[1]);
        outfits.insert(p->picks);
        // Each part shows the colour drawn from its own slot's palette.
        const GameObject& o = p->Owner();
        EXPECT_EQ(o.Child(0)->GetComponent<MeshRenderer>()->GetColor(), p->slots[0].colors[size_t(p->picks[0])]);
        EXPECT_EQ(o.Child(1)->GetComponent<MeshRenderer>()->GetColor(), p->slots[1].colors[size_t(p->picks[1])]);
    }
    // There are 4 shirts and 3 skins, so 12 possible outfits for 12 people. The floors of 3, 2 and
    // 6 leave room for repeats while ruling out a draw that hardly varies.
    EXPECT_GE(shirts.size(), 3u);
    EXPECT_GE(skins.size(), 2u);
    EXPECT_GE(outfits.size(), 6u);
    // The template keeps the shared look.
    const GameObject* tpl = s->FindTemplate("Person");
    // 128/255 is the #808080 of the scene text. Dressing a copy must colour that copy's renderer
    // and not the shared material, or the template would change along with it.
    EXPECT_EQ(tpl->Child(0)->GetComponent<MeshRenderer>()->GetColor(), (Color{128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}));
    EXPECT_TRUE(tpl->GetComponent<PersonLook>()->picks.empty());
}

TEST_F(PersonLookTest, HeightStaysWithinItsSpreadAndScalesThePerson) {
    struct Case {
        const char* spread;
        float lo, hi;
    };
    const Case cases[] = {{"0", 1.0f, 1.0f}, {"0.1", 0.9f, 1.1f}, {"0.3", 0.7f, 1.3f}};
    for (const Case& c : cases) {
        std::unique_ptr<Scene> s = Load(3, c.spread);
        ASSERT_TRUE(s);
        // Both start outside every tested range, so the first person replaces them.
        float least = 10, most = 0;
        for (PersonLook* p : Crowd(*s, 200)) {
            EXPECT_GE(p->height, c.lo) << c.spread;
            EXPECT_LE(p->height, c.hi) << c.spread;
            Vec3 scale = p->GetTransform().LocalScale();
            EXPECT_FLOAT_EQ(scale.x, p->height);
            EXPECT_FLOAT_EQ(scale.y, p->height);
            least = std::min(least, p->height);
            most = std::max(most, p->height);
        }
        // The whole spread is used, not just its middle.
        EXPECT_LE(least, c.lo + (c.hi - c.lo) * 0.1f) << c.spread;
        // Both ends must come within a tenth of the full range. For spread 0.3 that means someone
        // at 0.76 or less and someone at 1.24 or more; for spread 0 all bounds meet at 1. The
        // fixed seed makes the 200 draws repeatable.
        EXPECT_GE(most, c.hi - (c.hi - c.lo) * 0.1f) << c.spread;
    }
}

TEST_F(PersonLookTest, DressingPeopleLeavesTheGamesOwnDrawsAlone) {
    std::unique_ptr<Scene> dressed = Load(5), bare = Load(5);
    ASSERT_TRUE(dressed && bare);
    Crowd(*dressed, 10);
    // Both scenes share a seed but only one has dressed people. Equal draws afterwards mean that
    // looks are not taken from the scene's main random sequence, so adding people does not shift
    // other random results.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(dressed->Rand().NextU32(), bare->Rand().NextU32()) << "draw " << i;
}

TEST_F(PersonLookTest, ACopyOfADressedPersonIsDressedAfreshFromTheTemplatesSize) {
    std::unique_ptr<Scene> s = Load(9, "0.3");
    ASSERT_TRUE(s);
    PersonLook* first = Crowd(*s, 1)[0];
    for (int i = 0; i < 20; ++i) {
        // The source already carries its own scale. If heights multiplied, a 1.3 copy of a 1.3
        // person would stand at 1.69; the scale has to equal the copy's own height instead.
        PersonLook* copy = s->Instantiate(first->Owner(), Vec3{}, Quat::Identity()).GetComponent<PersonLook>();
        EXPECT_FLOAT_EQ(copy->GetTransform().LocalScale().y, copy->height);
    }
}

struct FaultCase {
    const char* what;
    std::string text;
    int line;
    const char* message;  // a part of the message
};

// The person scene with line 8, the first slot, replaced by _slot.
std::string WithFirstSlot(const std::string& _slot) {
    // Everything from the slot's opening brace to the end of its line is replaced, so _slot has to
    // bring the trailing comma and hold no line break. The search string must match PersonScene's
    // spelling exactly: if it is not found, the last substr throws.
    std::string text = PersonScene();
    size_t at = text.find("{ \"material\": \"shirt\"");
    size_t end = text.find('\n', at);
    return text.substr(0, at) + _slot + text.substr(end);
}

TEST_F(PersonLookTest, ABadPaletteIsAFaultOfTheSceneFileAtItsLine) {
    const FaultCase cases[] = {
        {"an empty palette", WithFirstSlot(R"({ "material": "shirt", "colors": [] },)"), 8,
         "slots[0].colors is empty (expected at least 1 element)"},
        {"a palette left out", WithFirstSlot(R"({ "material": "shirt" },)"), 8,
         "slots[0].colors is empty (expected at least 1 element)"},
        {"a colour that is no colour", WithFirstSlot(R"({ "material": "shirt", "colors": ["#ff0000", "#12345"] },)"), 8,
         "slots[0].colors[1] \"#12345\" is not a colour (expected"},
        {"a colour channel above 1", WithFirstSlot(R"({ "material": "shirt", "colors": [[1.5, 0, 0]] },)"), 8,
         "is out of range (expected a colour channel from 0 to 1)"},
        {"an unknown field of a slot", WithFirstSlot(R"({ "material": "shirt", "colour": ["#ff0000"] },)"), 8,
         "unknown field \"colour\" of LookSlot"},
        {"a height spread too wide", PersonScene("0.75"), 6, "heightSpread 0.75 is out of range (expected a number from 0 to 0.5)"},
    };
    for (const FaultCase& c : cases) {
        SceneLoadResult r = LoadScene(c.text, "people.json");
        EXPECT_FALSE(r.Ok()) << c.what;
        ASSERT_FALSE(r.faults.empty()) << c.what;
        // Only the first fault is compared, so each case should contain a single mistake. The
        // position is checked both as a number and as the "people.json:8: " style prefix of the
        // printed text.
        EXPECT_EQ(r.faults[0].line, c.line) << c.what << ": " << r.faults[0].Text();
        EXPECT_NE(r.faults[0].Text().find(std::string("people.json:") + std::to_string(c.line) + ": "), std::string::npos)
            << c.what;
        // A partial match, which lets a case leave out the end of a long message.
        EXPECT_NE(r.faults[0].message.find(c.message), std::string::npos) << c.what << ": " << r.faults[0].Text();
    }
}

// The farm's visitors and workers: every slot names a material that the
// template's meshes show, and copies of each template come out varied.
TEST_F(PersonLookTest, TheFarmsVisitorsAndWorkersVaryInPartsTheyShow) {
    SceneLoadResult r = LoadBuiltinScene();
    ASSERT_TRUE(r.Ok()) << (r.faults.empty() ? "" : r.faults[0].Text());
    Scene& s = *r.scene;
    for (const char* name : {"Visitor", "Worker"}) {
        const GameObject* tpl = s.FindTemplate(name);
        ASSERT_NE(tpl, nullptr) << name;
        const PersonLook* look = tpl->GetComponent<PersonLook>();
        ASSERT_NE(look, nullptr) << name;
        EXPECT_GT(look->heightSpread, 0.0f) << name;
        std::set<std::string> shown;
        // A submesh without a material of its own is drawn with the renderer's, so that name is
        // the one counted as shown. Meshes the cache does not return are skipped.
        for (MeshRenderer* m : tpl->GetComponentsInChildren<MeshRenderer>())
            if (const CachedMesh* mesh = s.System<MeshCache>().Get(m->mesh))
                for (const SubMesh& sub : mesh->data.subMeshes) shown.insert(sub.material.empty() ? m->material : sub.material);
        for (const LookSlot& slot : look->slots) {
            EXPECT_TRUE(shown.count(slot.material)) << name << ": " << slot.material << " is shown by no part";
            EXPECT_GE(slot.colors.size(), 3u) << name << ": " << slot.material;
        }
        std::set<std::vector<int32_t>> outfits;
        for (int i = 0; i < 8; ++i) {
            GameObject& person = s.Instantiate(*tpl, Vec3{float(i), 0, 0}, Quat::Identity());
            outfits.insert(person.GetComponent<PersonLook>()->picks);
        }
        // At least 6 different outfits among 8 copies, so at most two repeats are tolerated.
        EXPECT_GE(outfits.size(), 6u) << name;
    }
}

}  // namespace
}  // namespace orchard::test
