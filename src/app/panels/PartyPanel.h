#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/NoRepeat.h"
#include "ui/Panel.h"

namespace talmire::game {
class World;
struct PartyPanelModel;
}  // namespace talmire::game
namespace talmire::ui {
class CloseDot;
class IconRowList;
class Label;
class TextBlock;
class TextField;
}  // namespace talmire::ui

namespace talmire::app {

class MerchantActionButton;

// The party window: the own party's members with the leader marked, the size out of 5, "Kick"
// and "Make leader" for the leader, a field to invite a player by name, "Leave" and "Disband".
// It keeps the model it was last refreshed with (the member list selects through it).
class PartyPanel : public ui::Panel {
public:
    PartyPanel();
    ~PartyPanel() override;

    // While shown; rebuilds when the model's or the World's party change count moved.
    void refresh(game::PartyPanelModel& model, const game::World& world);
    // "Invite" or Enter in the name field: hands over the field's text and empties it.
    void submitInvite();

    ui::Label* title = nullptr;
    ui::Label* sizeLabel = nullptr;
    ui::CloseDot* closeDot = nullptr;
    ui::TextBlock* infoBlock = nullptr;
    ui::IconRowList* memberList = nullptr;
    NoRepeat<MerchantActionButton>* kickButton = nullptr;
    NoRepeat<MerchantActionButton>* makeLeaderButton = nullptr;
    ui::TextField* nameField = nullptr;
    NoRepeat<MerchantActionButton>* inviteButton = nullptr;
    ui::Label* reasonLabel = nullptr;
    NoRepeat<MerchantActionButton>* leaveButton = nullptr;
    NoRepeat<MerchantActionButton>* disbandButton = nullptr;
    ui::TextBlock* statusBlock = nullptr;

    std::function<void(const std::string& name)> onInvite;
    std::function<void(const std::string& characterId)> onKick;
    std::function<void(const std::string& characterId)> onMakeLeader;
    std::function<void()> onLeave;
    std::function<void()> onDisband;

private:
    void rebuild(const game::World& world);
    // The selected member's id, when there is a model and a selection.
    std::optional<std::string> selection() const;

    std::string infoText;
    std::string statusText;
    game::PartyPanelModel* model = nullptr;
    struct BuiltFrom {
        std::int32_t model = 0;
        std::int32_t party = 0;
    };
    std::optional<BuiltFrom> builtFrom;
};

}  // namespace talmire::app
