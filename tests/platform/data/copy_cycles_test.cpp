// Copy cycles through references: a template whose copy, through references
// to templates held anywhere in its hierarchy, would copy itself again.
#include <gtest/gtest.h>

#include <string>

#include "data_test_components.h"
#include "platform/data/scene_loader.h"

namespace orchard::test {
namespace {

struct CycleCase {
    const char* name;
    const char* text;
    int line;             // of the first fault; 0: the file loads
    const char* message;  // the start of the first fault's message
    size_t faults = 1;    // how many the file has
};

const CycleCase kCases[] = {
    {"TwoTemplatesCopyEachOther", R"({
  "templates": [
    { "name": "PlotA", "components": [ { "type": "FieldProbe", "target": "@PlotB" } ] },
    { "name": "PlotB", "components": [ { "type": "FieldProbe", "target": "@PlotA" } ] }
  ]
})",
     3, "copy cycle through references: \"@PlotA\" -> \"@PlotB\" -> \"@PlotA\" (\"@PlotA\" FieldProbe.target \"@PlotB\" at line 3, "
        "\"@PlotB\" FieldProbe.target \"@PlotA\" at line 4; expected templates whose copies never copy themselves)"},
    // Told from the reference first in the file, wherever the cycle was entered.
    {"ThreeTemplatesThroughAListARecordAndAComponentReference", R"({
  "templates": [
    { "name": "C", "components": [ { "type": "FieldProbe", "peer": "@A" } ] },
    { "name": "A", "components": [ { "type": "FieldProbe", "list": [null, "@B"] } ] },
    { "name": "B", "components": [ { "type": "FieldProbe", "price": { "shop": "@C" } } ] }
  ]
})",
     3, "copy cycle through references: \"@C\" -> \"@A\" -> \"@B\" -> \"@C\""},
    {"AReferenceHeldByAChildOfTheTemplate", R"({
  "templates": [
    { "name": "A", "children": [ { "name": "Fx", "components": [ { "type": "FieldProbe", "target": "@B" } ] } ] },
    { "name": "B", "components": [ { "type": "FieldProbe", "target": "@A" } ] }
  ]
})",
     3, "copy cycle through references: \"@A\" -> \"@B\" -> \"@A\" (\"@A/Fx\" FieldProbe.target \"@B\" at line 3"},
    // A copy of B's part holds a reference to B itself, outside the part: copying
    // the part copies B, whose root copies A, which copies the part.
    {"APartOfATemplateThatCopiesItsWholeTemplate", R"({
  "templates": [
    { "name": "A", "components": [ { "type": "FieldProbe", "target": "@B/Part" } ] },
    { "name": "B", "components": [ { "type": "FieldProbe", "target": "@A" } ],
      "children": [ { "name": "Part", "components": [ { "type": "FieldProbe", "target": ".." } ] } ] }
  ]
})",
     3, "copy cycle through references: \"@A\" -> \"@B/Part\" -> \"@B\" -> \"@A\""},
    // The reference is written in Inner; the copy of Inner inside Outer holds it.
    {"AReferenceOfATemplateCopiedInsideAnother", R"({
  "templates": [
    { "name": "Inner", "components": [ { "type": "FieldProbe", "target": "@Spawned" } ] },
    { "name": "Outer", "children": [ { "template": "Inner" } ] },
    { "name": "Spawned", "components": [ { "type": "FieldProbe", "target": "@Outer" } ] }
  ]
})",
     3, "copy cycle through references: \"@Outer\" -> \"@Spawned\" -> \"@Outer\""},
    {"TwoCyclesAreTwoFaults", R"({
  "templates": [
    { "name": "A", "components": [ { "type": "FieldProbe", "target": "@B" } ] },
    { "name": "B", "components": [ { "type": "FieldProbe", "target": "@A" } ] },
    { "name": "C", "components": [ { "type": "FieldProbe", "target": "@D" } ] },
    { "name": "D", "components": [ { "type": "FieldProbe", "target": "@C" } ] }
  ]
})",
     3, "copy cycle through references: \"@A\" -> \"@B\" -> \"@A\"", 2},

    // What is no copy cycle. References inside the copied hierarchy are
    // remapped to the copy: a machine's zone naming its machine (".."), a
    // template naming its own parts or itself.
    {"ReferencesInsideTheTemplate", R"({
  "templates": [
    { "name": "Machine", "components": [ { "type": "FieldProbe", "target": "./Zone", "peer": "@Machine" } ],
      "children": [ { "name": "Zone", "components": [ { "type": "FieldProbe", "target": "..", "list": ["@Machine/Zone"] } ] } ] }
  ]
})",
     0, "", 0},
    // A reference to a scene object copies no template.
    {"ATemplateAndASceneObjectNamingEachOther", R"({
  "templates": [ { "name": "Visitor", "components": [ { "type": "FieldProbe", "target": "Stall" } ] } ],
  "objects": [ { "name": "Stall", "components": [ { "type": "FieldProbe", "target": "@Visitor" } ] } ]
})",
     0, "", 0},
    {"TwoSceneObjectsNamingEachOther", R"({
  "objects": [
    { "name": "PlotA", "components": [ { "type": "FieldProbe", "target": "PlotB" } ] },
    { "name": "PlotB", "components": [ { "type": "FieldProbe", "target": "PlotA" } ] }
  ]
})",
     0, "", 0},
    // Templates that copy the same ones along several paths, none back.
    {"ADiamondOfTemplates", R"({
  "templates": [
    { "name": "Stall", "components": [ { "type": "FieldProbe", "target": "@Visitor", "list": ["@Cash"] } ] },
    { "name": "Visitor", "components": [ { "type": "FieldProbe", "target": "@Cash", "peer": "@Bubble" } ] },
    { "name": "Cash" },
    { "name": "Bubble", "components": [ { "type": "FieldProbe", "target": "@Cash" } ] }
  ],
  "objects": [ { "name": "Zone", "components": [ { "type": "FieldProbe", "target": "@Stall" } ] } ]
})",
     0, "", 0},
    // Copying B's part copies only the part: B's root naming A is not copied with it.
    {"APartOfATemplateWithoutItsRoot", R"({
  "templates": [
    { "name": "A", "components": [ { "type": "FieldProbe", "target": "@B/Part" } ] },
    { "name": "B", "components": [ { "type": "FieldProbe", "target": "@A" } ],
      "children": [ { "name": "Part", "components": [ { "type": "FieldProbe", "target": "../Other" } ] }, { "name": "Other" } ] }
  ]
})",
     0, "", 0},
};

