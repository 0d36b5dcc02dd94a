/*
 * Checks the JSON that a StateDump makes of a scene, and how it reaches a string or a file. The
 * fixture loads a small scene from inline text; a test then changes live objects, calls Capture
 * and parses the result back to compare it with the scene. References appear twice in that result,
 * as paths under "fields" and as ids under "refIds", and both forms are checked. A streamed dump
 * needs Stream before the captures that go straight to the file and Finish at the end, and is
 * compared with a dump held in memory.
 */
#include "platform/data/state_dump.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "data_test_components.h"
#include "platform/data/scene_loader.h"
#include "platform/ui/text.h"

namespace orchard::test {
namespace {

using nlohmann::json;

// Googletest makes a new fixture object for each test and runs SetUp on it, so objects removed or
// edited in one test are back for the next.
class StateDumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scene text names FieldProbe by its type string, so the test components are
        // registered before the load.
        RegisterDataTestComponents();
        // Gives four live objects: Shop, Player, Player/Seat and Off. Crate and its Lid are a
        // template and do not count. The references use three forms: a plain path, a path relative
        // to the owner ("./Seat") and a path into a template ("@Crate/Lid").
        SceneLoadResult r = LoadScene(R"({
  "settings": { "layers": ["Default", "Player"] },
  "templates": [ { "name": "Crate", "children": [ { "name": "Lid" } ] } ],
  "objects": [
    { "name": "Shop", "position": [10, 0, 0] },
    { "name": "Player", "tag": "Player", "layer": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2,
      "components": [
        { "type": "FieldProbe", "count": 4, "speed": 0.1, "turn": [10, 20, 30], "tint": [1, 0.5, 0], "fruit": "PEAR",
          "target": "Shop", "peer": "./Seat", "list": ["@Crate/Lid", "Shop", null],
          "price": { "coins": 3, "shop": "Shop" }, "prices": [ { "coins": 1 } ] },
        { "type": "Text", "text": "0$" } ],
      "children": [ { "name": "Seat", "position": [0, 0, 1], "components": [ { "type": "FieldProbe" } ] } ] },
    { "name": "Off", "active": false }
  ]
})",
                                      "dump.json");
        // Each fault is reported before the assertion below, so a broken scene text shows its
        // reasons and not just a null scene. A fatal failure in SetUp also keeps the test body
        // from running.
        for (const SceneFault& f : r.faults) ADD_FAILURE() << f.Text();
        scene = std::move(r.scene);
        ASSERT_TRUE(scene);
    }

    // Returns the first object with this path, or nullptr. The pointer goes into the snapshot
    // passed in, so the parsed document must outlive it. Where two objects share a path the second
    // cannot be found this way.
    static const json* Find(const json& _snapshot, const std::string& _path) {
        for (const json& o : _snapshot["objects"])
            if (o["path"] == _path) return &o;
        return nullptr;
    }

    std::unique_ptr<Scene> scene;
};

