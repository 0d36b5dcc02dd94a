// Scene texts built to exhaust the loader: deep nesting, long chains of
// objects, very wide objects. Each must end in faults (or a scene) without
// running out of stack or memory.
#include <gtest/gtest.h>

#include <string>

#include "data_test_components.h"
#include "platform/data/scene_loader.h"
#include "platform/replay/input_timeline.h"

namespace orchard::test {
namespace {

std::string Repeat(const std::string& _piece, int _times) {
    std::string out;
    for (int i = 0; i < _times; ++i) out += _piece;
    return out;
}

bool HasFault(const SceneLoadResult& _r, const std::string& _part) {
    for (const SceneFault& f : _r.faults)
        if (f.message.find(_part) != std::string::npos) return true;
    return false;
}

constexpr const char* kTooDeep = "arrays and objects nested more than 256 levels deep (expected at most 256)";
constexpr const char* kTooNested = "objects nested more than 100 levels deep through children and template copies (expected at most 100)";

TEST(AbusiveInputTest, NestingOfArraysAndObjectsIsBoundedAt256Levels) {
    RegisterDataTestComponents();
    struct Case {
        std::string text;
        bool tooDeep;
    };
    const Case kCases[] = {
        {Repeat("[", 256) + Repeat("]", 256), false},
        {Repeat("[", 257) + Repeat("]", 257), true},
        {Repeat("[", 100000) + Repeat("]", 100000), true},
        {Repeat("[", 100000), true},  // never closed
        {"{\"objects\": " + Repeat("{\"a\": ", 100000) + "1" + Repeat("}", 100000) + "}", true},
    };
    for (const Case& c : kCases) {
        SceneLoadResult r = LoadScene(c.text, "deep.json");
        EXPECT_FALSE(r.Ok());
        ASSERT_FALSE(r.faults.empty());
        EXPECT_EQ(HasFault(r, kTooDeep), c.tooDeep) << c.text.size() << " characters: " << r.faults[0].Text();
        if (c.tooDeep) {
            EXPECT_EQ(r.faults.size(), 1u);
        }
    }
}

// _levels objects, each the only child of the one before.
std::string ChildChain(int _levels) {
    std::string text = "{\"objects\": [";
    for (int i = 0; i < _levels; ++i) text += "{\"name\": \"L" + std::to_string(i) + "\", \"children\": [";
    return text + Repeat("]}", _levels) + "]}";
}

// A chain of templates, each a copy of the next at its root: no children, yet each link is built inside the last.
std::string CopyChain(int _links) {
    std::string text = "{\"templates\": [";
    for (int i = 0; i < _links; ++i) text += "{\"template\": \"T" + std::to_string(i + 1) + "\", \"name\": \"T" + std::to_string(i) + "\"},\n";
    return text + "{\"name\": \"T" + std::to_string(_links) + "\"}], \"objects\": [{\"template\": \"T0\"}]}";
}

TEST(AbusiveInputTest, ObjectsNestMostOneHundredDeepThroughChildrenAndCopies) {
    RegisterDataTestComponents();
    SceneLoadResult fits = LoadScene(ChildChain(100), "chain.json");
    EXPECT_TRUE(fits.Ok()) << fits.faults[0].Text();
    SceneLoadResult deeper = LoadScene(ChildChain(101), "chain.json");
    ASSERT_EQ(deeper.faults.size(), 1u);
    EXPECT_EQ(deeper.faults[0].message, kTooNested);

    // Far longer than the stack would take, and reported once rather than by each link.
    SceneLoadResult copies = LoadScene(CopyChain(20000), "copies.json");
    EXPECT_FALSE(copies.Ok());
    ASSERT_FALSE(copies.faults.empty());
    EXPECT_EQ(copies.faults[0].message, kTooNested);
    EXPECT_EQ(copies.faults[0].line, 101) << "the link at which the nesting passes 100";
}

TEST(AbusiveInputTest, AVeryWideObjectIsReadWithTheLinesOfItsMembers) {
    RegisterDataTestComponents();
    // 200000 materials, one per line; the look-up of nlohmann's ordered objects is linear,
    // so reading such a file through it once took minutes.
    std::string text = "{\"materials\": {\n";
    for (int i = 0; i < 200000; ++i) text += "\"m" + std::to_string(i) + "\": {},\n";
    text += "\"last\": { \"glos\": 1 }\n}}";
    SceneLoadResult r = LoadScene(text, "wide.json");
    ASSERT_EQ(r.faults.size(), 1u);
    EXPECT_EQ(r.faults[0].line, 200002);
    EXPECT_NE(r.faults[0].message.find("unknown field \"glos\" of Material"), std::string::npos) << r.faults[0].message;
}

TEST(AbusiveInputTest, TextOverSixteenMegabytesIsRefusedBeforeItIsParsed) {
    RegisterDataTestComponents();
    // A long array of small numbers once took some fifty times its size in line tables.
    std::string numbers = "{\"objects\": [{\"name\": \"A\", \"position\": [" + Repeat("0,", 9 << 20) + "0]}]}";
    SceneLoadResult r = LoadScene(numbers, "big.json");
    ASSERT_EQ(r.faults.size(), 1u);
    EXPECT_EQ(r.faults[0].Text(), "big.json:1: the text is " + std::to_string(numbers.size()) +
                                      " bytes long (expected at most 16777216 bytes, 16 MB)");
    std::vector<SceneFault> faults;
    EXPECT_FALSE(InputTimeline::Parse("{\"events\": [" + Repeat("{\"t\": 0, \"joystick\": [0, 1]},", 1 << 20) + "]}", "walk.json", faults));
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].message.find("bytes long (expected at most 16777216 bytes"), std::string::npos) << faults[0].Text();
}

TEST(AbusiveInputTest, ADuplicateKeyIsStillFoundWithoutTheObjectsOwnLookUp) {
    RegisterDataTestComponents();
    SceneLoadResult r = LoadScene(R"({
  "objects": [ { "name": "A", "components": [ { "type": "FieldProbe", "count": 1, "speed": 2,
    "count": 3 } ] } ]
})",
                                  "dup.json");
    ASSERT_EQ(r.faults.size(), 1u);
    EXPECT_EQ(r.faults[0].Text(), "dup.json:3: duplicate key \"count\" (expected each key once per object)");
}

}  // namespace
}  // namespace orchard::test
