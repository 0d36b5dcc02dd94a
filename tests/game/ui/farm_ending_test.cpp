#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "game/construction/build_script.h"
#include "game/construction/purchase_checklist.h"
#include "game/construction/upgrade_handler.h"
#include "game/core/farm_tally.h"
#include "game/core/particles_script.h"
#include "game/ui/farm_ending.h"
#include "game/ui/ui_handler.h"
#include "game/workers/worker_script.h"
#include "platform/render/camera.h"
#include "platform/render/particle_system.h"
#include "platform/scene/component_registry.h"
#include "platform/services/counting_sound.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"
#include "support/player_world.h"

namespace orchard::test {
namespace {

// A farm one purchase short of complete: its only build zone built, the
// vehicle, the five workers and their levels at the top, the farm level one
// short of it; the notice label, the tally, a camera looking straight down
// away from the player, and the ending with its card (inactive) and a
// confetti template.
class FarmEndingTest : public PlayerWorld {
protected:
    FarmEndingTest() {
        GameObject& ui = *scene->FindByName("MainUI");
        noticeLabel = &scene->CreateObject("Notice", &ui).AddComponent<Text>();
        noticeLabel->SetAlpha(0.0f);  // at rest between notices
        noticeLabel->GetTransform().SetLocalScale(Vec3::Zero());
        notices = &scene->CreateObject("Notices").AddComponent<UIHandler>();
        notices->label = noticeLabel;
        tally = &scene->CreateObject("FarmTally").AddComponent<FarmTally>();

        GameObject& confetti = scene->CreateTemplate("Confetti");
        confetti.AddComponent<ParticlesScript>().delay = 30.0f;  // every burst stays in sight for the count
        ParticleSystem& pieces = scene->CreateObject("Burst", &confetti).AddComponent<ParticleSystem>();
        pieces.size = 0.2f;
        pieces.speed = 4.0f;

        GameObject& endingObject = scene->CreateObject("Ending", &ui);
        ending = &endingObject.AddComponent<FarmEnding>();
        GameObject& cardObject = scene->CreateObject("Card", &endingObject);
        card = &cardObject.AddComponent<CanvasGroup>();
        card->alpha = 0.0f;
        cardObject.SetActive(false);
        GameObject& panel = scene->CreateObject("Panel", &cardObject);
        for (const char* name : {"Time", "Coins", "Visitors", "Products"})
            figures.push_back(&scene->CreateObject(name, &panel).AddComponent<Text>());
        ending->card = card;
        ending->panel = &panel;
        ending->timeText = figures[0];
        ending->coinsText = figures[1];
        ending->visitorsText = figures[2];
        ending->productsText = figures[3];
        ending->confetti = &confetti;
        ending->burstScale = 2.0f;

        scene->CreateObject("StallZone").AddComponent<BuildScript>().built = true;
        GameObject& handlerObject = scene->CreateObject("UpgradeHandler");
        handler = &handlerObject.AddComponent<UpgradeHandler>();
        std::vector<Text*> prices;
        for (int i = 0; i < 7; ++i) prices.push_back(&scene->CreateObject("Price" + std::to_string(i), &ui).AddComponent<Text>());
        handler->speedPrice = prices[0];
        handler->manipPrice = prices[1];
        handler->contPrice = prices[2];
        handler->workerPrice = prices[3];
        handler->workerLevelPrice = prices[4];
        handler->capacityPrice = prices[5];
        handler->farmPrice = prices[6];
        handler->workerLevel = handler->capacityLevel = UpgradeHandler::kTopLevel;
        handler->farmLevel = UpgradeHandler::kTopLevel - 1;
        for (int i = 0; i < UpgradeHandler::kMaxWorkers; ++i)
            scene->CreateObject("Worker" + std::to_string(i)).AddComponent<WorkerScript>();
        player->speedLevel = player->manipLevel = player->containerLevel = UpgradeHandler::kTopLevel;
        farmButton = &scene->CreateObject("FarmButton", &ui);

        GameObject& cameraObject = scene->CreateObject("Main Camera");
        cameraObject.SetTag("MainCamera");
        cameraObject.AddComponent<Camera>();
        cameraObject.GetTransform().SetPosition({10, 20, -2});
        cameraObject.GetTransform().SetEuler({90, 0, 0});  // straight down

        sound = std::make_shared<CountingSound>();
        scene->Services().SetSound(sound);
        Place({3, 0, 5});
    }

