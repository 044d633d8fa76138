'use strict';
// The crafting stations and farm plots of the scripted world, beside the own character at
// (480, 320): its anvil, furnace, cooking fire and alchemy station, its farm plot with a
// crop growing, and a ripe plot of another player (the rider in the zone, so that its owner has a
// name); the recipes it knows; and the answers to
// starting, brewing, planting, collecting, harvesting and picking up. Each server run keeps one
// set of stations.
//
// Requests answered (payloads arrive as JSON text):
//   requestStartSmithing / requestStartSmelt / requestStartCook {station_id, recipe_id, quantity}:
//       for each unit of the batch its ingredients are taken from the bag of items.js and a start
//       result goes out (resultSmithStart, ...: {character_id, station_id, duration, recipe_name,
//       batch_current, batch_total}); kCraftMs later the output goes into the bag, the complete
//       result ({station_id, recipe_name, output_name, quantity, batch_remaining, batch_total}),
//       the bag and the station's skill gain (skills.js) follow. A unit whose ingredients the bag lacks ends the batch with
//       resultCraftCancelled ({character_id, action, target_id}).
//   requestStartBrew {station_id, recipe_id}      resultAlchemyStationUpdated, brewing from now
//   requestCollectBrew {station_id}                resultAlchemyStationUpdated, empty, and a noticeMessage
//   requestPlantSeed {plot_id, seed_item_id}      resultFarmPlotUpdated, a seedling from now
//   requestHarvestCrop {plot_id}                   resultFarmPlotUpdated, empty, and a noticeMessage
//   requestPickUpAnvil, ...Furnace, ...CookingFire, ...AlchemyStation, requestPickUpPlot
//       the removed result of the kind ({id})
// A brew takes its recipe's minutes; tests move it on with /__test/game/emit.

const { payloadOf } = require('./payload');
const { station, recipe } = require('./records');
const { kPlotImage, stationSpritesheet } = require('../station-art');
const { kCropSheet } = require('./sampleZone');

const kCraftMs = 400;

const kKinds = {
  smithing: { list: 'SmithingStations', start: 'resultSmithStart', complete: 'resultSmithComplete', removed: 'resultAnvilRemoved', pickUp: 'requestPickUpAnvil', work: 'smithing' },
  smelting: { list: 'SmeltingStations', start: 'resultSmeltStart', complete: 'resultSmeltComplete', removed: 'resultFurnaceRemoved', pickUp: 'requestPickUpFurnace', work: 'smelting' },
  cooking: { list: 'CookingStations', start: 'resultCookStart', complete: 'resultCookComplete', removed: 'resultCookingFireRemoved', pickUp: 'requestPickUpCookingFire', work: 'cooking' },
  alchemy: { list: 'AlchemyStations', removed: 'resultAlchemyStationRemoved', pickUp: 'requestPickUpAlchemyStation' },
  farm: { list: 'FarmPlots', removed: 'resultFarmPlotRemoved', pickUp: 'requestPickUpPlot' },
};

const kStartRequests = { requestStartSmithing: 'smithing', requestStartSmelt: 'smelting', requestStartCook: 'cooking' };

const kRecipes = Object.fromEntries(Object.entries({
  smithing: [
    {
      id: 'iron_dagger', name: 'Iron Dagger', ingredient_1_item_id: 'iron_ingot', ingredient_1_qty: 2, ingredient_1_name: 'Iron Ingot',
      output_item_id: 'iron_dagger', output_name: 'Iron Dagger', required_smithing_level: 0, craft_duration_ms: kCraftMs,
    },
    {
      id: 'copper_nails', name: 'Copper Nails', ingredient_1_item_id: 'copper_ore', ingredient_1_qty: 1, ingredient_1_name: 'Copper Ore',
      output_item_id: 'copper_nails', output_name: 'Copper Nails', output_quantity: 4, craft_duration_ms: kCraftMs,
    },
    {
      id: 'steel_sword', name: 'Steel Sword', ingredient_1_item_id: 'iron_ingot', ingredient_1_qty: 6, ingredient_1_name: 'Iron Ingot',
      output_item_id: 'steel_sword', output_name: 'Steel Sword', required_smithing_level: 5000, craft_duration_ms: kCraftMs,
    },
  ],
  smelting: [
    {
      id: 'copper_bar', name: 'Copper Bar', ingredient_1_item_id: 'copper_ore', ingredient_1_qty: 2, ingredient_1_name: 'Copper Ore',
      output_item_id: 'copper_bar', output_name: 'Copper Bar', smelt_duration_ms: kCraftMs,
    },
  ],
  cooking: [
    {
      id: 'hearty_stew', name: 'Hearty Stew', ingredient_1_item_id: 'bread', ingredient_1_qty: 1, ingredient_1_name: 'Bread',
      output_item_id: 'hearty_stew', output_name: 'Hearty Stew', cook_duration_ms: kCraftMs,
    },
  ],
  alchemy: [
    {
      id: 'healing_draught', name: 'Healing Draught', ingredient_1_item_id: 'bread', ingredient_1_qty: 1, ingredient_1_name: 'Bread',
      output_item_id: 'health_potion', output_name: 'Health Potion', brew_time_minutes: 12,
    },
  ],
}).map(([kind, list]) => [kind, list.map((r) => recipe(kind, r))]));

