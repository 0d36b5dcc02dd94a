/*
 * Writes a record to text with RecordText, reads it back with ReadRecord, and checks the faults
 * that bad text produces. Crate nested in Shed gives the reader lists, records inside lists and
 * ranges at both levels. The Fields of each record drive both directions, and the member names
 * given there appear in the fault paths.
 */
#include "platform/data/record_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/field_visitor.h"

namespace orchard {
namespace {

struct Crate {
    static constexpr std::string_view kRecordName = "Crate";
    std::string label;
    std::vector<int32_t> counts;
    void Fields(FieldVisitor& _v) {
        _v.Data("label", label);
        // Between limits each element and AtMostElements limits the count: [1, 12] fails at
        // element 1, [1, 2, 3, 4] fails as a whole.
        _v.Data("counts", counts, Between(0, 9).AtMostElements(3));
    }
};

struct Shed {
    static constexpr std::string_view kRecordName = "Shed";
    int32_t version = 1;
    float fill = 0.5f;
    Vec3 door;
    std::vector<Crate> crates;
    void Fields(FieldVisitor& _v) {
        _v.Data("version", version, AtLeast(1));
        _v.Data("fill", fill, Between(0, 1));
        _v.Data("door", door);
        _v.Data("crates", crates);
    }
};

TEST(RecordFileTest, WhatIsWrittenReadsBackTheSame) {
    Shed shed;
    shed.version = 3;
    shed.fill = 0.1f;  // a float with no short decimal of its own
    shed.door = {1.25f, -0.0f, 3e-7f};
    // The second crate is empty in both members, so empty strings and lists make the round trip
    // too.
    shed.crates = {{"apples", {1, 2}}, {"", {}}};
    const std::string text = RecordText(shed);
    Shed back;
    std::vector<SceneFault> faults;
    // The message is evaluated only when the read fails, and front() then needs at least one fault
    // in the list.
    ASSERT_TRUE(ReadRecord(text, "shed.json", back, faults)) << faults.front().Text();
    // Equal texts compare the records without an operator==, but a value already lost in writing
    // would match as well. That is why fill and counts are also compared with the originals.
    EXPECT_EQ(RecordText(back), text);
    EXPECT_EQ(back.fill, shed.fill);
    EXPECT_EQ(back.crates[0].counts, (std::vector<int32_t>{1, 2}));
}

TEST(RecordFileTest, EachFaultNamesTheLineAndWhatWasExpected) {
    struct Case {
        const char* name;
        const char* text;
        // Parts of the expected fault texts, in the order the faults are reported.
        std::vector<std::string> faults;
    };
    const std::vector<Case> cases{
        {"broken", "{\n\"version\": 2,\n", {"shed.json:3:"}},
        {"not an object", "[1]", {"shed.json:1: the Shed is an array (expected an object of Shed fields)"}},
        {"wrong type", "{\n\"fill\": \"full\"\n}", {"shed.json:2: the Shed.fill is a string (expected a number)"}},
        {"out of range", "{\"version\": 0}", {"shed.json:1: the Shed.version 0 is out of range"}},
        {"unknown member", "{\n\n\"roof\": 1}", {"shed.json:3: unknown field \"roof\" of Shed"}},
        {"deep inside", "{\"crates\": [{}, {\n\"counts\": [1, 2, 3, 4]}]}",
         {"shed.json:2: the Shed.crates[1].counts has 4 elements (expected at most 3 elements)"}},
        {"an element out of range", "{\"crates\": [{\"counts\": [1, 12]}]}",
         {"the Shed.crates[0].counts[1] 12 is out of range (expected a whole number from 0 to 9)"}},
        {"several at once", "{\"version\": -4,\n\"fill\": 2}",
         {"shed.json:1: the Shed.version -4", "shed.json:2: the Shed.fill 2 is out of range"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh record for each case keeps values read by one case out of the next.
        Shed shed;
        std::vector<SceneFault> faults;
        EXPECT_FALSE(ReadRecord(c.text, "shed.json", shed, faults));
        // Must stop the test on a mismatch, since the loop below indexes both lists by the same i.
        ASSERT_EQ(faults.size(), c.faults.size());
        for (size_t i = 0; i < faults.size(); ++i)
            EXPECT_NE(faults[i].Text().find(c.faults[i]), std::string::npos) << faults[i].Text();
    }
}

TEST(RecordFileTest, MembersLeftOutKeepTheirDefaults) {
    Shed shed;
    std::vector<SceneFault> faults;
    ASSERT_TRUE(ReadRecord("{\"door\": [1, 2, 3]}", "shed.json", shed, faults));
    EXPECT_EQ(shed.version, 1);
    EXPECT_FLOAT_EQ(shed.fill, 0.5f);
    EXPECT_FLOAT_EQ(shed.door.z, 3.0f);
}

}  // namespace
}  // namespace orchard
