#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "app/game_session.h"
#include "platform/render/sprite_library.h"
#include "support/sprite_checks.h"

namespace orchard {
namespace {

const char* const kGamePictures[] = {"smoothie", "icecream", "lock",  "build",   "upgrade",     "bubble",    "money",
                                     "cash",     "smile1",   "smile2", "smile3", "strawberry",  "raspberry", "cherry",
                                     "plum",     "worker",   "speed", "manipulator", "container", "farm",      "close",
                                     "clock",    "trophy",   "hand",  "guideArrow", "guideRing"};

// Registered with the game's components, as every run mode registers them.
TEST(GamePictures, EveryPictureIsDrawnAntialiasedDistinctAndScalesCleanly) {
    RegisterAllComponents();
    SpriteLibrary& lib = SpriteLibrary::Global();
    // Pixel hashes: a set of whole pixel vectors trips a false GCC 12 -Wstringop-overread.
    std::set<size_t> seen;
    for (const char* name : kGamePictures) {
        std::shared_ptr<const Image> img = lib.Get(name);
        ASSERT_NE(img, nullptr) << name;
        EXPECT_EQ(img->width, 256) << name;
        EXPECT_EQ(img->height, 256) << name;
        ASSERT_EQ(img->rgba.size(), 256u * 256u * 4u) << name;
        test::Coverage c = test::Measure(*img);
        // A picture with a soft edge: a shape, a smooth rim, and space around it.
        EXPECT_GT(c.painted, 256u * 256u / 10) << name;
        EXPECT_GE(c.alphaLevels, 16u) << name << " has hard, aliased edges";
        EXPECT_GT(c.clear, 256u * 4u) << name << " fills the whole square";
        std::string_view pixels(reinterpret_cast<const char*>(img->rgba.data()), img->rgba.size());
        EXPECT_TRUE(seen.insert(std::hash<std::string_view>{}(pixels)).second) << name << " looks exactly like another picture";
        // Painted twice as large it shrinks back to the cached picture: no size is kept in pixels.
        test::Difference d;
        ASSERT_TRUE(test::DoubleSizeDifference(name, d)) << name;
        EXPECT_LT(d.mean, 0.003f) << name;
        EXPECT_LT(d.share, 0.002f) << name;
    }
}

// Every picture that the built-in farm names is there once the program has
// registered its components, as every run mode does.
TEST(GamePictures, EveryPictureTheFarmNamesIsThereAfterRegistration) {
    RegisterAllComponents();
    const char* source = std::getenv("ORCHARD_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : ".") + "/assets/scenes/farm.json");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json farm = nlohmann::json::parse(text.str());
    std::set<std::string> named;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& _v) {
        if (_v.is_object()) {
            for (auto it = _v.begin(); it != _v.end(); ++it) {
                const std::string& key = it.key();
                bool picture = key == "sprite" || key == "itemSprites" || key == "imageSprites" || key == "picture";
                if (picture && it->is_string()) named.insert(it->get<std::string>());
                if (picture && it->is_array())
                    for (const nlohmann::json& s : *it)
                        if (s.is_string()) named.insert(s.get<std::string>());
                walk(*it);
            }
        } else if (_v.is_array()) {
            for (const nlohmann::json& e : _v) walk(e);
        }
    };
    walk(farm);
    ASSERT_GT(named.size(), 20u);
    for (const std::string& name : named) EXPECT_NE(SpriteLibrary::Global().Get(name), nullptr) << name;
}

}  // namespace
}  // namespace orchard
