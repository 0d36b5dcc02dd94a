/*
 * Checks where saves go by default and what a save file goes through on a real file system. The
 * first test swaps environment variables through a guard object and compares the default folder
 * for each setting. The second walks one path through missing, stored, loaded and moved aside, so
 * each step needs the one before it. It then puts a folder where a file belongs, to tell a failed
 * read from a missing save.
 */
#include "platform/data/save_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace orchard {
namespace {

// Sets an environment variable for one scope, then puts it back.
class ScopedEnv {
public:
    // The old value is copied into a string before the variable changes, because the pointer from
    // getenv may not survive setenv. A null value unsets the variable. Only the name's pointer is
    // kept, so it must outlive the guard, as the literals passed here do.
    ScopedEnv(const char* _name, const char* _value) : name(_name) {
        if (const char* old = std::getenv(_name)) before = old;
        _value ? setenv(_name, _value, 1) : unsetenv(_name);
    }
    // An empty optional means the variable did not exist, so it is unset again rather than left as
    // an empty string.
    ~ScopedEnv() { before ? setenv(name, before->c_str(), 1) : unsetenv(name); }

private:
    const char* name;
    std::optional<std::string> before;
};

TEST(SaveStoreTest, TheFolderFollowsXdgDataHomeThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* folder;
    };
    // A relative XDG_DATA_HOME is ignored, as the base directory rules say.
    const Case cases[] = {
        {"/data", "/home/ann", "/data/orchard-rush"},
        {"data", "/home/ann", "/home/ann/.local/share/orchard-rush"},
        {nullptr, "/home/ann", "/home/ann/.local/share/orchard-rush"},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        // Both guards end with the loop body, so every case starts from the real environment.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(SaveStore::DefaultFolder(), c.folder) << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(SaveStoreTest, StoresIntoNewFoldersLoadsBackAndMovesAsideWithoutLoss) {
    const std::string root = testing::TempDir() + "save_store_test";
    // Clears what an earlier run left behind, since the first load must find nothing.
    std::filesystem::remove_all(root);
    const std::string path = root + "/a/b/save.json";
    std::string text, error;
    EXPECT_EQ(SaveStore::Load(path, text, error), SaveStore::Read::MISSING);
    // Neither a nor b exists yet, so storing has to create the parent folders as well.
    ASSERT_TRUE(SaveStore::Store(path, "{\"wallet\": 5}", error)) << error;
    ASSERT_EQ(SaveStore::Load(path, text, error), SaveStore::Read::FOUND);
    EXPECT_EQ(text, "{\"wallet\": 5}");
    ASSERT_TRUE(SaveStore::MoveAside(path, path + ".bad", error)) << error;
    EXPECT_FALSE(SaveStore::Exists(path));
    // The content must be intact under the new name, not merely gone from the old one.
    ASSERT_EQ(SaveStore::Load(path + ".bad", text, error), SaveStore::Read::FOUND);
    EXPECT_EQ(text, "{\"wallet\": 5}");
    // A folder where the file should be: reported, not mistaken for no save.
    std::filesystem::create_directories(root + "/dir.json");
    EXPECT_EQ(SaveStore::Load(root + "/dir.json", text, error), SaveStore::Read::FAILED);
    EXPECT_FALSE(SaveStore::Store(root + "/dir.json", "{}", error));
    // An ASSERT that fails above returns before this line, and the next run's first removal then
    // cleans up.
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace orchard
