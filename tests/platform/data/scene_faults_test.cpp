/*
 * Feeds faulty scene texts to the loader and checks the file name, line and message of what it
 * reports. Most of the work is table driven: each row becomes a test of its own, holding one fault
 * and the line where it must be found. The rows go from broken JSON through sections, fields,
 * references and templates to settings, materials, meshes, animations and buttons. The tests after
 * the table cover what a single fault cannot show: several faults in order, one fault behind many
 * copies, and a file that cannot be read. Hooks write to a shared log, which shows whether a
 * rejected scene ran anything.
 */
#include <gtest/gtest.h>

#include <string>

#include "data_test_components.h"
#include "platform/data/scene_loader.h"

namespace orchard::test {
namespace {

// One row of the table. A row must cause exactly one fault, because the test asserts a count of
// one before it looks at the rest. So a new row has to be valid in every other respect: a
// reference row, for example, still needs a named object and a registered component type. The
// members are plain pointers to literals, which live as long as the program, so rows can be copied
// freely.
struct FaultCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    const char* text;
    int line;
    // Searched for anywhere in the message, so it may stop early or start in the middle. Most rows
    // give what is wrong and the start of what was expected. Number limits come from two places:
    // 1e999 is too large for a double and fails as broken JSON, while 1e39 parses as a double but
    // exceeds the largest float, about 3.4e38, and is refused by the field.
    const char* message;  // a part of the message
};

// Each file holds exactly one fault.
const FaultCase kCases[] = {
    {"BrokenJsonMissingComma", R"({
  "objects": [
    { "name": "A" }
    { "name": "B" }
  ]
})",
     4, "broken JSON: syntax error while parsing array - unexpected '{' (expected ']')"},
    {"BrokenJsonEmpty", "", 1, "broken JSON"},
    {"BrokenJsonUnclosedString", "{\n  \"objects\": [\n    { \"name\": \"A }\n  ]\n}\n", 3, "broken JSON"},
    {"BrokenJsonNumberOverflow", "{\n  \"objects\": [\n    { \"name\": \"A\", \"position\": [1e999, 0, 0] }\n  ]\n}", 3,
     "broken JSON: number overflow"},
    {"NotAnObject", "[1, 2]", 1, "the scene is an array (expected an object with settings"},
    {"UnknownSection", R"({
  "settings": {},
  "object": []
})",
     3, "unknown section \"object\" (expected one of: \"settings\", \"materials\""},
    {"DuplicateKey", R"({
  "objects": [
    { "name": "A",
      "name": "B" }
  ]
})",
     4, "duplicate key \"name\" (expected each key once per object)"},
    {"UnknownComponent", R"({
  "objects": [
    { "name": "A", "components": [
        { "type": "Kamera" }
    ] }
  ]
})",
     4, "unknown component type \"Kamera\" (expected a registered component type, such as \"Camera\")"},
    {"UnknownField", R"({
  "objects": [
    { "name": "A", "components": [
        { "type": "FieldProbe",
          "sped": 2 }
    ] }
  ]
})",
     5, "unknown field \"sped\" of FieldProbe (expected one of its fields, such as \"speed\")"},
    {"WrongType", R"({
  "objects": [
    { "name": "A", "components": [ { "type": "FieldProbe", "speed": "fast" } ] }
  ]
})",
     3, "FieldProbe.speed is a string (expected a number)"},
    {"FractionForAnInt", R"({
  "objects": [
    { "name": "A", "components": [ { "type": "FieldProbe", "count": 2.5 } ] }
  ]
})",
     3, "FieldProbe.count is a number (expected a whole number)"},
    {"IntOverflow", R"({
  "objects": [
    { "name": "A", "components": [ { "type": "FieldProbe",
      "count": 3000000000 } ] }
  ]
})",
     4, "FieldProbe.count 3000000000 is out of range (expected a whole number from -2147483648 to 2147483647)"},
    {"FloatOutOfRangeOnItsOwnLine", R"({
  "objects": [
    { "name": "A", "components": [ { "type": "FieldProbe", "offset": [0, 0,
        1e39
      ] } ] }
  ]
})",
     4, "FieldProbe.offset[2] 1e+39 is out of range"},
    {"NegativeScale", R"({
  "objects": [
    { "name": "A",
      "scale": -1 }
  ]
})",
     4, "the scale of \"A\" -1 is out of range (expected a scale of 0 or more)"},
    {"NegativeScaleAxis", R"({
  "objects": [
    { "name": "A", "scale": [1, -2, 1] }
  ]
})",
     3, "the scale of \"A\"[1] -2 is out of range"},
    {"StateFieldSet", R"({
  "objects": [
    { "name": "A", "components": [ { "type": "FieldProbe",
      "hits": 3 } ] }
  ]
})",
     4, "FieldProbe.hits is run-time state and cannot be set in the file"},
    {"StateFieldInARecord", R"({
  "objects": [
    { "name": "A", "components": [ { "type": "FieldProbe", "price": {
      "paid": 3 } } ] }
  ]
})",
     4, "Price.paid is run-time state and cannot be set in the file"},
    {"UnknownLayer", R"({
  "settings": { "layers": ["Default", "Player"] },
  "objects": [
    { "name": "A", "layer": "Water" }
  ]
})",
     4, "unknown layer \"Water\" (expected one of settings.layers: \"Default\" or \"Player\")"},
    {"UnknownEnumName", R"({
  "objects": [
    { "name": "A", "components": [ { "type": "FieldProbe", "fruit": "BANANA" } ] }
  ]
})",
     3, "FieldProbe.fruit \"BANANA\" is no value of Fruit (expected one of: \"APPLE\", \"PEAR\" or \"PLUM\")"},
    {"DanglingAbsoluteReference", R"({
  "objects": [
    { "name": "A", "components": [ { "type": "FieldProbe",
      "target": "Nowhere/Thing" } ] }
  ]
})",
     4, "FieldProbe.target \"Nowhere/Thing\" names no object (there is no root object named \"Nowhere\""},
    {"DanglingChildReference", R"({
  "objects": [
    { "name": "A", "components": [ { "type": "FieldProbe", "target": "./Kid" } ],
      "children": [ { "name": "Child" } ] }
  ]
})",
     3, "FieldProbe.target \"./Kid\" names no object (\"A\" has no child \"Kid\""},
    {"ReferenceAboveTheRoot", R"({
  "objects": [
    { "name": "A", "components": [ { "type": "FieldProbe", "target": "../B" } ] },
    { "name": "B" }
  ]
})",
     3, "names no object (\"A\" has no parent"},
    {"DanglingReferenceInAList", R"({
  "objects": [
    { "name": "A", "components": [ { "type": "FieldProbe", "list": [".",
      "Ghost"] } ] }
  ]
})",
     4, "FieldProbe.list[1] \"Ghost\" names no object"},
    {"ReferenceToAnObjectWithoutTheComponent", R"({
  "objects": [
    { "name": "A", "components": [ { "type": "FieldProbe", "peer": "B" } ] },
    { "name": "B" }
  ]
})",
     3, "FieldProbe.peer \"B\" names \"B\", which has no FieldProbe (expected an object with a FieldProbe)"},
    {"ReferenceOfTheWrongType", R"({
  "objects": [
    { "name": "A", "components": [ { "type": "FieldProbe", "target": 5 } ] }
  ]
})",
     3, "FieldProbe.target is a whole number (expected null or a path to an object"},
    {"ReferenceWithAnEmptyStep", R"({
  "objects": [
    { "name": "A", "components": [ { "type": "FieldProbe", "target": "A//B" } ] }
  ]
})",
     3, "the path has an empty step"},
    {"DanglingTemplateReference", R"({
  "templates": [ { "name": "Crate" } ],
  "objects": [
    { "name": "A", "components": [ { "type": "FieldProbe", "target": "@Crate/Lid" } ] }
  ]
})",
     4, "names no object (\"@Crate\" has no child \"Lid\""},
    {"MissingTemplate", R"({
  "templates": [ { "name": "Crate" } ],
  "objects": [
    { "template": "Create", "name": "C1" }
  ]
})",
     4, "no template named \"Create\" (expected one of the templates: \"Crate\")"},
    {"MissingTemplateInAReference", R"({
  "objects": [
    { "name": "A", "components": [ { "type": "FieldProbe", "target": "@Crate" } ] }
  ]
})",
     3, "there is no template named \"Crate\""},
    {"TemplateCycle", R"({
  "templates": [
    { "name": "A", "children": [ { "template": "B" } ] },
    { "name": "B", "children": [
      { "template": "A" } ] }
  ],
  "objects": [ { "template": "A" } ]
})",
     5, "template cycle: \"A\" -> \"B\" -> \"A\" (expected templates that never contain a copy of themselves)"},
    {"TemplateContainingItself", R"({
  "templates": [
    { "name": "A", "children": [ { "name": "Inner", "children": [ { "template": "A" } ] } ] }
  ]
})",
     3, "template cycle: \"A\" -> \"A\""},
    {"TemplateDefinedTwice", R"({
  "templates": [
    { "name": "T" },
    { "name": "T" }
  ]
})",
     4, "template \"T\" is defined twice (expected one template of a name; the first is at line 3)"},
    {"TemplateWithoutName", R"({
  "templates": [
    { "children": [] }
  ]
})",
     3, "templates[0] has no name"},
    {"ObjectWithoutName", R"({
  "objects": [
    { "tag": "Player" }
  ]
})",
     3, "an object has no name (expected \"name\")"},
    {"NameWithASlash", R"({
  "objects": [
    { "name": "A/B" }
  ]
})",
     3, "object name \"A/B\" contains '/'"},
    {"UnknownObjectKey", R"({
  "objects": [
    { "name": "A",
      "positon": [0, 0, 0] }
  ]
})",
     4, "unknown object key \"positon\""},
    {"ComponentsNotAnArray", R"({
  "objects": [
    { "name": "A", "components": { "type": "FieldProbe" } }
  ]
})",
     3, "the components of \"A\" is an object (expected an array of components"},
    {"ComponentWithoutType", R"({
  "objects": [
    { "name": "A", "components": [ { "speed": 1 } ] }
  ]
})",
     3, "a component of \"A\" has no type"},
    {"ColourChannelOutOfRange", R"({
  "objects": [
    { "name": "A", "components": [ { "type": "FieldProbe", "tint": [1, 2, 0] } ] }
  ]
})",
     3, "FieldProbe.tint[1] 2 is out of range (expected a colour channel from 0 to 1)"},
    {"BadHexColour", R"({
  "objects": [
    { "name": "A", "components": [ { "type": "FieldProbe", "tint": "#12345" } ] }
  ]
})",
     3, "FieldProbe.tint \"#12345\" is not a colour"},
    {"VectorOfTheWrongSize", R"({
  "objects": [
    { "name": "A", "components": [ { "type": "FieldProbe", "offset": [1, 2] } ] }
  ]
})",
     3, "FieldProbe.offset has 2 numbers (expected an array of 3 numbers)"},
    {"UnknownRecordField", R"({
  "objects": [
    { "name": "A", "components": [ { "type": "FieldProbe", "price": { "coin": 3 } } ] }
  ]
})",
     3, "unknown field \"coin\" of Price (expected one of its fields: \"coins\", \"fruit\", \"shop\" or \"steps\")"},
    {"WrongElementInAListOfRecords", R"({
  "objects": [
    { "name": "A", "components": [ { "type": "FieldProbe", "prices": [ { "coins": 1 },
      5 ] } ] }
  ]
})",
     4, "FieldProbe.prices[1] is a whole number (expected an object of Price fields)"},
    {"OptionalVectorOfTheWrongType", R"({
  "objects": [
    { "name": "A", "components": [ { "type": "FieldProbe", "spot": "here" } ] }
  ]
})",
     3, "FieldProbe.spot is a string (expected an array of 3 numbers)"},
    {"FirstLayerNotDefault", R"({
  "settings": {
    "layers": ["Ground", "Default"]
  }
})",
     3, "the first layer is \"Ground\" (expected \"Default\""},
    {"LayerTwice", R"({
  "settings": { "layers": ["Default",
    "Default"] }
})",
     3, "layer \"Default\" is listed twice"},
    {"UnknownSetting", R"({
  "settings": {
    "gravity": -9.8
  }
})",
     3, "unknown setting \"gravity\""},
    {"UnknownEase", R"({
  "settings": { "ease": "BOUNCE" }
})",
     2, "settings.ease \"BOUNCE\" is no value of Ease (expected one of: \"LINEAR\", \"OUT_QUAD\""},
    {"FixedStepZero", R"({
  "settings": { "fixedStep": 0 }
})",
     2, "settings.fixedStep 0 is out of range (expected seconds from 0.001 to 1)"},
    {"IgnoredPairWithAnUnknownLayer", R"({
  "settings": { "layers": ["Default", "Player"],
    "ignoredLayerPairs": [["Player", "Slice"]] }
})",
     3, "unknown layer \"Slice\""},
    {"MaterialGlossOutOfRange", R"({
  "materials": {
    "grass": { "gloss": 3 }
  }
})",
     3, "material \"grass\".gloss 3 is out of range (expected 0 for matte to 1 for shiny)"},
    {"UnknownPrimitive", R"({
  "meshes": { "wheel": { "parts": [
    { "primitive": "torus" } ] } }
})",
     3, "mesh \"wheel\".parts[0].primitive \"torus\" is not a primitive"},
    {"MeshPartWithAnUnknownMaterial", R"({
  "meshes": { "wheel": { "parts": [ { "primitive": "cylinder", "material": "tyre" } ] } }
})",
     2, "mesh \"wheel\".parts[0].material \"tyre\" names no material"},
    {"MeshWithoutParts", R"({
  "meshes": { "wheel": {} }
})",
     2, "mesh \"wheel\" has no parts"},
    {"RendererWithAnUnknownMesh", R"({
  "objects": [
    { "name": "A", "components": [ { "type": "MeshRenderer",
      "mesh": "wheel" } ] }
  ]
})",
     4, "MeshRenderer.mesh \"wheel\" names no mesh"},
    {"RendererWithAnUnknownMaterial", R"({
  "materials": { "grass": {} },
  "objects": [
    { "name": "A", "components": [ { "type": "MeshRenderer", "mesh": "box", "material": "gras" } ] }
  ]
})",
     4, "MeshRenderer.material \"gras\" names no material (expected a name from \"materials\": \"grass\")"},
    {"AnimatorWithAnUnknownController", R"({
  "objects": [
    { "name": "A", "components": [ { "type": "Animator", "controller": "Visitor" } ] }
  ]
})",
     3, "Animator.controller \"Visitor\" names no animation controller"},
    {"AnimatorWithAnUnknownState", R"({
  "animations": { "Visitor": { "clips": [ { "name": "Run" } ] } },
  "objects": [
    { "name": "A", "components": [ { "type": "Animator", "controller": "Visitor", "defaultState": "Walk" } ] }
  ]
})",
     4, "Animator.defaultState \"Walk\" is not a clip of \"Visitor\" (expected one of its clips: \"Run\")"},
    {"KeyAfterTheEndOfItsClip", R"({
  "animations": { "Visitor": { "clips": [ { "name": "Run", "duration": 0.5, "tracks": [ { "path": "Leg", "keys": [
    { "t": 0 },
    { "t": 0.75 } ] } ] } ] } }
})",
     4, "key time 0.75 is out of range (expected 0 to the clip's duration 0.5)"},
    {"ButtonWithAnUnknownOperation", R"({
  "objects": [
    { "name": "A", "components": [ { "type": "PressCounter" },
      { "type": "Button", "target": ".", "component": "PressCounter", "operation": "Counts" } ] }
  ]
})",
     4, "Button.operation \"Counts\" is not an operation of PressCounter"},
    {"ButtonWhoseTargetLacksTheComponent", R"({
  "objects": [
    { "name": "A", "components": [
      { "type": "Button", "target": ".", "component": "PressCounter", "operation": "Count" } ] }
  ]
})",
     4, "Button.target \"A\" has no PressCounter"},
};