class CopyCycleTest : public ::testing::TestWithParam<CycleCase> {
protected:
    void SetUp() override {
        RegisterDataTestComponents();
        Log().clear();
    }
};

TEST_P(CopyCycleTest, ACycleIsOneFaultAtItsFirstReferenceAndNothingElseIsRefused) {
    const CycleCase& c = GetParam();
    SceneLoadResult r = LoadScene(c.text, "cycle.json");
    std::string all;
    for (const SceneFault& f : r.faults) all += f.Text() + "\n";
    if (c.line == 0) {
        EXPECT_TRUE(r.Ok()) << all;
        EXPECT_TRUE(r.faults.empty()) << all;
        return;
    }
    EXPECT_FALSE(r.Ok());
    ASSERT_FALSE(r.faults.empty());
    EXPECT_EQ(r.faults[0].line, c.line) << all;
    EXPECT_EQ(r.faults[0].message.rfind(c.message, 0), 0u) << all;
    EXPECT_EQ(r.faults.size(), c.faults) << all;
    EXPECT_TRUE(Log().empty()) << "no hook of a faulty scene runs";
}

INSTANTIATE_TEST_SUITE_P(Scenes, CopyCycleTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CycleCase>& _i) { return std::string(_i.param.name); });

TEST(CopyCyclesTest, ALongCycleNamesItsFirstLinksAndCountsTheRest) {
    RegisterDataTestComponents();
    std::string text = "{\n  \"templates\": [\n";
    for (int i = 0; i < 3000; ++i)
        text += std::string(i ? ",\n" : "") + "    { \"name\": \"T" + std::to_string(i) +
                "\", \"components\": [ { \"type\": \"FieldProbe\", \"target\": \"@T" + std::to_string((i + 1) % 3000) + "\" } ] }";
    text += "\n  ]\n}\n";
    SceneLoadResult r = LoadScene(text, "ring.json");
    ASSERT_EQ(r.faults.size(), 1u);
    const std::string& m = r.faults[0].message;
    EXPECT_EQ(r.faults[0].line, 3);
    EXPECT_EQ(m.rfind("copy cycle through references: \"@T0\" -> \"@T1\" -> ", 0), 0u) << m.substr(0, 300);
    EXPECT_NE(m.find("\"@T7\" -> ... -> \"@T0\" (\"@T0\" FieldProbe.target \"@T1\" at line 3, "), std::string::npos) << m.substr(0, 600);
    EXPECT_NE(m.find("\"@T7\" FieldProbe.target \"@T8\" at line 10 and 2992 more; expected"), std::string::npos) << m.substr(0, 900);
    EXPECT_LT(m.size(), 1000u);
}

TEST(CopyCyclesTest, TheBuiltInFarmHasNone) {
    RegisterDataTestComponents();
    SceneLoadResult r = LoadBuiltinScene();
    std::string all;
    for (const SceneFault& f : r.faults) all += f.Text() + "\n";
    EXPECT_TRUE(r.Ok()) << all;
}

}  // namespace
}  // namespace orchard::test
