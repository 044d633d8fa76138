#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "app/NoRepeat.h"
#include "ui/IconRowList.h"
#include "ui/Panel.h"

namespace talmire::game {
class MarketModel;
struct MarketListing;
enum class MarketTab : std::int32_t;
}  // namespace talmire::game

namespace talmire::ui {
class Button;
class Label;
class ScrollBar;
class SlotGrid;
class TextField;
}  // namespace talmire::ui

namespace talmire::app {

class ChatTabButton;
class MerchantActionButton;
class ZoneArt;
struct MarketListRequest;

// "Next >" may be pressed: the listings are loaded and the page is full (20 or more), even when no
// further listing exists.
bool hasNextPage(const game::MarketModel& model);

// A row of a listing list: the listing's id, its item's picture as the icon, and `text`.
ui::IconRowList::Row makeListingRow(const game::MarketListing& listing, std::string text, ZoneArt& art);

// The market board: "Browse" searches the listings of all players 20 to a page and buys a
// quantity of one; "Sell" lists one of the own items at a price with its fee; "My Listings"
// shows the own listings, collects the earnings and cancels a listing. A view over the scene's
// market model: every click changes the model and redraws at once, and the lists and the status
// line follow the model on every update.
class MarketPanel : public ui::Panel {
public:
    MarketPanel();
    ~MarketPanel() override;

    // Called every update with the scene clock's time in milliseconds.
    void refresh(game::MarketModel& model, ZoneArt& art, long long now);
    // Texts, visibility and enabled flags from the model.
    void rebuild();
    // The current tab's rows or slots.
    void updateLists();
    void updateStatus();
    void updateScrollBars();

    // A typed value takes effect: one of the three numeric fields.
    void commitField(ui::TextField& field);
    void commitFields();
    // The field shows the model's value again.
    void syncField(ui::TextField& field);
    // What the field shows for the model's value: the price is empty at 0.
    std::string fieldText(const ui::TextField& field) const;

    void setOnListForSale(std::function<void(const MarketListRequest& request)> handler);
    void setOnCancelListing(std::function<void(const std::string& listingId, const std::string& itemName)> handler);
    void setOnCollectEarnings(std::function<void()> handler);
    void setOnClose(std::function<void()> handler);

    ui::Label* title = nullptr;
    NoRepeat<ChatTabButton>* browseTab = nullptr;
    NoRepeat<ChatTabButton>* sellTab = nullptr;
    NoRepeat<ChatTabButton>* myListingsTab = nullptr;
    ui::Label* goldLabel = nullptr;
    ui::Label* statusLabel = nullptr;
    ui::Label* searchLabel = nullptr;
    ui::TextField* searchField = nullptr;
    ui::IconRowList* listingList = nullptr;
    ui::ScrollBar* listingScrollBar = nullptr;
    MerchantActionButton* prevButton = nullptr;
    ui::Label* pageLabel = nullptr;
    MerchantActionButton* nextButton = nullptr;
    ui::Label* listingLine = nullptr;
    ui::Button* buyMinusButton = nullptr;
    ui::TextField* buyQuantityField = nullptr;
    ui::Button* buyPlusButton = nullptr;
    ui::Button* buyMaxButton = nullptr;
    ui::Label* buyTotalLabel = nullptr;
    MerchantActionButton* buyButton = nullptr;
    ui::SlotGrid* sellGrid = nullptr;
    ui::ScrollBar* sellScrollBar = nullptr;
    ui::Label* sellItemLabel = nullptr;
    ui::Label* priceCaption = nullptr;
    ui::TextField* priceField = nullptr;
    ui::Label* quantityCaption = nullptr;
    ui::Button* sellMinusButton = nullptr;
    ui::TextField* sellQuantityField = nullptr;
    ui::Button* sellPlusButton = nullptr;
    ui::Button* sellMaxButton = nullptr;
    ui::Label* feeLabel = nullptr;
    ui::Label* listingCountLabel = nullptr;
    ui::Label* problemLabel = nullptr;
    MerchantActionButton* listButton = nullptr;
    ui::Label* earningsLabel = nullptr;
    MerchantActionButton* collectButton = nullptr;
    ui::IconRowList* myListingList = nullptr;
    ui::ScrollBar* myListingScrollBar = nullptr;
    MerchantActionButton* cancelListingButton = nullptr;
    ui::Button* closeButton = nullptr;
    ui::CloseDot* closeDot = nullptr;

    std::function<void(game::MarketTab tab)> onTabChanged;
    std::function<void(const std::string& search)> onSearch;
    std::function<void(int page)> onPageChanged;
    std::function<void(const std::string& listingId, long long quantity)> onBuy;
    std::function<void(const MarketListRequest& request)> onListForSale;
    std::function<void(const std::string& listingId, const std::string& itemName)> onCancelListing;
    std::function<void()> onCollectEarnings;
    std::function<void()> onClose;

private:
    void buildBrowseTab();
    void buildSellTab();
    void buildMyListingsTab();
    void addQuantityRow(float x, float y, ui::Button*& minus, ui::TextField*& field, ui::Button*& plus,
                        ui::Button*& max);
    bool modelOpen() const;
    // Runs `f` on the open model, then rebuilds; nothing without an open model.
    template <class F>
    void change(F&& f);
    void chooseTab(game::MarketTab tab);
    void submitSearch(const std::string& text);
    void submitField(ui::TextField& field);
    void dropFocus();
    void buy();
    void listForSale();
    void rebuildSell(bool shown);
    void rebuildMyListings(bool shown);
    std::size_t fieldIndex(const ui::TextField& field) const;

    game::MarketModel* model = nullptr;
    ZoneArt* art = nullptr;
    long long now = 0;
    std::int32_t shownChange = -1;
    // The last committed text of the buy quantity, price and sell quantity fields.
    std::array<std::string, 3> committedTexts;
};

}  // namespace talmire::app