const kZone = 'mistvale';
const minutesAgo = (minutes) => new Date(Date.now() - minutes * 60000).toISOString();

function startingStations(ownerId) {
  const lists = {
    smithing: [{ id: 'st-anvil-1', character_id: ownerId, zone_id: kZone, x: 380, y: 230 }],
    smelting: [{ id: 'st-furnace-1', character_id: ownerId, zone_id: kZone, x: 580, y: 230 }],
    cooking: [{ id: 'st-fire-1', character_id: ownerId, zone_id: kZone, x: 290, y: 160 }],
    alchemy: [{ id: 'st-alchemy-1', character_id: ownerId, zone_id: kZone, x: 290, y: 260, brew_stage: 0 }],
    farm: [
      {
        id: 'st-plot-1', character_id: ownerId, zone_id: kZone, x: 480, y: 190, image_filepath: kPlotImage,
        spritesheet_id: kCropSheet, growth_stage: 2, seed_item_id: 'carrot_seed',
        seed_name: 'Carrot Seeds', crop_name: 'Carrot', planted_at: minutesAgo(5), growth_time_minutes: 30,
      },
      {
        id: 'st-plot-2', character_id: 'c-rider-1', zone_id: kZone, x: 660, y: 150, image_filepath: kPlotImage,
        spritesheet_id: kCropSheet, growth_stage: 3, seed_item_id: 'carrot_seed',
        seed_name: 'Carrot Seeds', crop_name: 'Carrot', planted_at: minutesAgo(60), growth_time_minutes: 30,
      },
    ],
  };
  // A crafting station is drawn from its kind's picture and spritesheet.
  const art = (kind) => {
    if (kind === 'farm') return {};
    const sheet = stationSpritesheet(kind);
    return { spritesheet_id: sheet.id, image_filepath: sheet.image_path };
  };
  return Object.fromEntries(Object.entries(lists).map(([kind, list]) => [kind, list.map((st) => station(kind, { ...art(kind), ...st }))]));
}

// The ingredients of a recipe: [{item_id, qty}].
function ingredientsOf(r) {
  return [1, 2, 3].map((n) => ({ item_id: r[`ingredient_${n}_item_id`], qty: r[`ingredient_${n}_qty`] })).filter((i) => i.item_id);
}

class StationWorld {
  // `items` is the bag's world (items.js) that crafting takes from and puts into; `skills` the
  // skill book (skills.js) that crafting raises.
  constructor(items, skills) {
    this.items = items;
    this.skills = skills;
    this.stations = null;  // made on first use, owned by the connected character
    this.timers = [];
  }

  of(who) {
    if (!this.stations) this.stations = startingStations(who.characterId);
    return this.stations;
  }

  // The station world states of the scripted world; other names pass through.
  withStations(name, value, who) {
    const stations = this.of(who);
    for (const [kind, info] of Object.entries(kKinds)) {
      if (info.list !== name) continue;
      if (kind === 'farm') return structuredClone(stations.farm);
      return { stations: structuredClone(stations[kind]), knownRecipes: kRecipes[kind] || [], recipes: kRecipes[kind] || [] };
    }
    return value;
  }

  // The zone's stations as a zone change lists them, one list per kind.
  zoneLists(who) {
    const stations = this.of(who);
    const lists = {};
    for (const [kind, info] of Object.entries(kKinds)) lists[info.list] = structuredClone(stations[kind]);
    return lists;
  }

  // The colliders of the crafting stations standing in `zoneId`, placed there: walkers cannot step
  // into them (ground.js). Farm plots have none: they are walked over.
  solidsIn(zoneId, who) {
    const stations = this.of(who);
    return Object.keys(kKinds).filter((kind) => kind !== 'farm').flatMap((kind) => {
      const { colliders } = stationSpritesheet(kind);
      return stations[kind].filter((st) => st.zone_id === zoneId)
        .flatMap((st) => colliders.map((c) => ({ x: st.x + c.x, y: st.y + c.y, width: c.width, height: c.height })));
    });
  }

  handles(name) {
    return name in kStartRequests || Object.values(kKinds).some((k) => k.pickUp === name) ||
      ['requestStartBrew', 'requestCollectBrew', 'requestPlantSeed', 'requestHarvestCrop'].includes(name);
  }

