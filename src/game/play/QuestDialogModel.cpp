/*
 * Holds one quest dialogue with an NPC and turns it into styled text lines for the panel. apply
 * opens or replaces the dialogue from a server record, and close and dismiss empty it again. Each
 * of these changes raises changeCount so the panel knows to redraw. mode tells the buttons whether
 * there is an offer to accept or a quest to turn in. tooFar tells the caller when the NPC or own
 * character has gone or moved out of reach, and questDialogLines builds the title, tag, body,
 * objective and reward lines from the stored record.
 */
#include "game/play/QuestDialogModel.h"

#include <utility>

#include "game/world/World.h"

namespace talmire::game {
namespace {

constexpr double kFarthestSquared = 40000;  // 200 units

// QuestDialogLine keeps its style as a plain int32, so the enum is stored by its value.
QuestDialogLine line(QuestDialogStyle style, std::string text) {
    return {static_cast<std::int32_t>(style), std::move(text)};
}

}  // namespace

int QuestDialogModel::mode() const {
    if (!open) return 0;
    // A "progress" dialogue falls through to 0, because it has nothing to accept or turn in.
    if (dialogue.status == "offer") return 1;
    if (dialogue.status == "complete") return 2;
    return 0;
}

bool QuestDialogModel::apply(QuestDialogue record) {
    // The status is checked before any state changes, so a refused record leaves an open dialogue
    // and changeCount as they were.
    if (record.status != "offer" && record.status != "progress" && record.status != "complete") return false;
    open = true;
    dialogue = std::move(record);
    ++changeCount;
    return true;
}

bool QuestDialogModel::tooFar(const World& world) const {
    if (!open) return false;
    const Character* npc = world.findCharacter(dialogue.npc_id);
    const Character* own = world.myCharacter();
    // A dead character, or one at 0 hp or below, is treated like a missing one, so the dialog
    // closes either way.
    if (npc == nullptr || own == nullptr || own->is_dead || own->vital_hp <= 0) return true;
    const Vec2 a = world.characterAnchor(*npc);
    const Vec2 b = world.characterAnchor(*own);
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    // Squared distances avoid a square root. For example, dx 120 and dy 160 give 14400 + 25600 =
    // 40000, which is not more than the limit, so that is still in reach.
    return dx * dx + dy * dy > kFarthestSquared;
}

void QuestDialogModel::close() {
    // Cleared even while closed, so close also cancels a request that has no dialogue yet.
    pendingNpcId.clear();
    if (!open) return;
    open = false;
    dialogue = QuestDialogue{};
    ++changeCount;
}

void QuestDialogModel::dismiss() {
    if (!open) return;
    // close clears pendingNpcId, so it is saved first and restored afterwards. Only a request to a
    // different NPC survives; a request to the NPC whose dialogue is closing is dropped.
    std::string other = pendingNpcId != dialogue.npc_id ? pendingNpcId : std::string();
    close();
    pendingNpcId = std::move(other);
}

std::vector<QuestDialogLine> questDialogLines(const QuestDialogModel& model, std::size_t maxTextBytes) {
    std::vector<QuestDialogLine> lines;
    if (!model.open) return lines;
    const QuestDialogue& d = model.dialogue;
    // substr clamps the count to the text's length, so short texts and the npos default keep the
    // whole text.
    const auto shown = [maxTextBytes](std::string_view text) { return std::string(text.substr(0, maxTextBytes)); };
    lines.push_back(line(QuestDialogStyle::Title, shown(d.quest_title)));
    if (d.quest_type == "primary") lines.push_back(line(QuestDialogStyle::Primary, "Primary Quest"));
    lines.push_back(line(QuestDialogStyle::Body, shown(d.dialogue)));
    if (!d.objectives.empty()) {
        // An empty Body line separates the objectives from the dialogue above.
        lines.push_back(line(QuestDialogStyle::Body, ""));
        lines.push_back(line(QuestDialogStyle::Heading, "Objectives:"));
        for (const QuestObjective& objective : d.objectives) {
            const ObjectiveProgress* progress = findObjectiveProgress(d.progress, objective.id);
            // An objective with no progress entry is shown as not done.
            const bool done = progress != nullptr && progress->is_complete;
            lines.push_back(line(done ? QuestDialogStyle::Done : QuestDialogStyle::Body, objectiveLine(objective, progress)));
        }
    }
    std::vector<std::string> rewards;
    // Gold of 0 or below is left out of the rewards.
    if (d.reward_gold >= 1) rewards.push_back(std::to_string(d.reward_gold) + " Gold");
    for (const RewardItem& item : d.reward_items) {
        // A quantity of 1 or less shows the bare name; a quantity of 3 gives "3x " followed by the
        // name.
        rewards.push_back(item.qty < 2 ? item.name : std::to_string(item.qty) + "x " + item.name);
    }
    if (!rewards.empty()) {
        lines.push_back(line(QuestDialogStyle::Body, ""));
        lines.push_back(line(QuestDialogStyle::Heading, "Rewards:"));
        for (const std::string& reward : rewards) lines.push_back(line(QuestDialogStyle::Body, "\u2022 " + reward));
    }
    return lines;
}

}  // namespace talmire::game
