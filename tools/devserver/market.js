'use strict';
// The player market of the scripted world: listings of other players (enough for two pages),
// the player's own listings with uncollected earnings, and the answers to browsing, buying,
// listing, cancelling and collecting. Gold and goods move through the bag of items.js.
//
// Requests answered (payloads arrive as JSON text):
//   requestGetMarketListings   {search, page}: resultMarketListings {listings, page} with 20 active
//                              listings a page whose item name contains the search (any case)
//   requestGetMyMarketListings resultMyMarketListings {listings, uncollected_earnings}
//   requestBuyMarketItem       {listing_id, buy_quantity}
//   requestListMarketItem      {item_id, quantity, price_per_unit}; the fee is 5 % rounded up
//   requestCancelMarketListing {listing_id}: the unsold goods go back to the bag
//   requestCollectMarketEarnings
// Each of the last four answers with resultsV1: a resultMarketAction {success, action, amount}
// and a noticeMessage. The first look at the own listings on a connection also tells of waiting
// earnings through resultMarketEarningsNotification {uncollected_earnings}.

const { payloadOf } = require('./payload');

const kPageSize = 20;
const kGoldId = '379d4175-cfcd-11ef-942b-0242ac110002';

const kGoods = {
  copper_ore: { name: 'Copper Ore', image: 'img/items/copper_ore.png' },
  wolf_pelt: { name: 'Wolf Pelt', image: 'img/items/wolf_pelt.png' },
  bread: { name: 'Bread', image: 'img/items/bread.png' },
  health_potion: { name: 'Health Potion', image: 'img/items/health_potion.png' },
  leather_cap: { name: 'Leather Cap', image: 'img/items/leather_cap.png' },
  iron_sword: { name: 'Iron Sword', image: 'img/items/iron_sword.png' },
};

const kSellers = [
  { id: 'c-2001', name: 'Tamsin' },
  { id: 'c-2002', name: 'Orrin' },
  { id: 'c-rider-1', name: 'Wren' },
];

function listing(id, seller, goodsId, price, quantity, sold = 0, status = 'active') {
  const goods = kGoods[goodsId];
  return {
    id, seller_character_id: seller.id, seller_name: seller.name, item_id: goodsId, item_name: goods.name,
    item_image: goods.image, price_per_unit: price, quantity, quantity_sold: sold, gold_earned: sold * price, status,
  };
}

// 24 listings of other players: a full first page and four on the second.
function startingListings() {
  const ids = Object.keys(kGoods);
  const list = [];
  for (let i = 0; i < 24; i++) {
    const goods = ids[i % ids.length];
    list.push(listing(`ml-${100 + i}`, kSellers[i % kSellers.length], goods, 5 + (i * 7) % 40, 1 + (i * 5) % 12));
  }
  return list;
}

const wholeNumber = (value, fallback) => (Number.isInteger(value) ? value : fallback);

class MarketWorld {
  // `items` is the ItemWorld whose bag pays and receives.
  constructor(items) {
    this.items = items;
    this.listings = startingListings();
    this.mine = null;  // made on first use, for the connected character
    this.earnings = 36;
    this.nextId = 1;
  }

  ownListings(who) {
    if (!this.mine) {
      const me = { id: who.characterId, name: who.characterName };
      this.mine = [listing('my-1', me, 'wolf_pelt', 12, 3, 2), listing('my-2', me, 'bread', 3, 4, 4, 'sold')];
    }
    return this.mine;
  }

  handles(name) {
    return typeof this[name] === 'function' && name.startsWith('request');
  }

  answer(socket, who, name, args) {
    this[name](socket, who, payloadOf(args[0]));
  }

  // Told once a connection: the earnings that wait to be collected.
  welcome(socket) {
    if (socket.data.toldEarnings) return;
    socket.data.toldEarnings = true;
    if (this.earnings > 0) {
      socket.emit('resultMarketEarningsNotification', JSON.stringify({ uncollected_earnings: this.earnings }));
    }
  }

  reply(socket, success, action, amount, notice) {
    const entries = [{ action: 'resultMarketAction', message: { success, action, amount } }];
    if (notice) entries.push({ action: 'noticeMessage', message: notice });
    socket.emit('resultsV1', JSON.stringify(entries));
  }

  gold() {
    return this.items.bag.find((e) => e.item_id === kGoldId);
  }

  pay(amount) {
    const gold = this.gold();
    if (amount > 0 && (!gold || gold.quantity < amount)) return false;
    if (amount > 0) this.items.take(gold.id, amount);
    return true;
  }