// Runs once per row of the table, with the row as its parameter.
class SceneFaultTest : public ::testing::TestWithParam<FaultCase> {
protected:
    void SetUp() override {
        // The rows name FieldProbe and PressCounter, which have to be registered before a scene
        // can use them. This runs again for each row in the same process, so the tests count on
        // repeated registration being harmless.
        RegisterDataTestComponents();
        // The log is shared by all tests in the process, so entries from an earlier scene would
        // break the check that it is empty.
        Log().clear();
    }
};

// Loads the row's text under a made-up file name and checks the single fault from several sides:
// its separate fields first, then the text a user would read.
TEST_P(SceneFaultTest, ReportsTheFaultWithItsLineAndNoScene) {
    const FaultCase& c = GetParam();
    SceneLoadResult r = LoadScene(c.text, "bad.json");
    EXPECT_FALSE(r.Ok());
    // Stops here on any other count, since the next lines use the first fault. The lambda is
    // called on the spot, but only when the assertion fails, and then lists every fault found.
    // That shows at once whether a row has a second, unplanned fault.
    ASSERT_EQ(r.faults.size(), 1u) << [&] {
        std::string all;
        for (const SceneFault& f : r.faults) all += f.Text() + "\n";
        return all;
    }();
    const SceneFault& f = r.faults[0];
    EXPECT_EQ(f.file, "bad.json");
    // The full text is printed on failure, so a wrong line can be compared with the message it
    // came with.
    EXPECT_EQ(f.line, c.line) << f.Text();
    EXPECT_NE(f.message.find(c.message), std::string::npos) << f.Text();
    EXPECT_EQ(f.Text().rfind("bad.json:" + std::to_string(c.line) + ": ", 0), 0u);
    // FieldProbe's hooks write to this log. If objects were created before the whole file had been
    // checked, their entries would show up here.
    EXPECT_TRUE(Log().empty()) << "no hook of a faulty scene runs";
}

