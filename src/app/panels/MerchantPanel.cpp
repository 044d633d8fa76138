/*
 * Builds and updates the merchant window, a view over a merchant model with a Buy and a Sell mode,
 * four filter tabs for selling, a slot grid of rows, a selected-item line with quantity controls
 * and one trade button. Every click goes through change, which edits the open model and redraws at
 * once. refresh stores the model, the merchant's name and the zone art, and redraws only when the
 * model's change count or the name moved, while the grid and its scroll bar are refreshed on every
 * call. The trade itself is left to onTrade.
 */
#include "app/panels/MerchantPanel.h"

#include <utility>
#include <vector>

#include "app/hud/ChatTabButton.h"
#include "app/hud/MerchantActionButton.h"
#include "app/panels/ItemSlots.h"
#include "game/items/MerchantModel.h"
#include "ui/Button.h"
#include "ui/CloseDot.h"
#include "ui/Label.h"
#include "ui/ScrollBar.h"
#include "ui/ScrollState.h"
#include "ui/SlotGrid.h"

namespace talmire::app {

namespace {

// Passed to the scroll bar as the number of grid rows shown at once, next to the grid's row count
// and its scroll row.
constexpr int kVisibleRows = 4;

using ui::place;

}  // namespace

MerchantPanel::MerchantPanel() {
    anchor = 2;
    offset = {-8, 124, 400, 450};
    visible = false;
    title = place(add<ui::Label>("", 1), 1, 0, 8, 336, 24);
    buyTab = place(add<ChatTabButton>("Buy"), 0, 16, 38, 80, 28);
    sellTab = place(add<ChatTabButton>("Sell"), 0, 100, 38, 80, 28);
    goldLabel = place(add<ui::Label>("", 0), 0, 196, 38, 188, 28);
    // Four tabs 89 wide and 93 apart: tab i starts at 16 + 93 i, so the last one spans 295 to 384.
    for (int i = 0; i < 4; ++i) {
        filterTabs[i] = place(add<ChatTabButton>(std::string(game::merchantFilterLabel(i))), 0,
                              16 + 93.0f * static_cast<float>(i), 72, 89, 28);
    }
    grid = place(add<ui::SlotGrid>(7, 44.0f, 4.0f), 1, 0, 108, 332, 188);
    scrollBar = place(add<ui::ScrollBar>(), 0, 372, 108, 8, 188);
    emptyLabel = place(add<ui::Label>("", 1), 1, 0, 180, 368, 28);
    nameLine = place(add<ui::Label>("", 1), 1, 0, 302, 368, 24);
    priceLine = place(add<ui::Label>("", 1), 1, 0, 326, 368, 24);
    minusButton = place(add<ui::Button>("-"), 0, 97, 356, 34, 30);
    quantityLabel = place(add<ui::Label>("", 1), 0, 137, 356, 60, 30);
    plusButton = place(add<ui::Button>("+"), 0, 203, 356, 34, 30);
    maxButton = place(add<ui::Button>("Max"), 0, 243, 356, 60, 30);
    tradeButton = place(add<MerchantActionButton>("Buy"), 6, 16, -14, 120, 34);
    closeButton = place(add<ui::Button>("Close"), 8, -16, -14, 120, 34);
    closeDot = addCloseDot();

    // Each handler runs through change, so a click before the first refresh or on a closed model
    // does nothing, and an accepted click redraws without waiting for the next refresh.
    buyTab->setOnClick([this] { change([](game::MerchantModel& m) { m.setMode(game::MerchantTab::Buy); }); });
    sellTab->setOnClick([this] { change([](game::MerchantModel& m) { m.setMode(game::MerchantTab::Sell); }); });
    for (int i = 0; i < 4; ++i) {
        filterTabs[i]->setOnClick([this, i] { change([i](game::MerchantModel& m) { m.setFilter(i); }); });
    }
    grid->onSelect = [this](const std::string& id) {
        // The id is captured by reference, which holds because change runs the lambda before
        // returning.
        change([&id](game::MerchantModel& m) { m.selectRow(id); });
    };
    minusButton->setOnClick([this] { change([](game::MerchantModel& m) { m.stepQuantity(-1); }); });
    plusButton->setOnClick([this] { change([](game::MerchantModel& m) { m.stepQuantity(1); }); });
    maxButton->setOnClick([this] { change([](game::MerchantModel& m) { m.quantityAll(); }); });
    // Scrolling only moves the grid and the bar; the model is not changed and nothing is rebuilt.
    scrollBar->onScroll = [this](int offset) {
        grid->setScrollRow(offset);
        updateScrollBar();
    };
    tradeButton->setOnClick([this] { trade(); });
    closeButton->setOnClick([this] {
        if (onClose) onClose();
    });
}

MerchantPanel::~MerchantPanel() = default;

template <class F>
void MerchantPanel::change(F&& f) {
    if (model == nullptr || !model->isOpen()) return;
    // rebuild also records the new change count, so the next refresh finds nothing new and does
    // not rebuild again.
    f(*model);
    rebuild();
}

void MerchantPanel::refresh(game::MerchantModel& m, const std::string& merchantName, ZoneArt& zoneArt) {
    // Model and art are stored even when closed, so later clicks and updateGrid use the latest
    // ones; a closed model only hides the panel.
    model = &m;
    art = &zoneArt;
    visible = m.isOpen();
    if (!m.isOpen()) return;
    if (m.changeCount() != shownChange || merchantName != shownName) {
        shownName = merchantName;
        rebuild();
    }
    updateGrid();
    updateScrollBar();
}

void MerchantPanel::updateScrollBar() {
    ui::ScrollState state{grid->rowCount(), kVisibleRows, grid->scrollRow};
    scrollBar->setState(state);
}

void MerchantPanel::updateGrid() {
    if (model == nullptr || art == nullptr) return;
    std::vector<ui::SlotGrid::Slot> slots;
    slots.reserve(model->rows().size());
    for (const game::MerchantRow& row : model->rows()) {
        ui::SlotGrid::Slot slot = makeItemSlot(row.item.id, row.item.item, *art);
        // A single item shows no count; a stack of 12 shows "12".
        if (row.item.quantity > 1) slot.countText = std::to_string(row.item.quantity);
        slots.push_back(std::move(slot));
    }
    grid->setSlots(std::move(slots));
    grid->setSelectedId(model->selectedRowId());
}

void MerchantPanel::rebuild() {
    if (model == nullptr) return;
    const game::MerchantModel& m = *model;
    const bool buying = m.mode() == game::MerchantTab::Buy;
    shownChange = m.changeCount();
    title->setText(shownName.empty() ? "Merchant" : shownName);
    buyTab->selected = buying;
    sellTab->selected = !buying;
    goldLabel->setText("Gold: " + std::to_string(m.goldHeld()));
    for (int i = 0; i < 4; ++i) {
        filterTabs[i]->visible = !buying;
        // Filters apply to selling only: hidden while buying, with the model's filter index
        // marking the chosen tab.
        filterTabs[i]->selected = m.filter() == i;
    }
    updateGrid();
    emptyLabel->setText(buying ? "No stock" : "Nothing to sell");
    emptyLabel->visible = m.rows().empty();

    bool quantityShown = false;
    if (const game::MerchantRow* row = m.selectedRow()) {
        nameLine->setText(row->item.item.name);
        // For example, buying an item priced 12 with 30 in stock and a model total of 36 reads
        // "Cost: 12 | Stock: 30 | Total: 36 Gold".
        const std::string count = (buying ? " | Stock: " : " | Held: ") + std::to_string(row->item.quantity);
        if (row->unavailable || !row->price) {
            priceLine->setText((buying ? "Not for sale" : "Cannot be sold") + count);
        } else {
            priceLine->setText((buying ? "Cost: " : "Price: ") + std::to_string(*row->price) + count +
                               " | Total: " + std::to_string(m.totalPrice()) + " Gold");
        }
        // Quantity controls are shown only for an available stackable item; any other selection
        // keeps the model's quantity without a way to change it here.
        quantityShown = !row->unavailable && row->item.item.is_stackable;
    } else {
        nameLine->setText("Select an item to view details");
        priceLine->setText("");
    }
    minusButton->visible = quantityShown;
    quantityLabel->visible = quantityShown;
    plusButton->visible = quantityShown;
    maxButton->visible = quantityShown;
    quantityLabel->setText(std::to_string(m.quantity()));
    tradeButton->setLabel(buying ? "Buy" : "Sell");
    tradeButton->enabled = m.canTradeSelected();
}

void MerchantPanel::trade() {
    // Checked again at click time, because the button's enabled flag is only set at the last
    // rebuild.
    if (model == nullptr || !model->isOpen() || !model->canTradeSelected() || !onTrade) return;
    onTrade(model->mode(), model->selectedRowId(), model->quantity());
}

}  // namespace talmire::app
