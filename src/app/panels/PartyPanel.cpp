/*
 * Builds and refreshes the party window from a party panel model and the World. refresh rebuilds
 * only when the model's change count or the World's party version differs from the pair recorded
 * at the last build. The buttons only call the on callbacks, passing the selected member's id
 * where one is needed, and invite hands over the typed name.
 */
#include "app/panels/PartyPanel.h"

#include <utility>
#include <vector>

#include "app/hud/MerchantActionButton.h"
#include "game/play/PartyPanelModel.h"
#include "game/world/World.h"
#include "ui/CloseDot.h"
#include "ui/IconRowList.h"
#include "ui/Label.h"
#include "ui/TextBlock.h"
#include "ui/TextField.h"

namespace talmire::app {
namespace {

constexpr std::uint32_t kInfoColour = 0xffe2ecf0u;
constexpr std::uint32_t kStatusColour = 0xff5a6ee6u;
// The invite row sits under the member list when in a party, and moves up under the info block (36
// + 44 = 80) when alone.
constexpr float kInviteRowInParty = 206;
constexpr float kInviteRowAlone = 86;

template <class Handler>
NoRepeat<MerchantActionButton>* button(ui::Panel& panel, const char* label, float x, float y, float w, Handler handler) {
    auto* b = ui::place(panel.add<NoRepeat<MerchantActionButton>>(label), 0, x, y, w, 28);
    b->setOnClick(std::move(handler));
    return b;
}

}  // namespace

PartyPanel::PartyPanel() {
    anchor = 2;
    offset = {-8, 124, 420, 306};
    visible = false;
    title = ui::place(add<ui::Label>("Party", 0), 0, 16, 8, 308, 22);
    sizeLabel = ui::place(add<ui::Label>("", 1), 0, 328, 8, 48, 22);
    // The info block and the member list share y 36; rebuild shows one of them, by whether the
    // World has a party.
    infoBlock = ui::place(add<ui::TextBlock>(), 0, 10, 36, 388, 44);
    infoBlock->lineHeight = 20;
    memberList = ui::place(add<ui::IconRowList>(26.0f), 0, 16, 36, 388, 130);
    memberList->onSelect = [this](const std::string& id) {
        // Selecting only changes the model; nothing is rebuilt here, and the buttons follow at a
        // later rebuild.
        if (model != nullptr) model->select(id);
    };
    kickButton = button(*this, "Kick", 16, 172, 70, [this] {
        // Nothing is sent without a selected id.
        if (const auto id = selection(); id && onKick) onKick(*id);
    });
    makeLeaderButton = button(*this, "Make leader", 92, 172, 120, [this] {
        if (const auto id = selection(); id && onMakeLeader) onMakeLeader(*id);
    });
    nameField = ui::place(add<ui::TextField>(), 0, 16, kInviteRowInParty, 300, 28);
    nameField->setOnSubmit([this](const std::string&) { submitInvite(); });
    inviteButton = button(*this, "Invite", 322, kInviteRowInParty, 82, [this] { submitInvite(); });
    // Same row as the invite field in a party: the reason takes the place of the field and button
    // when inviting is blocked.
    reasonLabel = ui::place(add<ui::Label>("", 0), 0, 16, 206, 388, 28);
    leaveButton = button(*this, "Leave", 16, 240, 120, [this] {
        if (onLeave) onLeave();
    });
    disbandButton = button(*this, "Disband", 142, 240, 100, [this] {
        if (onDisband) onDisband();
    });
    statusBlock = ui::place(add<ui::TextBlock>(), 0, 10, 270, 388, 32);
    statusBlock->lineHeight = 20;
    statusBlock->visible = false;
    closeDot = addCloseDot();
}

PartyPanel::~PartyPanel() = default;

std::optional<std::string> PartyPanel::selection() const {
    if (model == nullptr || model->selectedId.empty()) return std::nullopt;
    return model->selectedId;
}

void PartyPanel::refresh(game::PartyPanelModel& partyModel, const game::World& world) {
    model = &partyModel;
    const BuiltFrom now{partyModel.changeCount, world.partyVersion};
    // The first refresh always rebuilds, since builtFrom starts empty.
    if (builtFrom && builtFrom->model == now.model && builtFrom->party == now.party) return;
    builtFrom = now;
    rebuild(world);
}

void PartyPanel::rebuild(const game::World& world) {
    sizeLabel->setText(model->sizeText(world));
    const bool inParty = world.party.has_value();

    infoBlock->visible = !inParty;
    infoText = inParty ? "" : "You are not in a party. Invite a player by name.";
    infoBlock->setParagraphs({{infoText, kInfoColour}});

    memberList->visible = inParty;
    std::vector<ui::IconRowList::Row> rows;
    for (const game::PartyMemberRow& member : model->memberRows(world)) {
        ui::IconRowList::Row row;
        row.id = member.characterId;
        row.text = member.name;
        if (member.isSelf) row.text += " (you)";
        if (member.isLeader) row.text += " - Leader";
        rows.push_back(std::move(row));
    }
    memberList->setRows(std::move(rows));
    // A selected id that is no longer a member, for example after a kick, stays in the model but
    // is not shown as selected.
    const bool selectedIsMember = world.findPartyMember(model->selectedId) != nullptr;
    memberList->setSelectedId(selectedIsMember ? model->selectedId : std::string());

    // Kick and Make leader need both a selection and the model's permission for that member.
    const bool manage = !model->selectedId.empty() && model->canManage(world, model->selectedId);
    kickButton->visible = makeLeaderButton->visible = manage;

    const bool canInvite = model->canInvite(world);
    nameField->visible = inviteButton->visible = canInvite;
    const float rowY = inParty ? kInviteRowInParty : kInviteRowAlone;
    nameField->offset.y = inviteButton->offset.y = rowY;
    reasonLabel->visible = !canInvite;
    reasonLabel->setText(canInvite ? std::string() : model->inviteBlockedText(world));

    const game::PartyLeaveState leave = model->leaveState(world);
    leaveButton->visible = leave.leaveShown;
    leaveButton->setLabel(leave.label);
    disbandButton->visible = leave.disbandShown;

    statusText = model->status;
    statusBlock->setParagraphs({{statusText, kStatusColour}});
    statusBlock->visible = !statusText.empty();
}

void PartyPanel::submitInvite() {
    // Copied before the field is emptied, so the callback gets the typed name; an empty field
    // sends nothing and is left as it is.
    const std::string name = nameField->text;
    if (name.empty()) return;
    nameField->setText("");
    if (onInvite) onInvite(name);
}

}  // namespace talmire::app
