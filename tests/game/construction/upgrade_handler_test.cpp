/*
 * Buys upgrades by pressing the panel buttons and checks what follows in coins, levels, labels,
 * haptics, animation and row colours. A typical test sets levels and wallet, calls Start(), steps
 * 1.1 s so that the labels are written at one second, presses, then steps past the 0.25 s button
 * tilt. Coins leave at the press; vehicle levels rise then too, while worker and farm levels rise
 * when the tilt ends. Labels, buttons and rows share one order, so one index means the same
 * purchase in all three lists.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "construction_fixture.h"
#include "game/core/particles_script.h"
#include "game/harvest/fruit_spawner.h"
#include "game/ui/panel_row.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/ui_image.h"

#include "game/workers/worker_script.h"

namespace orchard::test {
namespace {

// The upgrade panels' handler with its seven labels, one button per purchase
// bound through the scene's operation names, the effect and worker templates
// and two farm plots.
class PanelFixture : public ConstructionFixture {
protected:
    PanelFixture() {
        GameObject& handlerObject = scene->CreateObject("UpgradeHandler");
        handler = &handlerObject.AddComponent<UpgradeHandler>();
        GameObject* ui = scene->FindByName("MainUI");
        // The order here must match ops below and the assignments that follow, because tests use
        // one index for a purchase's label and its button. Index 3 is hiring, 6 the farm.
        const char* labels[] = {"SpeedPrice", "ManipPrice", "ContPrice", "WorkerPrice",
                                "WorkerLevelPrice", "CapacityPrice", "FarmPrice"};
        for (const char* name : labels) texts.push_back(&scene->CreateObject(name, ui).AddComponent<Text>());
        handler->speedPrice = texts[0];
        handler->manipPrice = texts[1];
        handler->contPrice = texts[2];
        handler->workerPrice = texts[3];
        handler->workerLevelPrice = texts[4];
        handler->capacityPrice = texts[5];
        handler->farmPrice = texts[6];
        const char* ops[] = {"UpgradeWheels", "UpgradeManipulators", "UpgradeContainer", "SpawnWorker",
                             "UpgradeWorkers", "UpgradeCapacity", "UpgradeFarms"};
        for (const char* op : ops) {
            Button& b = scene->CreateObject(std::string(op) + "Button", ui).AddComponent<Button>();
            // The button holds its operation as text, so renaming a handler operation breaks the
            // binding at run time and not at compile time.
            b.target = &handlerObject;
            b.component = "UpgradeHandler";
            b.operation = op;
            buttons.push_back(&b);
        }
        GameObject& effect = scene->CreateTemplate("UpgradeEffect");
        // Rotation and scale both differ from the defaults, so tests can see which one a burst
        // keeps: at the vehicle the rotation stays and the scale becomes 6, on a worker the scale
        // stays 0.5.
        effect.GetTransform().SetEuler({-90, 0, 0});
        effect.GetTransform().SetLocalScale({0.5f, 0.5f, 0.5f});
        effect.AddComponent<ParticlesScript>().delay = 2.0f;
        handler->upgradeEffect = effect.GetComponent<ParticlesScript>();
        GameObject& worker = scene->CreateTemplate("Worker");
        worker.AddComponent<WorkerScript>();
        handler->worker = &worker;
        // The handler gets no pointer to these plots, yet a farm purchase has to reach both of
        // them.
        for (int i = 0; i < 2; ++i) {
            GameObject& plot = scene->CreateObject("Plot" + std::to_string(i));
            plots.push_back(&plot.AddComponent<FruitSpawner>());
        }
        // Moves the vehicle from the base fixture's (0, 0, -20) to the origin, from which the
        // upgrade spot test counts its distance.
        Place({0, 0, 0});
    }
    // A running total for the whole test and not the presses since the last call, so a check after
    // a second press still expects the first one's count.
    int Successes() const { return haptics->Count(HapticKind::SUCCESS); }

    UpgradeHandler* handler = nullptr;
    std::vector<Text*> texts;
    std::vector<Button*> buttons;
    std::vector<FruitSpawner*> plots;
};

// One purchase of the ladder: its button, its label, how to read and set its level.
struct Purchase {
    const char* name;
    // Indexes into buttons and texts. They are not the purchase's own position in Purchases().
    size_t button;
    size_t label;
    bool atPress;  // the level rises at the press (vehicle) or 0.25 s later
    // Both take the player and the handler because vehicle levels live on the player and worker
    // and farm levels on the handler; each entry uses the one it needs.
    std::function<int32_t(StickmanController&, UpgradeHandler&)> get;
    std::function<void(StickmanController&, UpgradeHandler&, int32_t)> set;
};

// Hiring is left out, since its ladder counts workers up to five and has no level to set. List
// positions therefore part from button indexes after 2: position 3 is WorkerSpeed on button 4, and
// position 5 is Farm on button 6. The list is built on the first call, so it is ready whenever the
// case generators and name functions ask for it.
const std::vector<Purchase>& Purchases() {
    static const std::vector<Purchase> list{
        {"Wheels", 0, 0, true, [](StickmanController& p, UpgradeHandler&) { return p.speedLevel; },
         [](StickmanController& p, UpgradeHandler&, int32_t l) { p.speedLevel = l; }},
        {"Manipulators", 1, 1, true, [](StickmanController& p, UpgradeHandler&) { return p.manipLevel; },
         [](StickmanController& p, UpgradeHandler&, int32_t l) { p.manipLevel = l; }},
        {"Container", 2, 2, true, [](StickmanController& p, UpgradeHandler&) { return p.containerLevel; },
         [](StickmanController& p, UpgradeHandler&, int32_t l) { p.containerLevel = l; }},
        {"WorkerSpeed", 4, 4, false, [](StickmanController&, UpgradeHandler& h) { return h.workerLevel; },
         [](StickmanController&, UpgradeHandler& h, int32_t l) { h.workerLevel = l; }},
        {"WorkerCapacity", 5, 5, false, [](StickmanController&, UpgradeHandler& h) { return h.capacityLevel; },
         [](StickmanController&, UpgradeHandler& h, int32_t l) { h.capacityLevel = l; }},
        {"Farm", 6, 6, false, [](StickmanController&, UpgradeHandler& h) { return h.farmLevel; },
         [](StickmanController&, UpgradeHandler& h, int32_t l) { h.farmLevel = l; }},
    };
    return list;
}

struct LadderCase {
    // A position in Purchases(), not a button index.
    size_t purchase;
    int32_t level;
    int32_t shortBy;  // coins below the price: 0 (exactly enough) or 1
};

// Test names must be unique and hold no spaces or punctuation, so the parts are simply joined: {3,
// 1, 1} becomes "WorkerSpeedLevel1OneShort".
std::string CaseName(const ::testing::TestParamInfo<LadderCase>& _info) {
    return std::string(Purchases()[_info.param.purchase].name) + "Level" + std::to_string(_info.param.level) +
           (_info.param.shortBy ? "OneShort" : "Exact");
}

class PriceLadderTest : public PanelFixture, public ::testing::WithParamInterface<LadderCase> {};

// Every purchase at levels 0, 1 and 2 with one coin short and exactly enough:
// 250 x (level + 1), refused at level 2 where the label reads "MAX".
TEST_P(PriceLadderTest, PriceRefusalHapticAnimationAndLabel) {
    const LadderCase c = GetParam();
    const Purchase& p = Purchases()[c.purchase];
    // 250, 500 and 750 for levels 0, 1 and 2. Nothing is sold at 750; it only fills the wallet, so
    // the refusal at level 2 comes from the level and not from a lack of coins.
    const int32_t price = 250 * c.level + 250;
    p.set(*player, *handler, c.level);
    player->coins = price - c.shortBy;
    Start();
    Step(1.1f, kStep);  // CheckUpgrades has written the labels
    Text& label = *texts[p.label];
    EXPECT_EQ(label.GetText(), c.level >= 2 ? "MAX" : "$" + std::to_string(price));
    GameObject& button = buttons[p.button]->Owner();

    // Press() is expected to return true for refused purchases too, so it says nothing about
    // whether anything was bought. The checks below find that out.
    ASSERT_TRUE(buttons[p.button]->Press());
    const bool bought = c.level < 2 && c.shortBy == 0;
    EXPECT_EQ(Successes(), bought ? 1 : 0);
    EXPECT_EQ(player->coins, bought ? 0 : price - c.shortBy);
    // Between press and settling, a worker or farm purchase is paid for but not yet in force:
    // WorkerSpeed at level 0 with 250 coins now shows 0 coins and still level 0.
    EXPECT_EQ(p.get(*player, *handler), bought && p.atPress ? c.level + 1 : c.level);
    EXPECT_EQ(Count("UpgradeEffect"), bought && p.atPress ? 1 : 0);
    // 0.1 s falls inside the 0.25 s tilt, while the button is visibly larger and turned.
    Step(0.1f, kStep);
    if (bought) {
        EXPECT_GT(button.GetTransform().LocalScale().x, 1.05f);
        EXPECT_LT(button.GetTransform().LocalEuler().z, -5.0f);
    } else {
        EXPECT_FLOAT_EQ(button.GetTransform().LocalScale().x, 1.0f) << "a refused press does not animate";
    }
    // Now 0.6 s after the press: the tilt is over, the button is back at rest and a deferred level
    // has arrived.
    Step(0.5f, kStep);
    EXPECT_EQ(p.get(*player, *handler), bought ? c.level + 1 : c.level);
    EXPECT_NEAR(button.GetTransform().LocalScale().x, 1.0f, 1e-4f);
    EXPECT_NEAR(button.GetTransform().LocalEuler().z, 0.0f, 1e-3f);
    // The label is checked against the level actually reached, which covers bought and refused
    // cases alike: 0 bought gives "$500", 1 bought gives "MAX", 1 refused stays at "$500".
    const int32_t now = p.get(*player, *handler);
    EXPECT_EQ(label.GetText(), now >= 2 ? "MAX" : "$" + std::to_string(250 * now + 250));
    // A second press at the new level with no coins does nothing.
    ASSERT_TRUE(buttons[p.button]->Press());
    // After a refusal the wallet is untouched, yet the second press fails as well: 249 coins are
    // still one short at level 0, and 750 at level 2 meet the top.
    EXPECT_EQ(p.get(*player, *handler), now);
    EXPECT_EQ(Successes(), bought ? 1 : 0);
}

// Six purchases, three levels and two wallets give 36 cases.
std::vector<LadderCase> AllLadderCases() {
    std::vector<LadderCase> out;
    for (size_t p = 0; p < Purchases().size(); ++p)
        for (int32_t level = 0; level <= 2; ++level)
            for (int32_t shortBy : {1, 0}) out.push_back({p, level, shortBy});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Ladder, PriceLadderTest, ::testing::ValuesIn(AllLadderCases()), CaseName);

TEST_F(PanelFixture, TheLadderWithExactlyEnoughForEachStep) {
    // 250 at speed level 0 leaves 0 coins, raises the level at once and shows $500 0.25 s later.
    player->coins = 250;
    Start();
    Step(1.1f, kStep);
    buttons[0]->Press();
    EXPECT_EQ(player->coins, 0);
    EXPECT_EQ(player->speedLevel, 1);
    // The level is already 1, but the label keeps the old price until the button settles.
    EXPECT_EQ(texts[0]->GetText(), "$250");
    Step(0.3f, kStep);
    EXPECT_EQ(texts[0]->GetText(), "$500");
    player->coins = 500;
    buttons[0]->Press();
    Step(0.3f, kStep);
    EXPECT_EQ(player->speedLevel, 2);
    EXPECT_EQ(texts[0]->GetText(), "MAX");
    // Far more than any step costs, so only the top level can be the reason for the refusal.
    player->coins = 10000;
    buttons[0]->Press();
    Step(0.3f, kStep);
    EXPECT_EQ(player->speedLevel, 2);
    EXPECT_EQ(player->coins, 10000);
}

TEST_F(PanelFixture, CheckUpgradesWritesTheSevenLabelsOneSecondAfterStartUp) {
    player->speedLevel = 2;
    player->manipLevel = 1;
    handler->workerLevel = 1;
    handler->capacityLevel = 2;
    handler->farmLevel = 0;
    // Neither 90 nor 75, the intervals the farm purchase test sees at levels 0 and 1, so a write
    // to the plots while the labels are filled in would show.
    plots[0]->maxTimer = 60.0f;
    Start();
    // 0.9 s and then 1.1 s bracket the one-second mark: the labels must be empty before it and
    // filled after it.
    Step(0.9f, kStep);
    for (Text* t : texts) EXPECT_EQ(t->GetText(), "");
    Step(0.2f, kStep);
    EXPECT_EQ(texts[0]->GetText(), "MAX");
    EXPECT_EQ(texts[1]->GetText(), "$500");
    EXPECT_EQ(texts[2]->GetText(), "$250");
    EXPECT_EQ(texts[3]->GetText(), "$250");  // no worker hired yet
    EXPECT_EQ(texts[4]->GetText(), "$500");
    EXPECT_EQ(texts[5]->GetText(), "MAX");
    EXPECT_EQ(texts[6]->GetText(), "$250");
    EXPECT_FLOAT_EQ(plots[0]->maxTimer, 60.0f) << "the plots keep their own levels until a farm purchase";
}

TEST_F(PanelFixture, VehiclePurchasesBurstAtThePlayerAtScaleSixWithTheTemplatesRotation) {
    player->coins = 250;
    Start();
    Step(1.1f, kStep);
    buttons[1]->Press();
    GameObject* burst = Find("UpgradeEffect");
    ASSERT_NE(burst, nullptr);
    EXPECT_NEAR((burst->GetTransform().Position() - Position()).Length(), 0.0f, 1e-4f);
    // The template's own scale is 0.5, so the handler has to set this one; the rotation checked
    // next must come through unchanged.
    EXPECT_FLOAT_EQ(burst->GetTransform().LocalScale().x, 6.0f);
    EXPECT_NEAR(burst->GetTransform().Euler().x, -90.0f, 1e-2f);
    // Longer than the 2 s delay given to the effect template.
    Step(2.5f, kStep);
    EXPECT_EQ(Find("UpgradeEffect"), nullptr) << "the burst removes itself";
}

TEST_F(PanelFixture, AFarmPurchaseSetsEveryPlotsLevelWhenTheButtonSettles) {
    player->coins = 250;
    Start();
    Step(1.6f, kStep);  // the plots have taken their own interval
    ASSERT_FLOAT_EQ(plots[0]->maxTimer, 90.0f);
    buttons[6]->Press();
    // 0.2 s is just short of the 0.25 s settling time, and the next 0.1 s passes it.
    Step(0.2f, kStep);
    EXPECT_EQ(handler->farmLevel, 0);
    Step(0.1f, kStep);
    EXPECT_EQ(handler->farmLevel, 1);
    for (FruitSpawner* plot : plots) {
        EXPECT_EQ(plot->farmLevel, 1);
        // Both intervals match 60 units to a second: 90 / 60 is 1.5 s and 75 / 60 is 1.25 s.
        EXPECT_FLOAT_EQ(plot->maxTimer, 75.0f);  // a fruit every 1.25 s instead of 1.5 s
    }
}

// Two presses within the 0.25 s tilt are both priced at the level before the
// first took effect; counting the one still pending, they never buy past the top.
TEST_F(PanelFixture, QuickPressesAreChargedTheOldPriceButNeverBuyPastTheTop) {
    struct Case {
        // Here it is a direct index into buttons and texts, without going through Purchases().
        size_t button;
        int32_t level;
        int32_t coins;
        int32_t expectedLevel;
        int32_t expectedCoins;
    };
    const Case cases[] = {
        {6, 0, 1000, 2, 500},   // two presses at level 0: 250 each, level 2
        {6, 1, 1000, 2, 500},   // at level 1 the second press would buy a third level: refused
        {4, 1, 1000, 2, 500},
        {5, 1, 1000, 2, 500},
    };
    for (const Case& c : cases) {
        // Reads as button and level in one number: 61 is the farm button at level 1.
        SCOPED_TRACE(c.button * 10 + size_t(c.level));
        // All three levels are set alike, so the same code serves each button; only the one
        // belonging to the pressed button is read back.
        handler->farmLevel = handler->workerLevel = handler->capacityLevel = c.level;
        player->coins = c.coins;
        // The cases share one scene, which may start only once. In the first case just 0.7 s pass
        // in all, less than the one-second label write, so its "MAX" has to come from the
        // purchases themselves.
        if (scene->FrameCount() == 0) Start();
        buttons[c.button]->Press();
        Step(0.1f, kStep);
        // Pressed 0.1 s after the first, while that one is still pending. From farm level 1 with
        // 1000 coins, the first press takes 500 and the remaining 500 would cover another, but
        // level 1 plus one pending is already the top, so the coins stay.
        buttons[c.button]->Press();
        // Long enough for both presses to settle, at about 0.25 s and 0.35 s after the first.
        Step(0.6f, kStep);
        const int32_t level = c.button == 6 ? handler->farmLevel : c.button == 4 ? handler->workerLevel : handler->capacityLevel;
        EXPECT_EQ(level, c.expectedLevel);
        EXPECT_EQ(player->coins, c.expectedCoins);
        EXPECT_EQ(texts[c.button]->GetText(), "MAX");
    }
}

TEST_F(PanelFixture, IcecreamUnlockedInTheSceneUnlocksTheStallZonesOneSecondAfterStartUp) {
    handler->icecreamUnlocked = true;
    // Two locked zones that differ in type: only the stall may open, which shows that the
    // unlocking goes by type and does not touch every zone.
    BuildScript& stall = MakeZone("Stall", BuildType::ICECREAMSTALL, 300, {10, 0, 10}, true);
    BuildScript& plum = MakeZone("Plum", BuildType::PLUM, 300, {-10, 0, 10}, true);
    Start();
    Step(0.9f, kStep);
    EXPECT_TRUE(stall.locked);
    Step(0.2f, kStep);
    EXPECT_FALSE(stall.locked);
    EXPECT_TRUE(stall.buildSprite->ActiveSelf());
    EXPECT_TRUE(plum.locked);
}

TEST_F(PanelFixture, CloseButtonsAreBoundToTheCloseOperations) {
    // Buttons find operations by name, so it is enough that each name is registered. No panel is
    // opened or closed here.
    for (const char* op : {"CloseUpgradeCanvas", "CloseWorkerCanvas", "CloseFarmCanvas"})
        EXPECT_NE(ComponentRegistry::Global().FindOperation("UpgradeHandler", op), nullptr) << op;
}

TEST_F(PanelFixture, HiringUpToFiveWorkersOnTheLadderThenMax) {
    // Exactly the sum of the five prices, 3750, so the fifth hire empties the wallet and a wrong
    // price at any step shows up as a refusal or as coins left over.
    player->coins = 250 + 500 + 750 + 1000 + 1250;
    handler->workerLevel = 1;
    // Raised before anyone is hired, so new workers have to take over the level already bought;
    // the check for capacity 3 below relies on it.
    handler->capacityLevel = 2;
    Start();
    Step(1.1f, kStep);
    EXPECT_EQ(texts[3]->GetText(), "$250");
    const int32_t prices[] = {250, 500, 750, 1000, 1250};
    int32_t left = player->coins;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // The price follows the number of workers already hired: with i workers it is 250 * (i +
        // 1), so the third costs 750. Each hire must settle before the next press, or the count
        // would lag behind.
        buttons[3]->Press();
        left -= prices[i];
        EXPECT_EQ(player->coins, left);
        EXPECT_EQ(handler->WorkerCount(), i);  // the worker comes when the button settles
        Step(0.3f, kStep);
        EXPECT_EQ(handler->WorkerCount(), i + 1);
        EXPECT_EQ(texts[3]->GetText(), i + 1 >= 5 ? "MAX" : "$" + std::to_string(250 * (i + 1) + 250));
    }
    std::vector<WorkerScript*> workers = scene->FindObjectsOfType<WorkerScript>();
    ASSERT_EQ(workers.size(), 5u);
    for (WorkerScript* w : workers) EXPECT_EQ(w->capacity, 3);  // capacity level 2, plus one
    // Plenty of coins, so the sixth hire can only be refused for the number of workers.
    player->coins = 100000;
    buttons[3]->Press();
    Step(0.3f, kStep);
    EXPECT_EQ(handler->WorkerCount(), 5);
    EXPECT_EQ(player->coins, 100000);
}

TEST_F(PanelFixture, WorkerUpgradesReachEveryWorkerWithABurstThatFollowsIt) {
    // One hire and one capacity level, 250 each, as both ladders start at the same price.
    player->coins = 250 + 250;
    Start();
    Step(1.1f, kStep);
    buttons[3]->Press();
    Step(0.3f, kStep);
    ASSERT_EQ(handler->WorkerCount(), 1);
    WorkerScript& worker = *scene->FindObjectOfType<WorkerScript>();
    // The new worker appears 2 units beside the player along x and not on top of it.
    EXPECT_NEAR(worker.Owner().GetTransform().Position().x, Position().x + 2.0f, 1e-4f);
    buttons[5]->Press();
    Step(0.3f, kStep);
    EXPECT_EQ(handler->capacityLevel, 1);
    EXPECT_EQ(worker.capacity, 2);
    GameObject* burst = Find("UpgradeEffect");
    ASSERT_NE(burst, nullptr);
    // Being a child of the worker is what makes the burst move along with it, whereas a vehicle
    // burst is only placed at the player's position.
    EXPECT_EQ(burst->Parent(), &worker.Owner());
    EXPECT_FLOAT_EQ(burst->GetTransform().LossyScale().x, 0.5f);
}

// Stopping in the "Upgrade" spot opens the vehicle panel once per visit.
TEST_F(PanelFixture, StandingInTheUpgradeSpotOpensThePanelOncePerVisit) {
    GameObject& panel = scene->CreateObject("UpgradePanel", scene->FindByName("MainUI"));
    CanvasGroup& group = panel.AddComponent<CanvasGroup>();
    group.alpha = 0.0f;
    // The panel starts hidden and transparent, so both its activation and its fade-in have to come
    // from the handler.
    panel.SetActive(false);
    handler->upgradeCanvas = &group;
    MakeBox("UpgradeSpot", "Default", {0, 1, 10}, {3, 3, 3}, true).SetTag("Upgrade");
    Start();
    Step(0.2f, kStep);
    // The stick is turned 45 degrees against the world axes: this diagonal drives straight along
    // +z, and the opposite one drives back.
    Stick({-kHalfSqrt2, kHalfSqrt2});
    // 10 units in 1.25 s is 8 units per second, so the 0.75 s legs further down cover about 6
    // units each way.
    Step(1.25f, kStep);  // z 0 to 10, inside the spot
    Stick({0, 0});
    Step(0.1f, kStep);
    EXPECT_TRUE(panel.ActiveSelf());
    Step(0.6f, kStep);
    EXPECT_NEAR(group.alpha, 1.0f, 1e-4f);
    // Closed while the vehicle still stands in the spot, to show that staying there does not count
    // as a new visit.
    handler->CloseUpgradeCanvas();
    Step(1.5f, kStep);
    EXPECT_FALSE(panel.ActiveSelf()) << "standing on does not open it again";
    // Drives on to about z 16, out of the spot, and back to about z 10. Leaving is what allows the
    // panel to open again at the next stop.
    Stick({-kHalfSqrt2, kHalfSqrt2});
    Step(0.75f, kStep);
    Stick({kHalfSqrt2, -kHalfSqrt2});
    Step(0.75f, kStep);
    Stick({0, 0});
    Step(0.1f, kStep);
    EXPECT_TRUE(panel.ActiveSelf());
}

// The panel fixture with a row look on every button: the button's picture
// (its scene colour kRowColor) and a level label under it.
class PanelRowFixture : public PanelFixture {
protected:
    static constexpr Color kRowColor{0.23f, 0.63f, 1.0f, 1.0f};  // the vehicle panel's blue
    PanelRowFixture() {
        // The base constructor has already filled buttons, so rows comes out in the same order and
        // its indexes match.
        for (Button* b : buttons) {
            b->Owner().AddComponent<UiImage>().color = kRowColor;
            PanelRow& row = b->Owner().AddComponent<PanelRow>();
            row.levelLabel = &scene->CreateObject("Level", &b->Owner()).AddComponent<Text>();
            rows.push_back(&row);
        }
        handler->speedRow = rows[0];
        handler->manipRow = rows[1];
        handler->contRow = rows[2];
        handler->workerRow = rows[3];
        handler->workerLevelRow = rows[4];
        handler->capacityRow = rows[5];
        handler->farmRow = rows[6];
    }
    // Takes a button index, as Level() does, so tests that start from a Purchase pass p.button.
    const Color& Picture(size_t _row) const { return rows[_row]->Owner().GetComponent<UiImage>()->color; }
    std::string Level(size_t _row) const { return rows[_row]->levelLabel->GetText(); }

    std::vector<PanelRow*> rows;
};

struct AffordCase {
    // A position in Purchases(): 3 is WorkerSpeed, not the hire button with index 3.
    size_t purchase;
    int32_t level;
    int32_t coins;
    bool greyed;
};

class RowAffordTest : public PanelRowFixture, public ::testing::WithParamInterface<AffordCase> {};

// Greyed exactly while the wallet holds less than the row's next price; a row
// at its top is done and keeps its colours whatever the wallet.
TEST_P(RowAffordTest, GreyedBelowThePriceLitFromItDoneAtTheTop) {
    const AffordCase c = GetParam();
    const Purchase& p = Purchases()[c.purchase];
    p.set(*player, *handler, c.level);
    player->coins = c.coins;
    Start();
    // One frame is enough: unlike the price labels, the greying and the level label do not wait
    // for the one-second mark.
    Step(kStep, kStep);
    const PanelRow& row = *rows[p.button];
    EXPECT_EQ(row.Greyed(), c.greyed);
    if (c.greyed) {
        const Color& shown = Picture(p.button);
        // The expected colour is computed from the row's own tint and desaturation, so retuning
        // those keeps the test valid. The two checks after it fix the direction: the gap between
        // blue and red, 0.77 in kRowColor, must shrink, and blue must fall below 1.
        EXPECT_EQ(shown, PanelRow::Grey(kRowColor, row.disabledTint, row.desaturate));
        EXPECT_LT(shown.b - shown.r, kRowColor.b - kRowColor.r) << "desaturated";
        EXPECT_LT(shown.b, kRowColor.b) << "dimmed";
    } else {
        EXPECT_EQ(Picture(p.button), kRowColor);
    }
    EXPECT_EQ(Level(p.button), std::to_string(c.level) + "/2");
}

// Most rows sit on a price edge: 249 and 250 at level 0, 499 and 500 at level 1. WorkerSpeed at
// level 1 with 250 coins is greyed because its next step costs 500, while a row at level 2 stays
// lit even with an empty wallet.
INSTANTIATE_TEST_SUITE_P(Wallet, RowAffordTest,
                         ::testing::Values(AffordCase{0, 0, 0, true}, AffordCase{0, 0, 249, true},
                                           AffordCase{0, 0, 250, false}, AffordCase{0, 0, 100000, false},
                                           AffordCase{1, 1, 499, true}, AffordCase{1, 1, 500, false},
                                           AffordCase{2, 2, 0, false}, AffordCase{3, 1, 250, true},
                                           AffordCase{4, 0, 250, false}, AffordCase{4, 2, 0, false},
                                           AffordCase{5, 1, 750, false}, AffordCase{5, 0, 249, true}),
                         [](const ::testing::TestParamInfo<AffordCase>& _info) {
                             // The greyed flag is not part of the name, so two cases with the same
                             // purchase, level and coins would clash.
                             return std::string(Purchases()[_info.param.purchase].name) + "Level" +
                                    std::to_string(_info.param.level) + "Coins" + std::to_string(_info.param.coins);
                         });

TEST_F(PanelRowFixture, ARowLightsUpInTheFrameTheWalletReachesItsPriceAndGreysWhenItFallsBelow) {
    player->coins = 249;
    Start();
    Step(kStep, kStep);
    ASSERT_TRUE(rows[0]->Greyed());
    // The wallet is changed directly, without a purchase, so the row has to compare coins and
    // price by itself in each of these frames.
    player->coins = 250;
    Step(kStep, kStep);
    EXPECT_FALSE(rows[0]->Greyed());
    EXPECT_EQ(Picture(0), kRowColor) << "the scene colour comes back exactly";
    player->coins = 249;
    Step(kStep, kStep);
    EXPECT_TRUE(rows[0]->Greyed());
    player->coins = 250;
    Step(kStep, kStep);
    EXPECT_EQ(Picture(0), kRowColor) << "greying twice does not drift";
}

// The level label beside the price through every step of each ladder, with
// the price label itself as before.
TEST_F(PanelRowFixture, LevelLabelsCountEachPurchaseUpToTheTop) {
    // The six ladders cost 750 each, 4500 together, so the wallet never limits a purchase here.
    player->coins = 100000;
    Start();
    Step(1.1f, kStep);
    for (const Purchase& p : Purchases()) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(Level(p.button), "0/2");
        for (int32_t level = 1; level <= 2; ++level) {
            buttons[p.button]->Press();
            // Lets the purchase settle, so that the next press is priced at the new level.
            Step(0.3f, kStep);
            EXPECT_EQ(Level(p.button), std::to_string(level) + "/2");
        }
        EXPECT_EQ(texts[p.label]->GetText(), "MAX");
        EXPECT_FALSE(rows[p.button]->Greyed());
    }
    // Hiring is not in Purchases(), so its row is checked apart, and it counts workers out of
    // five.
    EXPECT_EQ(Level(3), "0/5");
    buttons[3]->Press();
    Step(0.3f, kStep);
    EXPECT_EQ(Level(3), "1/5");
    EXPECT_EQ(texts[3]->GetText(), "$500");
}

TEST_F(PanelRowFixture, ATapOnAGreyedRowChangesNothing) {
    // One coin short of the 500 that level 1 asks.
    player->coins = 499;
    player->speedLevel = 1;
    Start();
    Step(1.1f, kStep);
    ASSERT_TRUE(rows[0]->Greyed());
    GameObject& button = buttons[0]->Owner();
    ASSERT_TRUE(buttons[0]->Press());
    // At this moment a successful purchase would show the button enlarged and tilted, so an
    // unchanged scale and angle prove the refusal.
    Step(0.1f, kStep);
    EXPECT_EQ(player->coins, 499);
    EXPECT_EQ(player->speedLevel, 1);
    EXPECT_EQ(Successes(), 0);
    EXPECT_EQ(Count("UpgradeEffect"), 0);
    EXPECT_FLOAT_EQ(button.GetTransform().LocalScale().x, 1.0f) << "no tilt-and-grow";
    EXPECT_FLOAT_EQ(button.GetTransform().LocalEuler().z, 0.0f);
    EXPECT_EQ(texts[0]->GetText(), "$500");
    EXPECT_EQ(Level(0), "1/2");
    EXPECT_TRUE(rows[0]->Greyed());
}

// Buying the last level of a deferred purchase empties the wallet while the
// level is still pending: the row is already done, not greyed as unaffordable.
TEST_F(PanelRowFixture, ARowWhoseLastLevelIsPendingIsDoneNotGreyed) {
    handler->capacityLevel = 1;
    player->coins = 500;
    Start();
    Step(1.1f, kStep);
    buttons[5]->Press();
    Step(kStep, kStep);
    EXPECT_EQ(player->coins, 0);
    // With 0 coins and level 1, whose next price is 500, the row would turn grey if it looked at
    // the level alone. Counting the pending purchase makes it level 2, the top, so it stays lit.
    EXPECT_EQ(handler->capacityLevel, 1);
    EXPECT_FALSE(rows[5]->Greyed());
    Step(0.3f, kStep);
    EXPECT_EQ(Level(5), "2/2");
    EXPECT_FALSE(rows[5]->Greyed());
}

}  // namespace
}  // namespace orchard::test
