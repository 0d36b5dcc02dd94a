/*
 * Loads small scene texts and checks the faults reported for values outside the ranges that
 * RangeProbe and EmptyByDefault declare in their Fields. Table rows pass through Probe into
 * LoadScene and are compared with the whole fault text. The separate tests cover defaults, wrong
 * types, several faults at once, copied templates and the wording and bounds of FieldRange itself.
 * The components must be registered before a load, because the scene text names them by string.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "data_test_components.h"
#include "platform/data/scene_loader.h"

namespace orchard::test {
namespace {

std::string AllFaults(const SceneLoadResult& _r) {
    std::string all;
    for (const SceneFault& f : _r.faults) all += f.Text() + "\n";
    return all;
}

// One RangeProbe with the given members, on its own line (line 3).
std::string Probe(const std::string& _members) {
    return "{\n  \"objects\": [ { \"name\": \"A\", \"components\": [\n    { \"type\": \"RangeProbe\"" +
           (_members.empty() ? std::string() : ", " + _members) + " } ] } ]\n}";
}

struct RangeCase {
    const char* name;
    const char* members;
    const char* message;  // the whole message; empty: the file loads
};

// The members a row leaves out keep defaults that lie inside their ranges (capacity 5, interval
// 30, share 0.5, one kind, one price), so a faulty row gives exactly one fault. A list can fail in
// two ways: with AtLeast(1).NotEmpty(), [5, 0, 7] fails at element 1, while [] fails on its count.
const RangeCase kCases[] = {
    {"IntAtItsLowestLoads", "\"capacity\": 1", ""},
    {"IntBelowItsLowest", "\"capacity\": 0", "RangeProbe.capacity 0 is out of range (expected a whole number of 1 or more)"},
    {"NegativeInt", "\"capacity\": -3", "RangeProbe.capacity -3 is out of range (expected a whole number of 1 or more)"},
    {"FloatJustAboveZeroLoads", "\"interval\": 0.001", ""},
    {"FloatAtAnExclusiveBound", "\"interval\": 0", "RangeProbe.interval 0 is out of range (expected a number above 0)"},
    {"NegativeFloat", "\"interval\": -0.5", "RangeProbe.interval -0.5 is out of range (expected a number above 0)"},
    {"FloatAtBothEndsOfABetweenLoads", "\"share\": 1", ""},
    {"FloatAboveABetween", "\"share\": 1.5", "RangeProbe.share 1.5 is out of range (expected a number from 0 to 1)"},
    {"EmptyList", "\"kinds\": []", "RangeProbe.kinds is empty (expected at least 1 element)"},
    {"ElementOfAListBelowItsLowest", "\"prices\": [5, 0, 7]", "RangeProbe.prices[1] 0 is out of range (expected a whole number of 1 or more)"},
    {"EmptyListWithElementBounds", "\"prices\": []", "RangeProbe.prices is empty (expected at least 1 element)"},
    {"ListWithTooManyElements", "\"steps\": [0, 1, 2, 3]", "RangeProbe.steps has 4 elements (expected at most 3 elements)"},
    {"ListAtItsLongestLoads", "\"steps\": [0, 1, 2]", ""},
    {"RangedFieldInARecord", "\"shelf\": { \"slots\": 0 }", "RangeProbe.shelf.slots 0 is out of range (expected a whole number of 1 or more)"},
    {"RangedFieldInAListOfRecords", "\"shelves\": [ { \"slots\": 2 }, { \"slots\": -1 } ]",
     "RangeProbe.shelves[1].slots -1 is out of range (expected a whole number of 1 or more)"},
    {"UnrangedFieldTakesAnyValue", "\"free\": -2147483648", ""},
};

class FieldRangeTest : public ::testing::TestWithParam<RangeCase> {
protected:
    void SetUp() override { RegisterDataTestComponents(); }
};

TEST_P(FieldRangeTest, AValueOutsideItsRangeIsAFaultOfItsLine) {
    const RangeCase& c = GetParam();
    SceneLoadResult r = LoadScene(Probe(c.members), "range.json");
    // The field is a pointer, so emptiness is tested on the text it points to.
    if (std::string(c.message).empty()) {
        EXPECT_TRUE(r.Ok()) << AllFaults(r);
        return;
    }
    EXPECT_FALSE(r.Ok());
    ASSERT_EQ(r.faults.size(), 1u) << AllFaults(r);
    EXPECT_EQ(r.faults[0].Text(), std::string("range.json:3: ") + c.message);
}

INSTANTIATE_TEST_SUITE_P(Ranges, FieldRangeTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RangeCase>& _i) { return std::string(_i.param.name); });

TEST(FieldRangesTest, AFieldLeftAtADefaultOutsideItsRangeIsAFaultOfItsComponent) {
    RegisterDataTestComponents();
    SceneLoadResult r = LoadScene("{\n  \"objects\": [ { \"name\": \"Plot\", \"components\": [\n"
                                  "    { \"type\": \"EmptyByDefault\" } ] } ]\n}",
                                  "plot.json");
    // Ranges are checked for fields the text leaves out too. Such a field has no line of its own,
    // so the fault takes the line of its component, here 3.
    ASSERT_EQ(r.faults.size(), 1u) << AllFaults(r);
    EXPECT_EQ(r.faults[0].Text(), "plot.json:3: EmptyByDefault.fruits is empty (expected at least 1 element)");
    EXPECT_TRUE(LoadScene(R"({ "objects": [ { "name": "Plot", "components": [ { "type": "EmptyByDefault", "fruits": ["PEAR"] } ] } ] })",
                          "plot.json")
                    .Ok());
}

TEST(FieldRangesTest, AValueOfTheWrongTypeGivesOnlyItsTypeFault) {
    RegisterDataTestComponents();
    // The empty default stays in the field; its range is not reported on top of the type fault.
    SceneLoadResult r = LoadScene(R"({ "objects": [ { "name": "Plot", "components": [ { "type": "EmptyByDefault", "fruits": 3 } ] } ] })",
                                  "plot.json");
    ASSERT_EQ(r.faults.size(), 1u) << AllFaults(r);
    EXPECT_EQ(r.faults[0].message, "EmptyByDefault.fruits is a whole number (expected an array)");
}

TEST(FieldRangesTest, EveryRangeFaultOfAComponentIsReported) {
    RegisterDataTestComponents();
    SceneLoadResult r = LoadScene(Probe("\"capacity\": 0,\n      \"interval\": -1,\n      \"kinds\": []"), "range.json");
    ASSERT_EQ(r.faults.size(), 3u) << AllFaults(r);
    EXPECT_EQ(r.faults[0].line, 3);
    EXPECT_EQ(r.faults[1].line, 4);
    EXPECT_EQ(r.faults[2].line, 5);
}

TEST(FieldRangesTest, AFaultInACopiedTemplateIsReportedOnceAtTheTemplate) {
    RegisterDataTestComponents();
    SceneLoadResult r = LoadScene(R"({
  "templates": [ { "name": "Stall", "components": [ { "type": "RangeProbe",
    "capacity": 0 } ] } ],
  "objects": [ { "template": "Stall", "name": "S1" }, { "template": "Stall", "name": "S2" } ]
})",
                                  "t.json");
    ASSERT_EQ(r.faults.size(), 1u) << AllFaults(r);
    EXPECT_EQ(r.faults[0].line, 3);
}

TEST(FieldRangesTest, TheMessagesNameEachFormOfRange) {
    struct Expected {
        FieldRange range;
        // Selects "a whole number" or "a number" in the wording; the bounds are the same either
        // way.
        bool whole;
        const char* value;
    };
    for (const Expected& e : {Expected{AtLeast(1), true, "a whole number of 1 or more"},
                              Expected{AtLeast(-0.5), false, "a number of -0.5 or more"},
                              Expected{Above(0), false, "a number above 0"},
                              Expected{Between(1, 8), true, "a whole number from 1 to 8"},
                              Expected{FieldRange{.max = 3}, false, "a number of at most 3"},
                              Expected{NotEmpty(), true, "a whole number"}})
        EXPECT_EQ(e.range.ExpectedValue(e.whole), e.value);
    // Limits on the element count are worded apart from limits on the value: NotEmpty() alone
    // leaves the value unbounded, as the last row above shows.
    EXPECT_EQ(NotEmpty().ExpectedCount(), "at least 1 element");
    EXPECT_EQ(FieldRange{}.AtMostElements(1).ExpectedCount(), "at most 1 element");
    EXPECT_EQ(NotEmpty().AtMostElements(8).ExpectedCount(), "from 1 to 8 elements");
    EXPECT_FALSE(Above(0).Holds(0.0));
    // The bound is exclusive but has no tolerance: 0 fails, while a value as small as 1e-30
    // passes.
    EXPECT_TRUE(Above(0).Holds(1e-30));
    // Every ordered comparison with NaN is false, so a check that only looked for values below the
    // minimum would let it through.
    EXPECT_FALSE(AtLeast(0).Holds(std::nan("")));
}

}  // namespace
}  // namespace orchard::test
