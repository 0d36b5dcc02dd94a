#pragma once

#include <string>
#include <vector>

#include "game/core/singleton.h"
#include "platform/scene/ref.h"
#include "platform/time/routine.h"

namespace orchard {

class Text;

// The one notice label: each notice fades and grows in over 0.75 s, fades out
// from 1 s to 2 s and shrinks from 1.25 s to 1.75 s.
class UIHandler : public Singleton<UIHandler> {
public:
    void Fields(FieldVisitor& _v) override;

    void ShowText(const std::string& _text);
    // A text drawn uniformly from buildingTexts; nothing when the list is empty.
    void ShowBuildingText();
    void ShowUpgradeText();  // "Upgraded!"
    void ShowRoomText();     // "New Zone Unlocked!"

    Ref<Text> label;  // opacity = its colour's alpha, uniform scale = its Transform's scale
    std::vector<std::string> buildingTexts;

private:
    Routine FadingOut();
    Routine ScaleOut();
};

}  // namespace orchard