TEST_F(StateDumpTest, WritesEveryObjectWithPlacementAndEveryFieldWithItsValue) {
    FieldProbe* p = scene->FindByPath("Player")->GetComponent<FieldProbe>();
    // Both this and the label text below change after loading, so the dump passes only if it reads
    // the live values and not the scene text.
    p->hits = 9;
    scene->FindByPath("Player")->GetComponent<Text>()->SetText("125$");
    StateDump dump("dump.json", 5, 0.02f);
    dump.Capture(*scene, 0.0);
    json doc = json::parse(dump.Text());
    EXPECT_EQ(doc["scene"], "dump.json");
    EXPECT_EQ(doc["seed"], 5);
    // 0.02f widened to double is about 0.01999999955, so this exact comparison holds only if the
    // float is written as the short decimal 0.02.
    EXPECT_EQ(doc["dt"], 0.02);
    const json& snap = doc["snapshots"][0];
    EXPECT_EQ(snap["objectCount"], 4);
    EXPECT_EQ(snap["objects"].size(), 4u) << "every live object, inactive ones too, templates not";
    EXPECT_EQ(Find(snap, "@Crate"), nullptr);

    const json* player = Find(snap, "Player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ((*player)["tag"], "Player");
    EXPECT_EQ((*player)["layer"], "Player");
    EXPECT_EQ((*player)["position"], json::parse("[1, 2, 3]"));
    EXPECT_NEAR((*player)["rotation"][1].get<double>(), 90.0, 1e-3);
    // The scene text gives one number, 2, which stands for all three axes.
    EXPECT_EQ((*player)["scale"], json::parse("[2, 2, 2]"));
    const json* seat = Find(snap, "Player/Seat");
    ASSERT_NE(seat, nullptr);
    // The local offset (0, 0, 1) is scaled by 2 to (0, 0, 2), turned by the 90 degree yaw to (2,
    // 0, 0) and added to the player's (1, 2, 3), which gives (3, 2, 3).
    EXPECT_NEAR((*seat)["position"][0].get<double>(), 3.0, 1e-4) << "world position";
    EXPECT_NEAR((*seat)["position"][2].get<double>(), 3.0, 1e-4);
    const json* off = Find(snap, "Off");
    ASSERT_NE(off, nullptr);
    EXPECT_EQ((*off)["active"], false);

    const json& probe = (*player)["components"][0];
    EXPECT_EQ(probe["type"], "FieldProbe");
    EXPECT_EQ(probe["enabled"], true);
    const json& f = probe["fields"];
    EXPECT_EQ(f["count"], 4);
    EXPECT_EQ(f["speed"], 0.1) << "floats are written as their shortest decimal";
    EXPECT_EQ(f["fruit"], "PEAR");
    // The scene gives three channels; alpha is filled in as 1.
    EXPECT_EQ(f["tint"], json::parse("[1, 0.5, 0, 1]"));
    EXPECT_NEAR(f["turn"][0].get<double>(), 10, 1e-3);
    EXPECT_NEAR(f["turn"][1].get<double>(), 20, 1e-3);
    EXPECT_NEAR(f["turn"][2].get<double>(), 30, 1e-3);
    EXPECT_EQ(f["target"], "Shop");
    EXPECT_EQ(f["peer"], "Player/Seat") << "a component reference as the path of its object";
    EXPECT_EQ(f["list"], json::parse(R"(["@Crate/Lid", "Shop", null])"));
    EXPECT_EQ(f["price"]["coins"], 3);
    EXPECT_EQ(f["price"]["shop"], "Shop");
    EXPECT_EQ(f["price"]["paid"], 0) << "run-time state in records too";
    EXPECT_EQ(f["prices"][0]["coins"], 1);
    // The scene text sets neither spot nor size, yet both are in the dump: an unset reference as
    // null, an untouched vector with its zeros.
    EXPECT_TRUE(f["spot"].is_null());
    EXPECT_EQ(f["hits"], 9) << "run-time state";
    EXPECT_EQ(f["size"], json::parse("[0, 0]"));
    EXPECT_EQ((*player)["components"][1]["fields"]["text"], "125$") << "labels show their current text";
}

// Objects of one name are told apart by id, and every reference names the id of what it points at.
TEST_F(StateDumpTest, ObjectsCarryTheirIdsAndReferencesTheIdsOfTheirTargets) {
    GameObject* shop = scene->FindByPath("Shop");
    GameObject* player = scene->FindByPath("Player");
    GameObject* lid = scene->FindByPath("@Crate/Lid");
    // A second "Shop" beside the first, and a copy of the crate under it.
    GameObject& twin = scene->CreateObject("Shop");
    // The copy brings its own Lid, so the scene now has seven live objects: the first four, the
    // twin, the crate and its child.
    GameObject& crate = scene->Instantiate(*scene->FindTemplate("Crate"), &twin);
    FieldProbe* p = player->GetComponent<FieldProbe>();
    p->list.push_back(Ref<GameObject>(twin));
    // The loaded list already holds one price whose shop is unset, so the twin's price is the
    // second entry and refIds must show a null before it.
    p->prices.push_back(Price{});
    p->prices.back().shop = twin;
    StateDump dump("dump.json", 1, 0.02f);
    dump.Capture(*scene, 0.0);
    json doc = json::parse(dump.Text());
    const json& snap = doc["snapshots"][0];

    // A set drops duplicates, so its size equals the object count only if no id occurs twice.
    std::set<uint64_t> ids;
    for (const json& o : snap["objects"]) ids.insert(o["id"].get<uint64_t>());
    EXPECT_EQ(ids.size(), snap["objects"].size()) << "every object has its own id";
    // Two objects now have the path "Shop", so lookups here go by id; a search by path would stop
    // at the first.
    auto byId = [&](uint64_t _id) -> const json* {
        for (const json& o : snap["objects"])
            if (o["id"] == _id) return &o;
        return nullptr;
    };
    ASSERT_NE(byId(twin.Id()), nullptr);
    EXPECT_EQ((*byId(twin.Id()))["path"], "Shop");
    EXPECT_EQ((*byId(shop->Id()))["path"], "Shop");
    EXPECT_TRUE((*byId(shop->Id()))["parent"].is_null());
    EXPECT_EQ((*byId(crate.Id()))["parent"], twin.Id());
    EXPECT_EQ((*byId(crate.Child(0)->Id()))["parent"], crate.Id());
    EXPECT_EQ((*byId(player->FindChild("Seat")->Id()))["parent"], player->Id());

    const json& probe = (*byId(player->Id()))["components"][0];
    // The first and the last "Shop" are different objects but read the same here; only refIds
    // below tells them apart.
    EXPECT_EQ(probe["fields"]["list"], json::parse(R"(["@Crate/Lid", "Shop", null, "Shop"])")) << "paths as before";
    // refIds repeats the shape of fields, nulls included, so entry n of a list in one belongs to
    // entry n in the other.
    const json& r = probe["refIds"];
    EXPECT_EQ(r["target"], shop->Id());
    EXPECT_EQ(r["peer"], player->FindChild("Seat")->Id()) << "a component reference by its object's id";
    EXPECT_EQ(r["list"], json::array({lid->Id(), shop->Id(), nullptr, twin.Id()})) << "a template's id too";
    EXPECT_EQ(r["price"], json::parse("{\"shop\": " + std::to_string(shop->Id()) + "}")) << "only the references of a record";
    EXPECT_EQ(r["prices"], json::parse("[{\"shop\": null}, {\"shop\": " + std::to_string(twin.Id()) + "}]"));
    EXPECT_FALSE(r.contains("count")) << "fields without references stay out";
    EXPECT_FALSE((*byId(player->Id()))["components"][1].contains("refIds")) << "a component without references has none";
}

TEST_F(StateDumpTest, ReferencesToRemovedObjectsAreNullAndSnapshotsFollowTheRun) {
    StateDump dump("dump.json", 1, 1.0f / 60.0f);
    dump.Capture(*scene, 0.0);
    scene->Remove(*scene->FindByPath("Shop"));
    // Thirty frames of 1/60 s bring the scene to 0.5 s, the time the second capture asks for.
    for (int i = 0; i < 30; ++i) scene->Frame(1.0f / 60.0f);
    dump.Capture(*scene, 0.5);
    EXPECT_EQ(dump.SnapshotCount(), 2u);
    json doc = json::parse(dump.Text());
    const json& later = doc["snapshots"][1];
    EXPECT_EQ(later["requested"], 0.5);
    // "requested" is the number handed to Capture and compares exactly; "time" is reached by
    // adding up frames, so it gets a tolerance.
    EXPECT_NEAR(later["time"].get<double>(), 0.5, 1e-6);
    EXPECT_EQ(later["frame"], 30);
    EXPECT_EQ(Find(later, "Shop"), nullptr);
    const json& f = (*Find(later, "Player"))["components"][0]["fields"];
    EXPECT_TRUE(f["target"].is_null());
    // The removed Shop leaves a null in its slot and the list keeps its length. The last null was
    // there from the start.
    EXPECT_EQ(f["list"], json::parse(R"(["@Crate/Lid", null, null])"));
    EXPECT_TRUE((*Find(later, "Player"))["components"][0]["refIds"]["target"].is_null());
    // The first snapshot was fixed when it was captured, so the later removal does not reach back
    // into it.
    EXPECT_EQ((*Find(doc["snapshots"][0], "Player"))["components"][0]["fields"]["target"], "Shop");
}

TEST_F(StateDumpTest, WritesAFileOrSaysWhyNot) {
    StateDump dump("dump.json", 1, 0.02f);
    dump.Capture(*scene, 0.0);
    std::string path = ::testing::TempDir() + "orchard_dump_test.json";
    std::string error;
    ASSERT_TRUE(dump.Write(path, error)) << error;
    std::ifstream in(path);
    json doc = json::parse(in);
    EXPECT_EQ(doc["snapshots"].size(), 1u);
    // The directory does not exist, so the file cannot be opened. The message must carry the path
    // and the system's reason.
    EXPECT_FALSE(dump.Write("/nonexistent/dir/x.json", error));
    EXPECT_EQ(error, "cannot write /nonexistent/dir/x.json: No such file or directory");
}

// A streamed dump holds no snapshot: each goes to the file as it is taken, and
// the file is the very text of the same dump held in memory.
TEST_F(StateDumpTest, AStreamedDumpIsTheSameDocumentAndAppearsOnlyWhenFinished) {
    // The process id keeps test processes that run at the same time from sharing one file.
    const std::string path = ::testing::TempDir() + "orchard_dump_stream_" + std::to_string(::getpid()) + ".json";
    // Zero covers an empty snapshot list, one a snapshot taken before streaming and none after,
    // three one before and two after.
    for (int snapshots : {0, 1, 3}) {
        SCOPED_TRACE(snapshots);
        // A file left by the previous round would make the check for "no file before Finish" fail.
        std::remove(path.c_str());
        StateDump held("dump.json", 7, 0.02f);
        StateDump streamed("dump.json", 7, 0.02f);
        std::string error;
        if (snapshots > 0) {  // one taken before streaming starts goes first
            held.Capture(*scene, 0.0);
            streamed.Capture(*scene, 0.0);
        }
        ASSERT_TRUE(streamed.Stream(path, error)) << error;
        // Starts at 1 because snapshot 0 was taken above: with three snapshots, i runs over 1 and
        // 2 and asks for 0.25 and 0.5. The scene is stepped once per round and then captured by
        // both dumps, so they see the same state.
        for (int i = 1; i < snapshots; ++i) {
            scene->Frame(0.25f);
            held.Capture(*scene, 0.25 * i);
            streamed.Capture(*scene, 0.25 * i);
            EXPECT_EQ(streamed.Text().find("\"objects\""), std::string::npos) << "nothing is held";
        }
        EXPECT_EQ(streamed.SnapshotCount(), size_t(snapshots));
        EXPECT_FALSE(std::ifstream(path).good()) << "no file under the name before Finish";
        ASSERT_TRUE(streamed.Finish(error)) << error;
        // Binary mode keeps line ends untranslated, so the comparison below covers the exact
        // bytes.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), held.Text());
    }
    std::remove(path.c_str());
    StateDump dump("dump.json", 1, 0.02f);
    std::string error;
    // A path that cannot be opened is reported by Stream itself, before any snapshot is taken.
    EXPECT_FALSE(dump.Stream("/nonexistent/dir/x.json", error));
    EXPECT_EQ(error, "cannot write /nonexistent/dir/x.json: No such file or directory");
}

}  // namespace
}  // namespace orchard::test
