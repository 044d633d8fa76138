// The quest dialog in the world scene: the dialogue the server answers a quest giver's click
// with, the accept and turn-in requests, and closing when the player leaves.
#include "app/world/WorldScene.h"

#include "app/panels/QuestDialogPanel.h"
#include "app/session/GameSession.h"
#include "game/play/QuestDialogModel.h"
#include "game/social/QuestDialogue.h"

namespace talmire::app {

void WorldScene::wireQuestDialog() {
    questDialogPanel->onAccept = [this] {
        if (blockedByFear()) return;
        const game::QuestDialogue& shown = questDialog->dialogue;
        const int mode = questDialog->mode();
        if (mode == 1) {
            session->requestAcceptQuest(shown.quest_id, shown.npc_id);
        } else if (mode == 2) {
            session->requestTurnInQuest(shown.quest_id, shown.npc_id);
        }
        closePanel(questDialogPanel);
    };
    questDialogPanel->onClose = [this] { closePanel(questDialogPanel); };
}

// Only the dialogue of the NPC the player last asked is shown, and only while the player is
// alive and near it.
void WorldScene::onQuestDialogue(core::json& payload) {
    auto record = game::takeQuestDialogue(payload);
    if (!record || questDialog->pendingNpcId.empty() || questDialog->pendingNpcId != record->npc_id) return;
    const game::Character* own = session->world.myCharacter();
    if (own == nullptr || !own->isAlive()) return;
    const bool wasOpen = questDialog->open;
    if (!questDialog->apply(std::move(*record))) return;
    if (questDialog->tooFar(session->world)) {
        questDialog->close();
        return;
    }
    if (!wasOpen) playUiSound("ui_popup_open");
    questDialogPanel->visible = true;
    showPanel(questDialogPanel);
}

void WorldScene::closeQuestDialog() { questDialog->close(); }

}  // namespace talmire::app