    // The last purchase is made and the game runs on past the card's time: nothing of the ending happens.
    void ExpectNoCelebration() {
        Start();
        Step(3.0f);
        const int before = Successes();
        BuyTheLastLevel();
        Step(ending->cardDelay + 5.0f);
        EXPECT_TRUE(LeftToBuy(*scene).empty());
        EXPECT_EQ(Successes(), before + 1) << "only the purchase's pulse";
        EXPECT_EQ(Fanfares(), 0);
        EXPECT_NE(noticeLabel->GetText(), "Farm complete!");
        EXPECT_FALSE(CardActive());
        EXPECT_TRUE(scene->FindObjectsOfType<ParticlesScript>().empty());
    }
    int Successes() const { return haptics->Count(HapticKind::SUCCESS); }
    int Fanfares() const { return sound->Plays("farm_complete"); }
    bool CardActive() const { return card->Owner().ActiveSelf(); }
    // The last purchase: the farm panel's top level, paid at once, the level rising as the button settles.
    void BuyTheLastLevel() {
        player->SetWallet(UpgradeHandler::Price(handler->farmLevel));
        handler->UpgradeFarms(*farmButton);
    }

    Text* noticeLabel = nullptr;
    UIHandler* notices = nullptr;
    FarmTally* tally = nullptr;
    FarmEnding* ending = nullptr;
    CanvasGroup* card = nullptr;
    std::vector<Text*> figures;
    UpgradeHandler* handler = nullptr;
    GameObject* farmButton = nullptr;
    std::shared_ptr<CountingSound> sound;
};

TEST_F(FarmEndingTest, TheLastPurchaseIsCelebratedOnceAndKeepPlayingClosesTheCard) {
    ASSERT_LT(scene->FindByName("Main Camera")->GetTransform().Forward().y, -0.999f);
    Start();
    Step(3.0f);  // the panel labels are written at 1 s; the farm's top level is still to buy
    ASSERT_FALSE(LeftToBuy(*scene).empty());
    EXPECT_FALSE(tally->endingShown);
    EXPECT_FALSE(CardActive());
    EXPECT_EQ(Fanfares(), 0);

    tally->SetPlayTime(4325.0);  // 1 h 12 min 5 s
    tally->coinsEarned = 45200;
    tally->visitorsServed = 1234;
    tally->productsMade = 987;
    const int before = Successes();
    BuyTheLastLevel();
    notices->ShowText("Built!");  // the last purchase's own notice, as a zone shows one when it finishes
    EXPECT_EQ(Successes(), before + 1) << "the purchase's own pulse";
    Step(1.5f);  // the level rises as the button settles; the ending looks once a second
    ASSERT_TRUE(LeftToBuy(*scene).empty());
    EXPECT_FALSE(tally->endingShown) << "the celebration waits for the notice on screen, whose fade-out would end ours";
    EXPECT_EQ(noticeLabel->GetText(), "Built!");
    // Within the look after the notice has gone (it fades out until 2 s after its start).
    int frames = 0;
    while (!tally->endingShown && frames < 90) Frames(1), ++frames;
    ASSERT_TRUE(tally->endingShown);
    EXPECT_EQ(noticeLabel->GetText(), "Farm complete!");
    EXPECT_EQ(Successes(), before + 2);
    EXPECT_EQ(Fanfares(), 1);
    Step(0.8f);
    EXPECT_FLOAT_EQ(noticeLabel->Alpha(), 1.0f) << "the notice is read in full";
    EXPECT_FLOAT_EQ(noticeLabel->GetTransform().LocalScale().x, 1.0f);
    EXPECT_FALSE(CardActive()) << "the card waits for the notice";

    Step(ending->cardDelay - 0.8f + 0.6f);  // the card has faded in
    ASSERT_TRUE(CardActive());
    EXPECT_FLOAT_EQ(card->alpha, 1.0f);
    EXPECT_FLOAT_EQ(ending->panel->GetTransform().LocalScale().x, 1.0f);
    const char* expected[] = {"1 h 12 min", "45,200", "1,234", "987"};
    for (size_t i = 0; i < figures.size(); ++i) EXPECT_EQ(figures[i]->GetText(), expected[i]) << i;
    // The bursts round the middle of the camera's view (below it, away from the player), at their
    // height, none twice in one place, their pieces scaled up.
    const std::vector<ParticlesScript*> bursts = scene->FindObjectsOfType<ParticlesScript>();
    ASSERT_EQ(int(bursts.size()), ending->bursts);
    for (size_t i = 0; i < bursts.size(); ++i) {
        const Vec3 at = bursts[i]->GetTransform().Position();
        EXPECT_LE(std::hypot(at.x - 10.0f, at.z + 2.0f), ending->burstRadius + 1e-3f) << i;
        EXPECT_FLOAT_EQ(at.y, ending->burstHeight) << i;
        const ParticleSystem* pieces = bursts[i]->Owner().GetComponentInChildren<ParticleSystem>();
        ASSERT_NE(pieces, nullptr);
        EXPECT_FLOAT_EQ(pieces->size, 0.4f) << "the template's pieces, twice the size";
        EXPECT_FLOAT_EQ(pieces->speed, 8.0f);
        for (size_t k = 0; k < i; ++k) EXPECT_GT((at - bursts[k]->GetTransform().Position()).Length(), 0.5f) << i << " " << k;
    }

    // A visitor's bubble added to the canvas later draws under the card.
    GameObject& ui = *scene->FindByName("MainUI");
    scene->CreateObject("Bubble", &ui);
    Step(10.0f);  // the farm stays complete: no second celebration, and the card waits for its button
    EXPECT_EQ(Successes(), before + 2);
    EXPECT_EQ(Fanfares(), 1);
    EXPECT_TRUE(CardActive());
    EXPECT_EQ(ui.GetTransform().Child(ui.GetTransform().ChildCount() - 1), &ending->GetTransform());

    const ComponentRegistry::Operation* keepPlaying = ComponentRegistry::Global().FindOperation("FarmEnding", "KeepPlaying");
    ASSERT_NE(keepPlaying, nullptr);
    (*keepPlaying)(*ending, nullptr, 0);
    Step(0.6f);
    EXPECT_FALSE(CardActive());
    EXPECT_FLOAT_EQ(card->alpha, 0.0f);
    Step(5.0f);
    EXPECT_FALSE(CardActive());
    EXPECT_EQ(Fanfares(), 1);
    EXPECT_TRUE(tally->endingShown);
}

// A resumed farm whose ending was shown, and a scene that keeps no tally
// (nowhere to remember it): the finished farm celebrates nothing.
TEST_F(FarmEndingTest, AResumedFinishedFarmCelebratesNothing) {
    tally->endingShown = true;
    ExpectNoCelebration();
}

TEST_F(FarmEndingTest, AFarmWithoutATallyCelebratesNothing) {
    scene->Remove(tally->Owner());
    ExpectNoCelebration();
}

TEST(FarmEndingText, PlayTimeInHoursAndWholeMinutes) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0.0, "under 1 min"},        {59.9, "under 1 min"},  {-5.0, "under 1 min"},
        {std::numeric_limits<double>::quiet_NaN(), "under 1 min"},
        {60.0, "1 min"},             {2939.0, "48 min"},     {3599.9, "59 min"},
        {3600.0, "1 h"},             {4325.0, "1 h 12 min"}, {7259.0, "2 h"},
        {7260.0, "2 h 1 min"},       {360000.0, "100 h"},
    };
    for (const auto& c : cases) EXPECT_EQ(FarmEnding::PlayTimeText(c.seconds), c.text) << c.seconds;
}

TEST(FarmEndingText, NumbersGroupedByThousands) {
    const struct {
        int64_t value;
        const char* text;
    } cases[] = {
        {0, "0"},          {7, "7"},          {999, "999"},           {1000, "1,000"},
        {45200, "45,200"}, {100000, "100,000"}, {1234567, "1,234,567"}, {-1500, "-1,500"},
        {std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const auto& c : cases) EXPECT_EQ(FarmEnding::GroupedNumber(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace orchard::test