// The generator turns each row's name into the test's suffix, so a failure reads as
// BadFiles/SceneFaultTest with the name of the fault instead of a bare index.
INSTANTIATE_TEST_SUITE_P(BadFiles, SceneFaultTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& _i) { return std::string(_i.param.name); });

TEST(SceneFaultsTest, EveryFaultOfAFileIsReportedInFileOrder) {
    // This is a plain test without the fixture, so it registers the components and empties the log
    // itself.
    RegisterDataTestComponents();
    Log().clear();
    const char* text = R"({
  "templates": [ { "name": "T", "children": [ { "template": "T" } ] } ],
  "objects": [
    { "name": "A", "layer": "Nope", "components": [ { "type": "FieldProbe", "speed": true, "target": "Gone" } ] },
    { "name": "B", "components": [ { "type": "Nothing" } ] },
    { "template": "Missing" }
  ],
  "extra": 1
})";
    SceneLoadResult r = LoadScene(text, "many.json");
    EXPECT_FALSE(r.Ok());
    const std::vector<std::pair<int, std::string>> expected{
        {2, "template cycle: \"T\" -> \"T\""},
        {4, "unknown layer \"Nope\""},
        {4, "FieldProbe.speed is a boolean"},
        {4, "FieldProbe.target \"Gone\" names no object"},
        {5, "unknown component type \"Nothing\""},
        {6, "no template named \"Missing\""},
        {8, "unknown section \"extra\""},
    };
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(r.faults.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(r.faults[i].line, expected[i].first) << r.faults[i].Text();
        // Stricter than the table's check: the message has to begin with the expected words, not
        // just contain them.
        EXPECT_EQ(r.faults[i].message.rfind(expected[i].second, 0), 0u) << r.faults[i].Text();
    }
    EXPECT_TRUE(Log().empty());
}