  answer(socket, who, name, args) {
    const body = payloadOf(args[0]);
    const stations = this.of(who);
    if (name in kStartRequests) return this.craft(socket, who, kStartRequests[name], body);
    for (const [kind, info] of Object.entries(kKinds)) {
      if (info.pickUp !== name) continue;
      const id = kind === 'farm' ? body.plot_id : body.station_id;
      const before = stations[kind].length;
      stations[kind] = stations[kind].filter((s) => !(s.id === id && s.character_id === who.characterId));
      if (stations[kind].length !== before) socket.emit(info.removed, JSON.stringify({ id }));
      return undefined;
    }
    const brew = stations.alchemy.find((s) => s.id === body.station_id && s.character_id === who.characterId);
    const plot = stations.farm.find((s) => s.id === body.plot_id && s.character_id === who.characterId);
    if (name === 'requestStartBrew' && brew && brew.brew_stage === 0) {
      const recipe = kRecipes.alchemy.find((r) => r.id === body.recipe_id);
      if (!recipe) return undefined;
      Object.assign(brew, {
        brew_stage: 1, brewed_at: new Date().toISOString(), brew_time_minutes: recipe.brew_time_minutes,
        recipe_id: recipe.id, recipe_name: recipe.name, output_item_name: recipe.output_name,
      });
      socket.emit('resultAlchemyStationUpdated', JSON.stringify(brew));
    } else if (name === 'requestCollectBrew' && brew && brew.brew_stage !== 0) {
      const output = brew.output_item_name || 'brew';
      Object.assign(brew, { brew_stage: 0, brewed_at: '', recipe_id: '', recipe_name: '', output_item_name: '' });
      socket.emit('resultAlchemyStationUpdated', JSON.stringify(brew));
      socket.emit('resultsV1', JSON.stringify([{ action: 'noticeMessage', message: `You collect 1x ${output}.` }]));
    } else if (name === 'requestPlantSeed' && plot && plot.growth_stage === 0) {
      Object.assign(plot, { growth_stage: 1, seed_item_id: body.seed_item_id, planted_at: new Date().toISOString(), growth_time_minutes: 30 });
      socket.emit('resultFarmPlotUpdated', JSON.stringify(plot));
    } else if (name === 'requestHarvestCrop' && plot && plot.growth_stage !== 0) {
      const crop = plot.crop_name || 'crop';
      Object.assign(plot, { growth_stage: 0, planted_at: '', seed_item_id: '', seed_name: '', crop_name: '' });
      socket.emit('resultFarmPlotUpdated', JSON.stringify(plot));
      socket.emit('resultsV1', JSON.stringify([{ action: 'noticeMessage', message: `You harvest ${crop}.` }]));
    }
    return undefined;
  }

  // One unit after another: its ingredients taken and its start, then kCraftMs later its output
  // and completion, then the next unit.
  craft(socket, who, kind, body) {
    const station = this.of(who)[kind].find((s) => s.id === body.station_id);
    const recipe = (kRecipes[kind] || []).find((r) => r.id === body.recipe_id);
    const total = Number.isInteger(body.quantity) ? Math.max(1, Math.min(100, body.quantity)) : 1;
    if (!station || !recipe) return;
    const info = kKinds[kind];
    const ingredients = ingredientsOf(recipe);
    const send = (name, payload) => {
      if (socket.connected) socket.emit(name, JSON.stringify(payload));
    };
    const unit = (i) => {
      if (!socket.connected) return;
      if (!ingredients.every((g) => this.items.count(g.item_id) >= g.qty)) {
        send('resultCraftCancelled', { character_id: who.characterId, action: info.work, target_id: station.id });
        return;
      }
      for (const g of ingredients) this.items.handIn(g.item_id, g.qty);
      send(info.start, {
        character_id: who.characterId, station_id: station.id, duration: kCraftMs, recipe_name: recipe.name,
        batch_current: i, batch_total: total,
      });
      this.timers.push(setTimeout(() => {
        if (!socket.connected) return;
        const quantity = recipe.output_quantity || 1;
        this.items.make(recipe.output_item_id, quantity);
        send(info.complete, {
          station_id: station.id, recipe_name: recipe.name, output_name: recipe.output_name, quantity,
          batch_remaining: total - i, batch_total: total,
        });
        this.items.sendBag(socket, who);
        this.skills.gain(socket, who.characterId, `skill_${info.work}`);
        if (i < total) unit(i + 1);
      }, kCraftMs));
    };
    unit(1);
  }

  stop() {
    for (const timer of this.timers) clearTimeout(timer);
    this.timers = [];
  }
}

module.exports = { StationWorld };
