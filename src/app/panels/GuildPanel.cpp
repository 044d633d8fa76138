/*
 * Shows the player's guild in three tabs (info, roster, settings) or, without a guild, a pending
 * invite and a creation form. The constructor builds every widget once and hides all of them.
 * `refresh` stores pointers to the caller's model, guild and invite, then rebuilds only when its
 * key moved. `rebuild` hides every page group, shows the one that fits and fills it from those
 * pointers. Button callbacks read the same pointers when they fire, so none of them can act before
 * the first `refresh` has set the pointers.
 */
#include "app/panels/GuildPanel.h"

#include <algorithm>
#include <utility>

#include "app/hud/ChatTabButton.h"
#include "app/hud/MerchantActionButton.h"
#include "game/play/GuildPanelModel.h"
#include "game/social/Guild.h"
#include "ui/Button.h"
#include "ui/CloseDot.h"
#include "ui/IconRowList.h"
#include "ui/TextFit.h"
#include "ui/Label.h"
#include "ui/TextBlock.h"
#include "ui/TextField.h"

namespace talmire::app {

namespace {

constexpr std::uint32_t kGuildTextColor = 0xffe2ecf0u;
constexpr std::uint32_t kStatusColor = 0xff5a6ee6u;

using ui::place;

// Every text block on this panel uses a 20-pixel line height.
ui::TextBlock* textBlock(ui::Widget& parent, float x, float y, float w, float h) {
    auto* block = place(parent.add<ui::TextBlock>(), 0, x, y, w, h);
    block->lineHeight = 20;
    return block;
}

// Input longer than `maxLength` is left to the field to limit; the panel passes 32 for the guild
// name, 5 for the tag, 256 for an invite and 500 for the message of the day.
ui::TextField* textField(ui::Widget& parent, std::size_t maxLength, float x, float y, float w, float h) {
    auto* field = place(parent.add<ui::TextField>(), 0, x, y, w, h);
    field->maxLength = maxLength;
    return field;
}

void setShown(const std::vector<ui::Widget*>& group, bool shown) {
    for (ui::Widget* w : group) w->visible = shown;
}

}  // namespace

// All four pages share the area below the tabs; only `rebuild` decides which page is visible.
GuildPanel::GuildPanel() {
    anchor = 2;
    offset = {-8, 124, 420, 306};
    visible = false;
    title = place(add<ui::Label>("Guild", 0), 0, 16, 8, 356, 22);
    const char* tabLabels[] = {"Info", "Roster", "Settings"};
    const float tabX[] = {16, 76, 148};
    const float tabW[] = {56, 68, 80};
    for (int i = 0; i < 3; ++i) {
        tabs[i] = place(add<NoRepeat<ChatTabButton>>(tabLabels[i]), 0, tabX[i], 34, tabW[i], 28);
        // `i` is captured by value, so each tab reports its own index.
        tabs[i]->setOnClick([this, i] { clickTab(i); });
    }
    buildNoGuildPage();
    buildInfoPage();
    buildRosterPage();
    buildSettingsPage();
    statusBlock = textBlock(*this, 10, 254, 388, 44);
    closeDot = addCloseDot();
    // The panel starts with every page, tab and the status block hidden, until the first `refresh`
    // picks what to show.
    for (const auto* group : {&noGuildGroup, &infoGroup, &rosterGroup, &settingsGroup}) setShown(*group, false);
    for (auto* tab : tabs) tab->visible = false;
    statusBlock->visible = false;
}

// The callbacks below are read when a button fires, so the scene may set them at any time.

// Without a guild: the pending invite, and the form that creates one.
void GuildPanel::buildNoGuildPage() {
    inviteBlock = textBlock(*this, 10, 34, 388, 44);
    acceptButton = place(add<NoRepeat<MerchantActionButton>>("Accept"), 0, 16, 80, 100, 28);
    declineButton = place(add<NoRepeat<MerchantActionButton>>("Decline"), 0, 124, 80, 100, 28);
    auto* nameCaption = place(add<ui::Label>("Name", 0), 0, 16, 116, 48, 28);
    nameField = textField(*this, 32, 64, 116, 340, 28);
    auto* tagCaption = place(add<ui::Label>("Tag", 0), 0, 16, 150, 48, 28);
    tagField = textField(*this, 5, 64, 150, 110, 28);
    createButton = place(add<NoRepeat<MerchantActionButton>>("Create Guild"), 0, 16, 186, 140, 28);
    noGuildGroup = {inviteBlock, acceptButton, declineButton, nameCaption, nameField, tagCaption, tagField, createButton};
    acceptButton->setOnClick([this] {
        // The null check covers clicks that arrive before any `refresh`; `has_value` covers an
        // invite that went away after the page was built.
        if (onAcceptInvite && invite != nullptr && invite->has_value()) onAcceptInvite((*invite)->invite_id);
    });
    declineButton->setOnClick([this] {
        if (onDeclineInvite && invite != nullptr && invite->has_value()) onDeclineInvite((*invite)->invite_id);
    });
    // Enter in either field and the button all take the same path, so validation happens in one
    // place.
    nameField->setOnSubmit([this](const std::string&) { submitCreate(); });
    tagField->setOnSubmit([this](const std::string&) { submitCreate(); });
    createButton->setOnClick([this] { submitCreate(); });
}

void GuildPanel::buildInfoPage() {
    guildLine = place(add<ui::Label>("", 0), 0, 16, 68, 388, 22);
    rankLine = place(add<ui::Label>("", 0), 0, 16, 92, 388, 22);
    auto* motdCaption = place(add<ui::Label>("Message of the Day", 0), 0, 16, 122, 388, 22);
    motdBlock = textBlock(*this, 10, 146, 388, 104);
    infoGroup = {guildLine, rankLine, motdCaption, motdBlock};
}

void GuildPanel::buildRosterPage() {
    // The roster list and the status label sit on the same area; `buildRoster` shows exactly one
    // of them.
    rosterList = place(add<ui::IconRowList>(28.0f), 0, 16, 66, 388, 140);
    rosterStatus = place(add<ui::Label>("Loading...", 0), 0, 16, 68, 388, 22);
    retryButton = place(add<NoRepeat<ui::Button>>("Retry"), 0, 16, 94, 80, 28);
    kickButton = place(add<NoRepeat<ui::Button>>("Kick"), 0, 16, 212, 60, 28);
    promoteButton = place(add<NoRepeat<ui::Button>>("Promote"), 0, 82, 212, 84, 28);
    demoteButton = place(add<NoRepeat<ui::Button>>("Demote"), 0, 172, 212, 84, 28);
    transferButton = place(add<NoRepeat<ui::Button>>("Transfer"), 0, 262, 212, 88, 28);
    rosterGroup = {rosterList, rosterStatus, retryButton, kickButton, promoteButton, demoteButton, transferButton};
    rosterList->onSelect = [this](const std::string& id) {
        if (model != nullptr) model->select(id);
    };
    retryButton->setOnClick([this] {
        if (model != nullptr) model->retry();
    });
    kickButton->setOnClick([this] { actOnSelected(onKick); });
    promoteButton->setOnClick([this] { actOnSelected(onPromote); });
    demoteButton->setOnClick([this] { actOnSelected(onDemote); });
    transferButton->setOnClick([this] {
        const game::GuildMember* member = model != nullptr ? model->selectedMember() : nullptr;
        if (member != nullptr && onTransferLeader) onTransferLeader(member->character_id, member->name);
    });
}

void GuildPanel::buildSettingsPage() {
    inviteLabel = place(add<ui::Label>("Invite Player", 0), 0, 16, 66, 388, 22);
    inviteField = textField(*this, 256, 16, 88, 300, 28);
    inviteButton = place(add<NoRepeat<ui::Button>>("Invite"), 0, 322, 88, 82, 28);
    motdLabel = place(add<ui::Label>("Message of the Day", 0), 0, 16, 122, 388, 22);
    motdField = textField(*this, 500, 16, 144, 300, 28);
    saveButton = place(add<NoRepeat<ui::Button>>("Save"), 0, 322, 144, 82, 28);
    // Leave and Disband share one position; `buildSettings` shows each according to the own rank's
    // permissions.
    leaveButton = place(add<NoRepeat<ui::Button>>("Leave Guild"), 0, 16, 186, 130, 28);
    disbandButton = place(add<NoRepeat<ui::Button>>("Disband Guild"), 0, 16, 186, 130, 28);
    settingsGroup = {inviteLabel, inviteField, inviteButton, motdLabel, motdField, saveButton, leaveButton, disbandButton};
    inviteField->setOnSubmit([this](const std::string&) { submitInvite(); });
    inviteButton->setOnClick([this] { submitInvite(); });
    motdField->setOnSubmit([this](const std::string&) { submitMotd(); });
    saveButton->setOnClick([this] { submitMotd(); });
    leaveButton->setOnClick([this] {
        if (onLeave) onLeave();
    });
    disbandButton->setOnClick([this] {
        if (onDisband) onDisband();
    });
}

GuildPanel::~GuildPanel() = default;

void GuildPanel::refresh(game::GuildPanelModel& newModel, const std::optional<game::GuildInfo>& newGuild,
                         const std::optional<game::GuildInvite>& newInvite, const std::string& ownCharacterId,
                         int guildChangeCount, std::int64_t nowMs) {
    // The pointers are updated on every call, even when nothing is rebuilt, so buttons always read
    // the latest objects; the referenced objects must stay alive until the next `refresh`.
    model = &newModel;
    guild = &newGuild;
    invite = &newInvite;
    // Skips the rebuild when the model's change count, the guild change count and the own id all
    // match the last rebuild.
    if (key && key->modelChanges == newModel.changeCount && key->guildChanges == guildChangeCount &&
        key->ownCharacterId == ownCharacterId)
        return;
    key = RebuildKey{newModel.changeCount, guildChangeCount, ownCharacterId};
    // The time is stored only on a rebuild, so last-online texts stay as they were at the last
    // rebuild.
    wallNowMs = nowMs;
    rebuild();
}

void GuildPanel::rebuild() {
    // Hiding everything first means only the page chosen below ends up visible.
    for (const auto* group : {&noGuildGroup, &infoGroup, &rosterGroup, &settingsGroup}) setShown(*group, false);
    const bool inGuild = guild->has_value();
    title->setText(inGuild ? (*guild)->name : std::string("Guild"));
    for (int i = 0; i < 3; ++i) {
        tabs[i]->visible = inGuild;
        tabs[i]->selected = model->tab == i;
    }
    if (inGuild) {
        // Clearing the creation form while in a guild means old input does not reappear if the
        // player later leaves.
        nameField->setText("");
        tagField->setText("");
        switch (model->tab) {
            case 0: buildInfo(); break;
            case 1: buildRoster(); break;
            case 2: buildSettings(); break;
            // A tab value outside 0 to 2 shows no page, only the tabs.
            default: break;
        }
    } else {
        buildNoGuild();
    }
    statusText = model->message;
    statusBlock->setParagraphs({{statusText, kStatusColor}});
    // The status block is shown only when the model holds a non-empty message.
    statusBlock->visible = !statusText.empty();
}

void GuildPanel::buildNoGuild() {
    setShown(noGuildGroup, true);
    // Forgetting the copied message makes `buildSettings` fill the field again after the player
    // joins a guild.
    shownMotd.reset();
    const bool pending = invite->has_value();
    inviteBlock->visible = pending;
    acceptButton->visible = pending;
    declineButton->visible = pending;
    inviteText.clear();
    if (pending) {
        const game::GuildInvite& i = **invite;
        // Example: inviter "Ann", tag "ABC", name "Oak" gives "Ann invited you to join <ABC> Oak".
        inviteText = i.inviter_name + " invited you to join <" + i.guild_tag + "> " + i.guild_name;
    }
    inviteBlock->setParagraphs({{inviteText, kGuildTextColor}});
    // All three buttons stay disabled while the model waits for a reply, so a second request
    // cannot go out.
    const bool enabled = !model->replyPending();
    acceptButton->enabled = enabled;
    declineButton->enabled = enabled;
    createButton->enabled = enabled;
}

void GuildPanel::buildInfo() {
    setShown(infoGroup, true);
    const game::GuildInfo& g = **guild;
    guildLine->setText("<" + g.tag + "> " + g.name);
    rankLine->setText("Your rank: " + game::guildRankName(g.rank_id));
    // The panel keeps only what its block can lay out: no copy of a long text on the way.
    motdText = g.motd.empty() ? std::string("No message of the day.")
                              : std::string(ui::boundedPrefix(g.motd, ui::kMaxParagraphBytes));
    motdBlock->setParagraphs({{motdText, kGuildTextColor}});
    // Each rebuild scrolls the message of the day back to its top.
    motdBlock->setScroll(0);
}

void GuildPanel::buildRoster() {
    const game::RosterState state = model->rosterState;
    const bool loaded = state == game::RosterState::Loaded;
    rosterList->visible = loaded;
    rosterStatus->visible = !loaded;
    rosterStatus->setText(state == game::RosterState::Failed ? "The roster didn't load." : "Loading...");
    retryButton->visible = state == game::RosterState::Failed;

    const std::string& own = key->ownCharacterId;
    // Rows are built even while the list is hidden, so the list already holds the members when
    // loading finishes.
    std::vector<ui::IconRowList::Row> rows;
    rows.reserve(model->members.size());
    for (const game::GuildMember& m : model->members) {
        ui::IconRowList::Row row;
        row.id = m.character_id;
        row.dimmed = !m.is_online;
        row.text = m.name;
        if (m.character_id == own) row.text += " (you)";
        row.text += " - ";
        // Example: "Ann (you) - Officer - Online". The model's rank name is used when it is
        // non-empty; otherwise the name is derived from the rank id.
        row.text += m.rank_name.empty() ? game::guildRankName(m.rank_id) : m.rank_name;
        row.text += " - ";
        row.text += m.is_online ? std::string("Online") : game::lastOnlineText(m.last_online, wallNowMs);
        rows.push_back(std::move(row));
    }
    rosterList->setRows(std::move(rows));
    // No selection is shown until the roster has loaded; an empty id clears the list's selection.
    const game::GuildMember* selected = loaded ? model->selectedMember() : nullptr;
    rosterList->setSelectedId(selected != nullptr ? selected->character_id : std::string());

    game::GuildMemberPermissions flags;
    if (selected != nullptr)
        flags = game::guildMemberPermissions((*guild)->rank_id, selected->rank_id, selected->character_id == own);
    kickButton->visible = flags.kick;
    promoteButton->visible = flags.promote;
    demoteButton->visible = flags.demote;
    transferButton->visible = flags.transfer;
}

void GuildPanel::buildSettings() {
    const game::GuildInfo& g = **guild;
    const game::GuildOwnPermissions flags = game::guildOwnPermissions(g.rank_id);
    // This page is not shown with `setShown`; each widget's visibility comes straight from the own
    // rank's permissions.
    for (ui::Widget* w : {static_cast<ui::Widget*>(inviteLabel), static_cast<ui::Widget*>(inviteField),
                          static_cast<ui::Widget*>(inviteButton)})
        w->visible = flags.invite;
    for (ui::Widget* w : {static_cast<ui::Widget*>(motdLabel), static_cast<ui::Widget*>(motdField),
                          static_cast<ui::Widget*>(saveButton)})
        w->visible = flags.editMotd;
    leaveButton->visible = flags.leave;
    disbandButton->visible = flags.disband;
    // A field the player is editing is left alone; the guild's text is copied only when it changed.
    if (!motdField->hasFocus() && (!shownMotd || *shownMotd != g.motd)) {
        motdField->setText(g.motd);
        shownMotd = g.motd;
    }
}

void GuildPanel::clickTab(int index) {
    if (onTabClicked) onTabClicked();
    // No rebuild happens here; the page changes only through a later `refresh`.
    if (model != nullptr) model->setTab(index);
}

void GuildPanel::actOnSelected(const std::function<void(const std::string&)>& callback) {
    const game::GuildMember* member = model != nullptr ? model->selectedMember() : nullptr;
    if (member != nullptr && callback) callback(member->character_id);
}

void GuildPanel::submitCreate() {
    // The request is ignored while a reply is pending; any old message is cleared before
    // validation can set a new one.
    if (model == nullptr || model->replyPending()) return;
    model->setMessage("");
    game::GuildCreateInput input = game::validateGuildCreate(nameField->text, tagField->text);
    if (!input.error.empty()) {
        model->setMessage(std::move(input.error));
        return;
    }
    if (onCreateGuild) onCreateGuild(input.name, input.tag);
}

void GuildPanel::submitInvite() {
    // The name is copied before the field is cleared, so clearing it does not change the value
    // passed on.
    const std::string name = inviteField->text;
    if (name.empty()) return;
    inviteField->setText("");
    if (model != nullptr) model->setMessage("");
    if (onInvite) onInvite(name);
}

void GuildPanel::submitMotd() {
    if (model != nullptr) model->setMessage("");
    // The field's text is sent as it is, even if it is empty or unchanged.
    if (onSetMotd) onSetMotd(motdField->text);
}

}  // namespace talmire::app
