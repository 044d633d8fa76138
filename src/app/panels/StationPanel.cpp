/*
 * Builds and updates the window of a crafting or growing station from a station panel model.
 * refresh takes the model, or none, and whether a request is pending, and rebuilds when the
 * model's change count or the pending flag moved; selections and quantity changes edit the model
 * and rebuild at once. The recipe and seed list is flattened into text lines with a parallel
 * rowIds vector, so a clicked line maps back to the recipe or seed it belongs to. Start, Collect,
 * Pick up and Close only call their callbacks, the first two held back while a request is pending.
 */
#include "app/panels/StationPanel.h"

#include <utility>

#include "app/hud/MerchantActionButton.h"
#include "app/panels/DecimalText.h"
#include "game/play/StationPanelModel.h"
#include "game/crafting/StationTexts.h"
#include "game/records/TextRules.h"
#include "ui/Button.h"
#include "ui/CloseDot.h"
#include "ui/Label.h"
#include "ui/ScrollList.h"
#include "ui/TextField.h"
#include "ui/UiRoot.h"

namespace talmire::app {
namespace {

using ui::place;

// Red 230, green 110, blue 90, opaque.
constexpr std::uint32_t kWarningColour = 0xff5a6ee6;

}  // namespace

StationPanel::StationPanel() {
    anchor = 2;
    offset = {-8, 124, 400, 450};
    visible = false;
    titleLabel = place(add<ui::Label>("", 1), 1, 0, 8, 336, 24);
    hammerWarning = place(add<ui::Label>("You need a hammer equipped to smith.", 1), 1, 0, 34, 368, 22);
    hammerWarning->setColor(kWarningColour);
    list = place(add<ui::ScrollList>(26.0f), 1, 0, 60, 368, 182);
    emptyListLabel = place(add<ui::Label>("", 1), 1, 0, 120, 368, 28);
    // The three status lines lie over the list's area; for an own staged station they are shown
    // only while the list is inactive.
    statusLabel = place(add<ui::Label>("", 1), 1, 0, 70, 368, 26);
    stateLabel = place(add<ui::Label>("", 1), 1, 0, 100, 368, 26);
    timerLabel = place(add<ui::Label>("", 1), 1, 0, 130, 368, 26);
    detailLabel = place(add<ui::Label>("", 1), 1, 0, 250, 368, 24);
    oneButton = place(add<MerchantActionButton>("1"), 0, 82, 282, 44, 30);
    fiveButton = place(add<MerchantActionButton>("5"), 0, 132, 282, 44, 30);
    allButton = place(add<MerchantActionButton>("All"), 0, 182, 282, 60, 30);
    quantityField = place(add<ui::TextField>(), 0, 248, 282, 70, 30);
    // Three digits, so at most 999 can be typed.
    quantityField->maxLength = 3;
    // Start and Collect share one place; Start shows with an active list, Collect when the model
    // allows a collect.
    startButton = place(add<MerchantActionButton>("Start"), 6, 16, -14, 110, 34);
    collectButton = place(add<MerchantActionButton>("Collect"), 6, 16, -14, 110, 34);
    pickUpButton = place(add<NoRepeat<ui::Button>>("Pick up"), 7, 0, -14, 110, 34);
    closeButton = place(add<ui::Button>("Close"), 8, -16, -14, 110, 34);
    closeDot = addCloseDot();

    list->onSelect = [this](int index) { selectRow(index); };
    oneButton->setOnClick([this] { setQuantity(1); });
    fiveButton->setOnClick([this] { setQuantity(5); });
    allButton->setOnClick([this] {
        if (modelOpen()) setQuantity(model->maxQuantity());
    });
    quantityField->setOnSubmit([this](const std::string&) {
        // Focus is dropped after applying, so a later rebuild may write the model's quantity back
        // into the field.
        applyQuantityField();
        if (root != nullptr) root->setFocus(nullptr);
    });
    startButton->setOnClick([this] {
        if (!modelOpen()) return;
        // A typed but unsubmitted quantity is applied before the checks, so Start uses what the
        // field shows.
        applyQuantityField();
        // Checked again at click time; the pending flag stops a second start while a request is
        // pending.
        if (model->canStart() && !pending && onStart) onStart();
    });
    collectButton->setOnClick([this] {
        if (modelOpen() && model->canCollect() && !pending && onCollect) onCollect();
    });
    pickUpButton->setOnClick([this] {
        if (modelOpen() && model->canPickUp() && onPickUp) onPickUp();
    });
    closeButton->setOnClick([this] {
        if (onClose) onClose();
    });
}

StationPanel::~StationPanel() = default;

bool StationPanel::modelOpen() const { return model != nullptr && model->isOpen(); }

void StationPanel::refresh(game::StationPanelModel* m, bool isPending) {
    model = m;
    pending = isPending;
    // A null model hides the panel and leaves it as last built.
    visible = m != nullptr && m->isOpen();
    if (!visible) return;
    if (m->changeCount() != lastChangeCount || pending != lastPending) rebuild();
}

void StationPanel::selectRow(int index) {
    // index counts list lines; rowIds holds one id per line, so an ingredient, season or level
    // line selects its recipe or seed. Out of range indexes, including any while the list is
    // empty, are ignored.
    if (!modelOpen() || index < 0 || index >= static_cast<int>(rowIds.size())) return;
    model->select(rowIds[static_cast<std::size_t>(index)]);
    rebuild();
}

void StationPanel::setQuantity(std::int64_t quantity) {
    if (!modelOpen()) return;
    model->setQuantity(quantity);
    rebuild();
}

void StationPanel::applyQuantityField() {
    if (!modelOpen()) return;
    // Unreadable text changes nothing; either way the field ends showing whatever quantity the
    // model kept.
    const std::optional<std::int64_t> typed = readDecimal(quantityField->text);
    if (typed && *typed != model->quantity()) {
        model->setQuantity(*typed);
        rebuild();
    }
    quantityField->setText(std::to_string(model->quantity()));
}

// Needs a non-null model and an emptied rowIds, which rebuild provides. Each line pushed is
// matched by one rowIds entry: a recipe with two ingredients gives three lines and three copies of
// its id.
void StationPanel::buildLines(std::vector<std::string>& lines) {
    const game::StationPanelModel& m = *model;
    for (const game::RecipeRow& row : m.recipes()) {
        const std::string& id = row.recipe.recipe_id;
        std::string line = (id == m.selectedId() ? "> " : "") + row.recipe.name;
        line += row.locked ? " - " + row.requirementText : " (can make " + std::to_string(row.makeable) + ")";
        lines.push_back(std::move(line));
        rowIds.push_back(id);
        for (const game::IngredientRow& ingredient : row.ingredients) {
            lines.push_back("    " + ingredient.name + " " + std::to_string(ingredient.have) + "/" +
                            std::to_string(ingredient.quantityNeeded));
            rowIds.push_back(id);
        }
    }
    for (const game::SeedRow& seed : m.seeds()) {
        const std::string& id = seed.itemId;
        std::string line = (id == m.selectedId() ? "> " : "") + seed.item.name;
        // A seed gives two lines, plus one for its season and one for a required level when those
        // are set.
        if (seed.growthMinutes > 0) line += " (" + std::to_string(seed.growthMinutes) + "m)";
        if (!seed.plantable) line += " - Cannot plant";
        lines.push_back(std::move(line));
        lines.push_back("    -> " + seed.displayName + ", have " + std::to_string(seed.quantity));
        rowIds.push_back(id);
        rowIds.push_back(id);
        if (!seed.season.empty()) {
            // An unknown current season shows as "?".
            const std::string now = seed.currentSeason.empty() ? "?" : game::capitalizeFirst(seed.currentSeason);
            lines.push_back("    Season: " + game::capitalizeFirst(seed.season) + " (now " + now + ")");
            rowIds.push_back(id);
        }
        if (seed.requiredLevel > 0) {
            lines.push_back("    Horticulture " + game::skillValueText(seed.requiredLevel) + " (have " +
                            game::skillValueText(seed.horticulture) + ")");
            rowIds.push_back(id);
        }
    }
}

void StationPanel::rebuild() {
    if (model == nullptr) return;
    const game::StationPanelModel& m = *model;
    lastChangeCount = m.changeCount();
    lastPending = pending;
    titleLabel->setText(m.foreign() ? m.ownerTitle() : game::stationTitle(m.kind()));
    hammerWarning->visible = m.showHammerWarning();

    const bool active = m.listActive();
    // Cleared even when the list is inactive, so clicks on stale indexes select nothing.
    rowIds.clear();
    std::vector<std::string> lines;
    if (active) buildLines(lines);
    list->setItems(std::move(lines));
    list->visible = active;
    emptyListLabel->setText(m.emptyListMessage());
    // The empty message shows only over an active list and only when the model gives one.
    emptyListLabel->visible = active && !emptyListLabel->text.empty();

    const bool stages = game::hasGrowthStages(m.kind());
    // Own staged stations show their progress while the list is inactive; at stage 4 the state
    // line reads the ready text, worded for alchemy or for harvest.
    if (!m.foreign() && stages && !active) {
        statusLabel->visible = stateLabel->visible = timerLabel->visible = true;
        statusLabel->setText(m.title());
        const bool alchemy = m.kind() == game::StationKind::Alchemy;
        stateLabel->setText(m.stage() == 4 ? (alchemy ? "Ready to collect!" : "Ready to harvest!") : m.stateText());
        timerLabel->setText(m.hasTimer() ? game::aboutMinutesText(m.minutesLeft()) : "");
    } else if (m.foreign()) {
        statusLabel->visible = true;
        stateLabel->visible = timerLabel->visible = false;
        statusLabel->setText(m.statusLine());
    } else {
        statusLabel->visible = stateLabel->visible = timerLabel->visible = false;
    }

    std::string detail;
    if (active) {
        // A validation message wins over the selected recipe's or seed's name.
        detail = m.validationMessage();
        if (detail.empty()) {
            if (const game::RecipeRow* recipe = m.selectedRecipe()) {
                detail = recipe->recipe.name;
            } else if (const game::SeedRow* seed = m.selectedSeed()) {
                detail = seed->item.name;
            }
        }
    }
    detailLabel->setText(detail);
    detailLabel->visible = !detail.empty();

    // Quantity controls appear only for an own station without growth stages that has a recipe
    // selected.
    const bool quantities = !m.foreign() && !stages && m.selectedRecipe() != nullptr;
    for (ui::Widget* w : {static_cast<ui::Widget*>(oneButton), static_cast<ui::Widget*>(fiveButton),
                          static_cast<ui::Widget*>(allButton), static_cast<ui::Widget*>(quantityField)})
        w->visible = quantities;
    fiveButton->enabled = m.canMakeFive();
    allButton->enabled = m.canMakeAny();
    // The field is not overwritten while focused, so typing survives a rebuild.
    if (!quantityField->hasFocus()) quantityField->setText(std::to_string(m.quantity()));

    startButton->visible = active;
    startButton->setLabel(m.kind() == game::StationKind::Alchemy    ? "Start Brew"
                          : m.kind() == game::StationKind::FarmPlot ? "Plant"
                                                                    : "Start");
    // These enabled flags mirror the checks that the click handlers repeat.
    startButton->enabled = m.canStart() && !pending;
    collectButton->visible = m.canCollect();
    collectButton->setLabel(m.kind() == game::StationKind::Alchemy ? "Collect" : "Harvest");
    collectButton->enabled = !pending;
    pickUpButton->visible = m.canPickUp();
}

}  // namespace talmire::app
