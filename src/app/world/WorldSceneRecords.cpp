// The journal and factions windows, fed while shown, and faction standing changes as chat lines.
#include "app/world/WorldScene.h"

#include "app/panels/FactionsPanel.h"
#include "app/panels/JournalPanel.h"
#include "app/session/GameSession.h"
#include "game/social/ChatLog.h"
#include "game/social/Faction.h"

namespace talmire::app {

void WorldScene::refreshJournal() {
    if (!journalPanel->visible) return;
    const game::World& world = session->world;
    journalPanel->refresh(world.quests, world.questsVersion, world.collection, world.collectionVersion);
}

// The standing is unavailable once the session stopped asking and no answer came since.
void WorldScene::refreshFactions() {
    if (!factionsPanel->visible) return;
    const game::World& world = session->world;
    const bool unavailable =
        session->factionRequestsStopped() && world.factionStandingCount == session->factionStandingCountAsked();
    factionsPanel->refresh(world.factions ? &*world.factions : nullptr, world.factionsVersion, unavailable);
}

void WorldScene::showStandingChanges() {
    game::World& world = session->world;
    std::vector<game::StandingChange> changes = std::move(world.factionChanges);
    world.factionChanges.clear();
    for (const game::StandingChange& change : changes) chatLog->addSystemLine(game::standingChangeText(change));
}

}  // namespace talmire::app
