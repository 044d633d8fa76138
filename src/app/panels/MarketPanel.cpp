/*
 * Drives the market board UI from a MarketModel that the scene passes to refresh each frame, with
 * the Browse, Sell and My Listings tabs all built up front and shown or hidden by rebuild. User
 * edits go through change, which mutates the model only while it is open and then calls rebuild.
 * Actions that need the server are handed to callbacks such as onBuy, onListForSale and
 * onCancelListing. The three number fields are committed into the model while focused and synced
 * back from the model when not, and committedTexts keeps the same typed text from being applied
 * twice.
 */
#include "app/panels/MarketPanel.h"

#include <utility>
#include <vector>

#include "app/hud/ChatTabButton.h"
#include "app/hud/MerchantActionButton.h"
#include "app/panels/DecimalText.h"
#include "app/panels/ItemSlots.h"
#include "app/panels/MarketListRequest.h"
#include "game/items/MarketModel.h"
#include "game/records/TextRules.h"
#include "ui/Button.h"
#include "ui/CloseDot.h"
#include "ui/Label.h"
#include "ui/ScrollBar.h"
#include "ui/ScrollState.h"
#include "ui/SlotGrid.h"
#include "ui/TextField.h"
#include "ui/UiRoot.h"

namespace talmire::app {
namespace {

using ui::place;

// These are the visible row counts given to each scroll bar's state: listing rows, sell grid rows
// and own listing rows.
constexpr int kListingRows = 7;
constexpr int kSellRows = 3;
constexpr int kMyListingRows = 9;
constexpr std::uint32_t kProblemColour = 0xff5a6ee6;
// These indices select a field's slot in committedTexts. fieldIndex maps a TextField to one of
// them.
constexpr std::size_t kBuyField = 0, kPriceField = 1, kSellField = 2;

void show(std::initializer_list<ui::Widget*> widgets, bool shown) {
    for (ui::Widget* w : widgets) w->visible = shown;
}

}  // namespace

// A full page is taken to mean there may be another page. A page shorter than kMarketPageSize is
// treated as the last, and nothing counts until listings are loaded.
bool hasNextPage(const game::MarketModel& model) {
    return model.listingsLoaded() && model.listings().size() >= static_cast<std::size_t>(game::kMarketPageSize);
}

// The icon comes from makeSlot, so it follows the same image loading, and the row id is the
// listing id that onSelect later reports.
ui::IconRowList::Row makeListingRow(const game::MarketListing& listing, std::string text, ZoneArt& art) {
    const ui::SlotGrid::Slot icon = makeSlot(listing.id, listing.item_image, art);
    ui::IconRowList::Row row;
    row.id = listing.id;
    row.texture = icon.texture;
    row.u0 = icon.u0;
    row.v0 = icon.v0;
    row.u1 = icon.u1;
    row.v1 = icon.v1;
    row.text = std::move(text);
    return row;
}

// All three tabs' widgets are added here. rebuild later toggles their visibility by the model's
// tab, so switching tabs creates nothing.
MarketPanel::MarketPanel() {
    anchor = 2;
    offset = {-8, 124, 480, 450};
    visible = false;
    title = place(add<ui::Label>("Market Board", 1), 1, 0, 8, 416, 24);
    browseTab = place(add<NoRepeat<ChatTabButton>>("Browse"), 0, 16, 38, 70, 28);
    sellTab = place(add<NoRepeat<ChatTabButton>>("Sell"), 0, 90, 38, 60, 28);
    myListingsTab = place(add<NoRepeat<ChatTabButton>>("My Listings"), 0, 154, 38, 100, 28);
    goldLabel = place(add<ui::Label>("Gold: 0", 0), 0, 262, 38, 202, 28);
    statusLabel = place(add<ui::Label>("", 1), 1, 0, 180, 448, 28);
    browseTab->setOnClick([this] { chooseTab(game::MarketTab::Browse); });
    sellTab->setOnClick([this] { chooseTab(game::MarketTab::Sell); });
    myListingsTab->setOnClick([this] { chooseTab(game::MarketTab::MyListings); });
    buildBrowseTab();
    buildSellTab();
    buildMyListingsTab();
    closeButton = place(add<ui::Button>("Close"), 8, -16, -14, 120, 34);
    closeDot = addCloseDot();
    closeButton->setOnClick([this] {
        if (onClose) onClose();
    });
}

// "-", the quantity field, "+" and "Max", in a row from (x, y).
void MarketPanel::addQuantityRow(float x, float y, ui::Button*& minus, ui::TextField*& field, ui::Button*& plus,
                                 ui::Button*& max) {
    // The widgets sit at fixed offsets from x. With x = 16 the field starts at 50, "+" at 118, and
    // "Max" at 152 ending at 202, just before the buy total at 212.
    minus = place(add<ui::Button>("-"), 0, x, y, 30, 30);
    field = place(add<ui::TextField>(), 0, x + 34, y, 64, 30);
    // Nine characters allow at most nine digits, which is 999,999,999.
    field->maxLength = 9;
    plus = place(add<ui::Button>("+"), 0, x + 102, y, 30, 30);
    max = place(add<ui::Button>("Max"), 0, x + 136, y, 50, 30);
}

// "Browse": the search, the page of listings, the paging and the quantity to buy.
void MarketPanel::buildBrowseTab() {
    searchLabel = place(add<ui::Label>("Search:", 0), 0, 16, 72, 64, 28);
    searchField = place(add<ui::TextField>(), 0, 80, 72, 384, 28);
    searchField->maxLength = 64;
    listingList = place(add<ui::IconRowList>(28.0f), 0, 16, 106, 434, 196);
    listingScrollBar = place(add<ui::ScrollBar>(), 0, 456, 106, 8, 196);
    prevButton = place(add<MerchantActionButton>("< Prev"), 0, 16, 306, 80, 26);
    pageLabel = place(add<ui::Label>("Page 1", 1), 1, 0, 306, 120, 26);
    nextButton = place(add<MerchantActionButton>("Next >"), 2, -16, 306, 80, 26);
    listingLine = place(add<ui::Label>("", 1), 1, 0, 336, 448, 24);
    addQuantityRow(16, 364, buyMinusButton, buyQuantityField, buyPlusButton, buyMaxButton);
    buyTotalLabel = place(add<ui::Label>("", 0), 0, 212, 364, 252, 30);
    buyButton = place(add<MerchantActionButton>("Buy"), 6, 16, -14, 140, 34);
    searchField->setOnSubmit([this](const std::string& text) { submitSearch(text); });
    listingList->onSelect = [this](const std::string& id) {
        // Selection goes through change, so it is ignored while the model is closed and followed
        // by a rebuild.
        change([&id](game::MarketModel& m) { m.selectListing(id); });
    };
    listingScrollBar->onScroll = [this](int first) {
        // The list scrolls first and then all scroll bar states are reset, so the bar reflects the
        // list's own accepted scroll.
        listingList->setScroll(first);
        updateScrollBars();
    };
    prevButton->setOnClick([this] {
        // The guards stop paging before page 1 or past the last full page. onPageChanged runs
        // after the change and receives the new page number.
        if (!modelOpen() || model->page() <= 1) return;
        change([](game::MarketModel& m) { m.previousPage(); });
        if (onPageChanged) onPageChanged(model->page());
    });
    nextButton->setOnClick([this] {
        if (!modelOpen() || !hasNextPage(*model)) return;
        change([](game::MarketModel& m) { m.nextPage(); });
        if (onPageChanged) onPageChanged(model->page());
    });
    buyMinusButton->setOnClick([this] { change([](game::MarketModel& m) { m.stepBuyQuantity(-1); }); });
    buyPlusButton->setOnClick([this] { change([](game::MarketModel& m) { m.stepBuyQuantity(1); }); });
    buyMaxButton->setOnClick([this] { change([](game::MarketModel& m) { m.buyAll(); }); });
    // The submitted text is ignored here, because submitField reads the field's current text
    // itself.
    buyQuantityField->setOnSubmit([this](const std::string&) { submitField(*buyQuantityField); });
    buyButton->setOnClick([this] { buy(); });
}

// "Sell": the own items, the price and quantity, the fee and the listing count.
void MarketPanel::buildSellTab() {
    sellGrid = place(add<ui::SlotGrid>(7, 44.0f, 4.0f), 1, 0, 72, 332, 140);
    sellScrollBar = place(add<ui::ScrollBar>(), 0, 412, 72, 8, 140);
    sellItemLabel = place(add<ui::Label>("", 1), 1, 0, 218, 448, 22);
    priceCaption = place(add<ui::Label>("Price each:", 0), 0, 16, 244, 90, 28);
    priceField = place(add<ui::TextField>(), 0, 110, 244, 120, 28);
    priceField->maxLength = 9;
    quantityCaption = place(add<ui::Label>("Quantity:", 0), 0, 16, 278, 90, 30);
    addQuantityRow(110, 278, sellMinusButton, sellQuantityField, sellPlusButton, sellMaxButton);
    feeLabel = place(add<ui::Label>("", 0), 0, 16, 314, 448, 22);
    listingCountLabel = place(add<ui::Label>("", 0), 0, 16, 338, 448, 22);
    problemLabel = place(add<ui::Label>("", 0), 0, 16, 364, 448, 22);
    problemLabel->setColor(kProblemColour);
    listButton = place(add<MerchantActionButton>("List for Sale"), 6, 16, -14, 140, 34);
    sellGrid->onSelect = [this](const std::string& id) {
        change([&id](game::MarketModel& m) { m.selectSellItem(id); });
    };
    // The sell grid scrolls by whole grid rows, unlike the listing lists, which scroll by first
    // row.
    sellScrollBar->onScroll = [this](int row) {
        sellGrid->setScrollRow(row);
        updateScrollBars();
    };
    sellMinusButton->setOnClick([this] { change([](game::MarketModel& m) { m.stepSellQuantity(-1); }); });
    sellPlusButton->setOnClick([this] { change([](game::MarketModel& m) { m.stepSellQuantity(1); }); });
    sellMaxButton->setOnClick([this] { change([](game::MarketModel& m) { m.sellAll(); }); });
    priceField->setOnSubmit([this](const std::string&) { submitField(*priceField); });
    sellQuantityField->setOnSubmit([this](const std::string&) { submitField(*sellQuantityField); });
    listButton->setOnClick([this] { listForSale(); });
}

// "My Listings": the earnings to collect and the own listings to cancel.
void MarketPanel::buildMyListingsTab() {
    earningsLabel = place(add<ui::Label>("", 0), 0, 16, 72, 260, 28);
    collectButton = place(add<MerchantActionButton>("Collect"), 2, -16, 72, 94, 28);
    myListingList = place(add<ui::IconRowList>(28.0f), 0, 16, 106, 434, 252);
    myListingScrollBar = place(add<ui::ScrollBar>(), 0, 456, 106, 8, 252);
    cancelListingButton = place(add<MerchantActionButton>("Cancel Listing"), 6, 16, -14, 140, 34);
    myListingList->onSelect = [this](const std::string& id) {
        change([&id](game::MarketModel& m) { m.selectMyListing(id); });
    };
    myListingScrollBar->onScroll = [this](int first) {
        myListingList->setScroll(first);
        updateScrollBars();
    };
    collectButton->setOnClick([this] {
        // Collect is sent only when there are earnings above zero, which matches the button's
        // enabled rule in rebuildMyListings.
        if (modelOpen() && model->uncollectedEarnings() > 0 && onCollectEarnings) onCollectEarnings();
    });
    cancelListingButton->setOnClick([this] {
        // canCancelSelected is checked before selectedMyListing is dereferenced, so the listing
        // pointer is used only when the model allows the cancel.
        if (!modelOpen() || !model->canCancelSelected() || !onCancelListing) return;
        const game::MarketListing* listing = model->selectedMyListing();
        onCancelListing(listing->id, listing->item_name);
    });
}

MarketPanel::~MarketPanel() = default;

bool MarketPanel::modelOpen() const { return model != nullptr && model->isOpen(); }

template <class F>
void MarketPanel::change(F&& f) {
    if (!modelOpen()) return;
    f(*model);
    rebuild();
}

// The order matters. Focused fields are committed first, so typed values reach the model before a
// rebuild that is triggered only by a moved change count. Lists, status and scroll bars are
// refreshed every frame. Unfocused fields are then overwritten from the model. The search box is
// overwritten only when unfocused and different, so typing is never clobbered.
void MarketPanel::refresh(game::MarketModel& m, ZoneArt& zoneArt, long long time) {
    model = &m;
    art = &zoneArt;
    now = time;
    visible = m.isOpen();
    if (!m.isOpen()) return;
    for (ui::TextField* field : {buyQuantityField, priceField, sellQuantityField}) {
        if (field->hasFocus()) commitField(*field);
    }
    if (m.changeCount() != shownChange) rebuild();
    updateLists();
    updateStatus();
    updateScrollBars();
    for (ui::TextField* field : {buyQuantityField, priceField, sellQuantityField}) {
        if (!field->hasFocus()) syncField(*field);
    }
    if (!searchField->hasFocus() && searchField->text != m.search()) searchField->setText(m.search());
}

// Any field that is neither the price nor the sell quantity is treated as the buy quantity.
std::size_t MarketPanel::fieldIndex(const ui::TextField& field) const {
    if (&field == priceField) return kPriceField;
    if (&field == sellQuantityField) return kSellField;
    return kBuyField;
}

std::string MarketPanel::fieldText(const ui::TextField& field) const {
    if (model == nullptr) return "";
    switch (fieldIndex(field)) {
        // A price of 0 shows as an empty field, while the quantities always show a number. For
        // example, price 25 shows "25" and price 0 shows "".
        case kPriceField: return model->sellPrice() > 0 ? std::to_string(model->sellPrice()) : std::string();
        case kSellField: return std::to_string(model->sellQuantity());
        default: return std::to_string(model->buyQuantity());
    }
}

// An empty price reads as 0, and any text readDecimal rejects is ignored until it becomes
// readable. The early return stops reapplying text that matches the model or was already
// committed. If "12" is committed but the model keeps 5, the field still reads "12", which equals
// committedTexts and so is not applied again each frame.
void MarketPanel::commitField(ui::TextField& field) {
    if (!modelOpen()) return;
    const std::size_t index = fieldIndex(field);
    const std::optional<std::int64_t> value =
        index == kPriceField && field.text.empty() ? std::optional<std::int64_t>(0) : readDecimal(field.text);
    if (!value) return;
    if (field.text == fieldText(field) || field.text == committedTexts[index]) return;
    committedTexts[index] = field.text;
    switch (index) {
        case kPriceField:
            // Each setter runs only when the value differs from the model's, so an unchanged value
            // causes no rebuild.
            if (*value == model->sellPrice()) return;
            model->setSellPrice(*value);
            break;
        case kSellField:
            if (*value == model->sellQuantity()) return;
            model->setSellQuantity(*value);
            break;
        default:
            if (*value == model->buyQuantity()) return;
            model->setBuyQuantity(*value);
            break;
    }
    rebuild();
}

void MarketPanel::commitFields() {
    commitField(*buyQuantityField);
    commitField(*priceField);
    commitField(*sellQuantityField);
}

// Clearing the committed text means the next edit is applied even if it repeats earlier text.
void MarketPanel::syncField(ui::TextField& field) {
    const std::string shown = fieldText(field);
    if (field.text != shown) field.setText(shown);
    committedTexts[fieldIndex(field)].clear();
}

void MarketPanel::dropFocus() {
    if (root != nullptr) root->setFocus(nullptr);
}

// The field is committed before focus drops, then rewritten from the model so it shows the value
// the model actually kept.
void MarketPanel::submitField(ui::TextField& field) {
    commitField(field);
    dropFocus();
    if (modelOpen()) syncField(field);
}

// Picking the current tab does nothing. onTabChanged fires after the rebuild with the new tab.
void MarketPanel::chooseTab(game::MarketTab tab) {
    if (!modelOpen() || model->tab() == tab) return;
    model->setTab(tab);
    rebuild();
    if (onTabChanged) onTabChanged(tab);
}

// Focus is dropped even when the model is closed. onSearch receives the model's stored search
// rather than the raw submitted text.
void MarketPanel::submitSearch(const std::string& text) {
    dropFocus();
    if (!modelOpen()) return;
    model->setSearch(text);
    rebuild();
    if (onSearch) onSearch(model->search());
}

void MarketPanel::buy() {
    // Fields are committed first so a quantity still being typed is the one that gets bought.
    commitFields();
    if (!modelOpen() || !model->canBuySelected() || !onBuy) return;
    onBuy(model->selectedListingId(), model->buyQuantity());
}

void MarketPanel::listForSale() {
    commitFields();
    // Listing is refused unless the model reports no sell problem and an item is selected. The
    // request carries the model's quantity, price and fee as they stand after commitFields.
    if (!modelOpen() || model->sellProblem() != game::MarketSellProblem::None || !onListForSale) return;
    const game::InventoryItem* item = model->selectedSellItem();
    if (item == nullptr) return;
    onListForSale(MarketListRequest{item->item_id, item->item.name, model->sellQuantity(), model->sellPrice(),
                                    model->listingFee()});
}

// shownChange is recorded first so the next refresh does not rebuild again for the same model
// state. Each section then sets its widgets' visibility from the model's tab.
void MarketPanel::rebuild() {
    if (model == nullptr) return;
    const game::MarketModel& m = *model;
    const game::MarketTab tab = m.tab();
    shownChange = m.changeCount();
    browseTab->selected = tab == game::MarketTab::Browse;
    sellTab->selected = tab == game::MarketTab::Sell;
    myListingsTab->selected = tab == game::MarketTab::MyListings;
    goldLabel->setText("Gold: " + std::to_string(m.goldHeld()));

    const bool browsing = tab == game::MarketTab::Browse;
    show({searchLabel, searchField, listingList, listingScrollBar, prevButton, pageLabel, nextButton, listingLine,
          buyButton},
         browsing);
    // The Prev and Next enabled states repeat the guards in their click handlers.
    prevButton->enabled = m.isOpen() && m.page() > 1;
    nextButton->enabled = hasNextPage(m);
    pageLabel->setText("Page " + std::to_string(m.page()));
    const game::MarketListing* selected = m.selectedListing();
    if (selected == nullptr) {
        listingLine->setText("Select a listing to buy.");
    } else if (m.isMine(*selected)) {
        listingLine->setText("Your listing");
    } else {
        listingLine->setText(selected->item_name + " - " + std::to_string(selected->price_per_unit) + " Gold each - " +
                             std::to_string(selected->remaining()) + " available");
    }
    show({buyMinusButton, buyQuantityField, buyPlusButton, buyMaxButton, buyTotalLabel},
         browsing && selected != nullptr && !m.isMine(*selected));
    buyTotalLabel->setText("Total: " + std::to_string(m.buyTotal()) + " Gold");
    buyButton->enabled = m.canBuySelected();

    // Both sections are rebuilt on every call with a shown flag, so their labels stay current
    // while hidden.
    rebuildSell(tab == game::MarketTab::Sell);
    rebuildMyListings(tab == game::MarketTab::MyListings);
    updateLists();
    updateStatus();
}

// The price, quantity and fee controls appear only on the Sell tab once an item is selected. The
// listing count shows "-" when the model has no active count, otherwise for example "3/" and the
// limit.
void MarketPanel::rebuildSell(bool shown) {
    const game::MarketModel& m = *model;
    show({sellGrid, sellScrollBar, sellItemLabel, listingCountLabel, listButton}, shown);
    const game::InventoryItem* item = m.selectedSellItem();
    show({priceCaption, priceField, quantityCaption, sellMinusButton, sellQuantityField, sellPlusButton, sellMaxButton,
          feeLabel},
         shown && item != nullptr);
    sellItemLabel->setText(item != nullptr ? item->item.name : "Select an item to list.");
    feeLabel->setText("Listing fee: " + std::to_string(m.listingFee()) + " Gold");
    const auto active = m.activeListingCount();
    listingCountLabel->setText((active ? std::to_string(*active) : std::string("-")) + "/" +
                               std::to_string(game::kMarketListingLimit) + " listings");
    const game::MarketSellProblem problem = m.sellProblem();
    problemLabel->setText(std::string(game::sellProblemText(problem)));
    // The problem line shows only on the Sell tab and only when sellProblemText gives non-empty
    // text for the current problem.
    problemLabel->visible = shown && !problemLabel->text.empty();
    listButton->enabled = problem == game::MarketSellProblem::None;
}

void MarketPanel::rebuildMyListings(bool shown) {
    const game::MarketModel& m = *model;
    show({earningsLabel, collectButton, myListingList, myListingScrollBar}, shown);
    earningsLabel->setText("Uncollected earnings: " + std::to_string(m.uncollectedEarnings()) + " Gold");
    collectButton->enabled = m.isOpen() && m.uncollectedEarnings() > 0;
    // The Cancel Listing button is hidden rather than disabled, and appears only on its tab with a
    // cancellable selection.
    cancelListingButton->visible = shown && m.canCancelSelected();
}

// Only the current tab's list is rebuilt. This needs both the model and the art from refresh,
// since each row's icon is fetched through ZoneArt.
void MarketPanel::updateLists() {
    if (model == nullptr || art == nullptr) return;
    const game::MarketModel& m = *model;
    switch (m.tab()) {
        case game::MarketTab::Browse: {
            std::vector<ui::IconRowList::Row> rows;
            rows.reserve(m.listings().size());
            for (const game::MarketListing& listing : m.listings()) {
                // Browse rows read like "Rope  12 ea  5 avail". The row then gets "You" for the
                // player's own listing or the seller's name when one is present.
                std::string text = listing.item_name + "  " + std::to_string(listing.price_per_unit) + " ea  " +
                                   std::to_string(listing.remaining()) + " avail";
                if (m.isMine(listing)) {
                    text += "  You";
                } else if (listing.seller_name) {
                    text += "  " + *listing.seller_name;
                }
                rows.push_back(makeListingRow(listing, std::move(text), *art));
            }
            listingList->setRows(std::move(rows));
            listingList->setSelectedId(m.selectedListingId());
            break;
        }
        case game::MarketTab::Sell: {
            std::vector<ui::SlotGrid::Slot> slots;
            slots.reserve(m.sellRows().size());
            for (const game::InventoryItem& item : m.sellRows()) {
                ui::SlotGrid::Slot slot = makeItemSlot(item.id, item.item, *art);
                // A count is drawn only for stacks above one.
                if (item.quantity > 1) slot.countText = std::to_string(item.quantity);
                slots.push_back(std::move(slot));
            }
            sellGrid->setSlots(std::move(slots));
            sellGrid->setSelectedId(m.selectedSellItemId());
            break;
        }
        case game::MarketTab::MyListings: {
            std::vector<ui::IconRowList::Row> rows;
            rows.reserve(m.myListings().size());
            for (const game::MarketListing& listing : m.myListings()) {
                std::string text = listing.item_name + "  " + std::to_string(listing.price_per_unit) + " ea  " +
                                   std::to_string(listing.quantity_sold) + "/" + std::to_string(listing.quantity) +
                                   " sold  " + game::capitalizeFirst(listing.status) + "  " +
                                   std::to_string(listing.gold_earned) + " earned";
                ui::IconRowList::Row row = makeListingRow(listing, std::move(text), *art);
                // Listings whose status is not "active" are drawn dimmed but stay selectable.
                row.dimmed = listing.status != "active";
                rows.push_back(std::move(row));
            }
            myListingList->setRows(std::move(rows));
            myListingList->setSelectedId(m.selectedMyListingId());
            break;
        }
    }
}

void MarketPanel::updateStatus() {
    if (model == nullptr) return;
    const game::MarketModel& m = *model;
    std::string text;
    switch (m.tab()) {
        case game::MarketTab::Browse:
            // "Loading..." shows only while the listings are both unloaded and still pending at
            // the time passed to refresh. Otherwise an empty list gets its message and a non-empty
            // one clears the status.
            if (!m.listingsLoaded() && m.listingsPending(now)) {
                text = "Loading...";
            } else if (m.listings().empty()) {
                text = "No listings found.";
            }
            break;
        case game::MarketTab::Sell:
            if (m.sellRows().empty()) text = "Nothing you can list.";
            break;
        case game::MarketTab::MyListings:
            if (!m.myListingsLoaded() && m.myListingsPending(now)) {
                text = "Loading...";
            } else if (m.myListings().empty()) {
                text = "You have no listings.";
            }
            break;
    }
    // The label is set only on change, and it is hidden whenever its text is empty.
    if (statusLabel->text != text) statusLabel->setText(std::move(text));
    statusLabel->visible = !statusLabel->text.empty();
}

void MarketPanel::updateScrollBars() {
    // All three bars are recomputed on every call, whichever tab is shown, from each list's
    // current size and scroll.
    ui::ScrollState listings{static_cast<int>(listingList->rows.size()), kListingRows, listingList->scroll};
    listingScrollBar->setState(listings);
    ui::ScrollState sell{sellGrid->rowCount(), kSellRows, sellGrid->scrollRow};
    sellScrollBar->setState(sell);
    ui::ScrollState mine{static_cast<int>(myListingList->rows.size()), kMyListingRows, myListingList->scroll};
    myListingScrollBar->setState(mine);
}

// The setters only store the handler. The click handlers check for an empty handler before calling
// it.
void MarketPanel::setOnListForSale(std::function<void(const MarketListRequest& request)> handler) {
    onListForSale = std::move(handler);
}

void MarketPanel::setOnCancelListing(
    std::function<void(const std::string& listingId, const std::string& itemName)> handler) {
    onCancelListing = std::move(handler);
}

void MarketPanel::setOnCollectEarnings(std::function<void()> handler) { onCollectEarnings = std::move(handler); }

void MarketPanel::setOnClose(std::function<void()> handler) { onClose = std::move(handler); }

}  // namespace talmire::app
