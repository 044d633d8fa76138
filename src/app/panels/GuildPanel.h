#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/NoRepeat.h"
#include "ui/Panel.h"

namespace talmire::game {
struct GuildInfo;
struct GuildInvite;
struct GuildPanelModel;
}  // namespace talmire::game

namespace talmire::ui {
class Button;
class IconRowList;
class Label;
class TextBlock;
class TextField;
}  // namespace talmire::ui

namespace talmire::app {

class ChatTabButton;
class MerchantActionButton;

// The own guild's info, roster and settings in three tabs, or, without a guild, a pending invite
// and the creation form. It keeps no guild state of its own: every rebuild reads the panel model,
// the World's guild record and invite and the own character id, and every action leaves through
// one of the callback members.
class GuildPanel : public ui::Panel {
public:
    GuildPanel();
    ~GuildPanel() override;

    // Keeps the three references for the buttons and rebuilds when the model's change count, the
    // guild change count or the own id moved. `nowMs` is wall-clock time, for the last-online texts.
    void refresh(game::GuildPanelModel& model, const std::optional<game::GuildInfo>& guild,
                 const std::optional<game::GuildInvite>& invite, const std::string& ownCharacterId,
                 int guildChangeCount, std::int64_t nowMs);
    // Enter in the name or tag field, or "Create Guild": checks the form and calls onCreateGuild.
    void submitCreate();
    // Enter in the invite field, or "Invite".
    void submitInvite();
    // Enter in the message-of-the-day field, or "Save".
    void submitMotd();

    ui::Label* title = nullptr;
    ui::CloseDot* closeDot = nullptr;
    std::array<NoRepeat<ChatTabButton>*, 3> tabs{};
    ui::TextBlock* statusBlock = nullptr;
    std::string statusText;
    // Children hidden and shown together.
    std::vector<ui::Widget*> noGuildGroup;
    std::vector<ui::Widget*> infoGroup;
    std::vector<ui::Widget*> rosterGroup;
    std::vector<ui::Widget*> settingsGroup;
    ui::TextBlock* inviteBlock = nullptr;
    std::string inviteText;
    NoRepeat<MerchantActionButton>* acceptButton = nullptr;
    NoRepeat<MerchantActionButton>* declineButton = nullptr;
    ui::TextField* nameField = nullptr;
    ui::TextField* tagField = nullptr;
    NoRepeat<MerchantActionButton>* createButton = nullptr;
    ui::Label* guildLine = nullptr;
    ui::Label* rankLine = nullptr;
    ui::TextBlock* motdBlock = nullptr;
    // The message of the day as far as the block shows it.
    std::string motdText;
    ui::IconRowList* rosterList = nullptr;
    ui::Label* rosterStatus = nullptr;
    NoRepeat<ui::Button>* retryButton = nullptr;
    NoRepeat<ui::Button>* kickButton = nullptr;
    NoRepeat<ui::Button>* promoteButton = nullptr;
    NoRepeat<ui::Button>* demoteButton = nullptr;
    NoRepeat<ui::Button>* transferButton = nullptr;
    ui::Label* inviteLabel = nullptr;
    ui::TextField* inviteField = nullptr;
    NoRepeat<ui::Button>* inviteButton = nullptr;
    ui::Label* motdLabel = nullptr;
    ui::TextField* motdField = nullptr;
    NoRepeat<ui::Button>* saveButton = nullptr;
    NoRepeat<ui::Button>* leaveButton = nullptr;
    NoRepeat<ui::Button>* disbandButton = nullptr;

    std::function<void(const std::string& inviteId)> onAcceptInvite;
    std::function<void(const std::string& inviteId)> onDeclineInvite;
    std::function<void(const std::string& name)> onInvite;
    std::function<void(const std::string& text)> onSetMotd;
    std::function<void(const std::string& characterId)> onKick;
    std::function<void(const std::string& characterId)> onPromote;
    std::function<void(const std::string& characterId)> onDemote;
    // Name trimmed, tag trimmed and upper-cased.
    std::function<void(const std::string& name, const std::string& tag)> onCreateGuild;
    std::function<void(const std::string& characterId, const std::string& name)> onTransferLeader;
    // Called before a tab switch.
    std::function<void()> onTabClicked;
    std::function<void()> onLeave;
    std::function<void()> onDisband;

private:
    // One page of widgets each, added in drawing order, with their callbacks.
    void buildNoGuildPage();
    void buildInfoPage();
    void buildRosterPage();
    void buildSettingsPage();
    struct RebuildKey {
        std::int32_t modelChanges = 0;
        int guildChanges = 0;
        std::string ownCharacterId;
    };

    void rebuild();
    void buildNoGuild();
    void buildInfo();
    void buildRoster();
    void buildSettings();
    void clickTab(int index);
    // Calls the callback with the selected member's id when a member is selected.
    void actOnSelected(const std::function<void(const std::string&)>& callback);

    game::GuildPanelModel* model = nullptr;
    const std::optional<game::GuildInfo>* guild = nullptr;
    const std::optional<game::GuildInvite>* invite = nullptr;
    // The guild's message of the day last copied into the field.
    std::optional<std::string> shownMotd;
    std::optional<RebuildKey> key;
    std::int64_t wallNowMs = 0;
};

}  // namespace talmire::app