  requestGetMarketListings(socket, who, body) {
    const search = typeof body.search === 'string' ? body.search.toLowerCase() : '';
    const page = Math.max(1, wholeNumber(body.page, 1));
    const found = [...this.listings, ...this.ownListings(who)]
      .filter((l) => l.status === 'active' && l.item_name.toLowerCase().includes(search));
    const listings = found.slice((page - 1) * kPageSize, page * kPageSize);
    socket.emit('resultMarketListings', JSON.stringify({ listings, page }));
  }

  requestGetMyMarketListings(socket, who) {
    this.welcome(socket);
    socket.emit('resultMyMarketListings', JSON.stringify({ listings: this.ownListings(who), uncollected_earnings: this.earnings }));
  }

  requestBuyMarketItem(socket, who, body) {
    const l = this.listings.find((x) => x.id === body.listing_id && x.status === 'active');
    const wanted = wholeNumber(body.buy_quantity, 0);
    if (!l || wanted < 1 || wanted > l.quantity - l.quantity_sold) {
      this.reply(socket, false, 'buy', 0, 'That listing is no longer available.');
      return;
    }
    const cost = wanted * l.price_per_unit;
    if (!this.pay(cost)) {
      this.reply(socket, false, 'buy', 0, 'Not enough gold.');
      return;
    }
    l.quantity_sold += wanted;
    l.gold_earned += cost;
    if (l.quantity_sold >= l.quantity) l.status = 'sold';
    const goods = kGoods[l.item_id];
    this.items.give(l.item_id, { id: l.item_id, name: goods.name, type: 'material', is_stackable: true, image_filepath: goods.image }, wanted);
    this.items.sendBag(socket, who);
    this.reply(socket, true, 'buy', cost, `You bought ${wanted}x ${l.item_name} for ${cost} Gold.`);
  }

  requestListMarketItem(socket, who, body) {
    const entry = this.items.bag.find((e) => e.item_id === body.item_id);
    const quantity = wholeNumber(body.quantity, 0);
    const price = wholeNumber(body.price_per_unit, 0);
    if (!entry || quantity < 1 || quantity > entry.quantity || price < 1) {
      this.reply(socket, false, 'list', 0, 'That item cannot be listed.');
      return;
    }
    const fee = Math.ceil((price * quantity) / 20);
    if (!this.pay(fee)) {
      this.reply(socket, false, 'list', 0, 'Not enough gold for the fee.');
      return;
    }
    this.items.take(entry.id, quantity);
    const me = { id: who.characterId, name: who.characterName };
    const mine = this.ownListings(who);
    const goods = kGoods[entry.item_id] || { name: entry.item.name, image: entry.item.image_filepath };
    kGoods[entry.item_id] = goods;
    mine.push(listing(`my-new-${this.nextId++}`, me, entry.item_id, price, quantity));
    this.items.sendBag(socket, who);
    this.reply(socket, true, 'list', fee, `Listed ${quantity}x ${goods.name}.`);
  }

  requestCancelMarketListing(socket, who, body) {
    const l = this.ownListings(who).find((x) => x.id === body.listing_id && x.status === 'active');
    if (!l) {
      this.reply(socket, false, 'cancel', 0, 'That listing cannot be cancelled.');
      return;
    }
    l.status = 'cancelled';
    const left = l.quantity - l.quantity_sold;
    const goods = kGoods[l.item_id];
    if (left > 0) {
      this.items.give(l.item_id, { id: l.item_id, name: goods.name, type: 'material', is_stackable: true, image_filepath: goods.image }, left);
    }
    this.items.sendBag(socket, who);
    this.reply(socket, true, 'cancel', 0, `Cancelled your ${l.item_name} listing.`);
  }

  requestCollectMarketEarnings(socket, who) {
    const amount = this.earnings;
    if (amount <= 0) {
      this.reply(socket, false, 'collect', 0, 'There is nothing to collect.');
      return;
    }
    this.earnings = 0;
    const gold = this.gold();
    if (gold) gold.quantity += amount;
    else {
      this.items.bag.push({
        id: 'inv-gold', item_id: kGoldId, quantity: amount,
        item: { id: kGoldId, name: 'Gold', type: 'currency', is_stackable: true, image_filepath: 'img/items/gold_coin.png' },
      });
    }
    this.items.sendBag(socket, who);
    this.reply(socket, true, 'collect', amount, `You collected ${amount} Gold.`);
  }
}

module.exports = { MarketWorld };