// The broken reference belongs to the template, so it counts once however many copies there are.
// Reporting it per copy would bury other faults under repeats, here three times for A, B and C.
TEST(SceneFaultsTest, AFaultInATemplateCopiedManyTimesIsReportedOnce) {
    RegisterDataTestComponents();
    const char* text = R"({
  "templates": [ { "name": "T", "components": [ { "type": "FieldProbe", "target": "./Missing" } ] } ],
  "objects": [ { "template": "T", "name": "A" }, { "template": "T", "name": "B" }, { "template": "T", "name": "C" } ]
})";
    // The log is neither cleared nor checked here, because only the number of faults and their
    // place matter.
    SceneLoadResult r = LoadScene(text, "t.json");
    ASSERT_EQ(r.faults.size(), 1u);
    EXPECT_EQ(r.faults[0].line, 2);
}

// Line numbers start at 1, so 0 can stand for the file as a whole when there is no text to point
// into.
TEST(SceneFaultsTest, AnUnreadableFileIsAFaultAtLineZero) {
    // No components are registered, since loading ends before any content is looked at.
    SceneLoadResult r = LoadSceneFile("/nonexistent/farm.json");
    EXPECT_FALSE(r.Ok());
    ASSERT_EQ(r.faults.size(), 1u);
    // The path appears twice: first as the place of the fault, in the same form as other faults,
    // then inside the message. The last part is the system's own wording for a missing file, so
    // this exact comparison depends on the platform.
    EXPECT_EQ(r.faults[0].Text(), "/nonexistent/farm.json:0: cannot read /nonexistent/farm.json: No such file or directory");
}

}  // namespace
}  // namespace orchard::test
