'use strict';
// The sample items' icons, 32 x 32 each, drawn from simple shapes so that every kind reads apart
// in a slot: ore, a red potion, bread, a sword, a helmet, a shield, a ring, a scroll, a wolf pelt,
// a gold coin, a bowl of stew, a smith's hammer, the smiths' ingots, bars, nails, dagger and steel sword, a
// rusty dagger, and the merchant's odd curio (a violet gem in a brass cage). Deterministic. Used by tools/make-zone-art.js.

const kIcons = {
  'img/items/copper_ore.png': (dx, dy) => {
    const r = Math.hypot(dx * 1.1, dy * 1.3);
    if (r < 11) return (Math.floor(dx + 20) * 7 + Math.floor(dy + 20) * 3) % 5 === 0 ? [226, 150, 84] : [150, 96, 62];
    return null;
  },
  'img/items/health_potion.png': (dx, dy) => {
    if (dy < -7 && Math.abs(dx) < 3) return dy < -11 ? [140, 100, 60] : [200, 220, 230];
    if (Math.hypot(dx, dy + 1) < 10) return dy < -4 ? [240, 200, 210] : [210, 30, 40];
    return null;
  },
  'img/items/bread.png': (dx, dy) => {
    if (Math.hypot(dx / 1.5, dy) < 9) return Math.abs(dx % 6) < 1 && dy < -2 ? [150, 96, 40] : [214, 160, 80];
    return null;
  },
  'img/items/iron_sword.png': (dx, dy) => {
    const along = (dx - dy) / Math.SQRT2;
    const across = (dx + dy) / Math.SQRT2;
    if (along > -4 && along < 14 && Math.abs(across) < 2.2) return [210, 216, 226];
    if (Math.abs(along + 5) < 1.8 && Math.abs(across) < 7) return [180, 140, 60];
    if (along <= -6 && along > -13 && Math.abs(across) < 1.8) return [110, 70, 40];
    return null;
  },
  'img/items/leather_cap.png': (dx, dy) => {
    if (dy > 6 && dy < 9 && Math.abs(dx) < 13) return [96, 62, 34];
    if (dy <= 6 && Math.hypot(dx, dy - 6) < 12) return [150, 100, 56];
    return null;
  },
  'img/items/wooden_shield.png': (dx, dy) => {
    const r = Math.hypot(dx, dy);
    if (r < 3) return [200, 200, 210];
    if (r < 12) return r > 10.5 ? [90, 90, 96] : [150, 104, 58];
    return null;
  },
  'img/items/silver_ring.png': (dx, dy) => {
    const r = Math.hypot(dx, dy + 2);
    if (Math.hypot(dx, dy + 11) < 3.5) return [80, 170, 230];
    if (r > 6 && r < 9.5) return [214, 220, 232];
    return null;
  },
  'img/items/scroll_of_strike.png': (dx, dy) => {
    if (Math.abs(dx) < 11 && Math.abs(dy) < 9) return Math.abs(dy) % 4 < 1 && Math.abs(dx) < 7 ? [120, 90, 60] : [232, 216, 170];
    if (Math.abs(dx) < 13 && Math.abs(dy) >= 9 && Math.abs(dy) < 12) return [170, 130, 80];
    return null;
  },
  'img/items/wolf_pelt.png': (dx, dy) => {
    if (Math.abs(dx) < 12 - Math.abs(dy) / 3 && Math.abs(dy) < 11) return [128, 128, 134];
    return null;
  },
  'img/items/gold_coin.png': (dx, dy) => {
    const r = Math.hypot(dx, dy);
    if (r < 10) return r > 8 ? [190, 140, 30] : [246, 200, 60];
    return null;
  },
  'img/items/hearty_stew.png': (dx, dy) => {
    if (dy > -2 && dy < 9 && Math.hypot(dx / 13, (dy + 2) / 11) < 1) return [150, 96, 52];  // the bowl
    if (dy > -5 && dy <= -2 && Math.abs(dx) < 12) return Math.hypot(dx + 4, dy + 3) < 2.5 ? [230, 140, 50] : [170, 80, 40];
    if (dy < -7 && dy > -13 && Math.abs(dx - 3 * Math.sin(dy / 2)) < 1) return [220, 220, 220];  // steam
    return null;
  },
  'img/items/smith_hammer.png': (dx, dy) => {
    const along = (dx + dy) / Math.SQRT2, across = (dx - dy) / Math.SQRT2;
    if (along > -12 && along < 8 && Math.abs(across) < 1.8) return [120, 80, 44];  // the haft
    if (Math.abs(along - 8) < 5 && Math.abs(across) < 7) return along > 10.5 ? [200, 204, 214] : [130, 134, 146];
    return null;
  },
  'img/items/iron_ingot.png': (dx, dy) => {
    const half = 12 - Math.max(0, -dy) * 0.5;  // narrower at the top, as cast
    if (dy > -6 && dy < 6 && Math.abs(dx) < half) return dy < -3 ? [196, 200, 210] : [134, 138, 150];
    return null;
  },
  'img/items/copper_bar.png': (dx, dy) => {
    const half = 12 - Math.max(0, -dy) * 0.5;
    if (dy > -6 && dy < 6 && Math.abs(dx) < half) return dy < -3 ? [244, 170, 110] : [196, 110, 60];
    return null;
  },
  'img/items/copper_nails.png': (dx, dy) => {
    for (const x of [-7, 0, 7]) {
      if (Math.abs(dx - x) < 3.5 && Math.abs(dy + 9) < 1.5) return [230, 150, 90];  // the heads
      if (Math.abs(dx - x) < 1 && dy > -8 && dy < 11 - Math.abs(dx - x)) return [196, 110, 60];
    }
    return null;
  },
  'img/items/iron_dagger.png': (dx, dy) => {
    const along = (dx - dy) / Math.SQRT2, across = (dx + dy) / Math.SQRT2;
    if (along > -2 && along < 10 && Math.abs(across) < 2.2 - along / 8) return [200, 206, 216];
    if (Math.abs(along + 3) < 1.5 && Math.abs(across) < 5) return [150, 150, 160];
    if (along <= -4 && along > -10 && Math.abs(across) < 1.6) return [96, 64, 34];
    return null;
  },
  'img/items/rusty_dagger.png': (dx, dy) => {
    const along = (dx - dy) / Math.SQRT2, across = (dx + dy) / Math.SQRT2;
    if (along > -2 && along < 9 && Math.abs(across) < 2.4 - along / 7) {
      const rust = (Math.floor(along * 1.7 + 20) * 5 + Math.floor(across + 20) * 3) % 4 === 0 || along > 6;
      return rust ? [164, 84, 40] : [150, 140, 128];  // a dull blade, pitted with rust
    }
    if (Math.abs(along + 3) < 1.5 && Math.abs(across) < 4.5) return [112, 76, 44];
    if (along <= -4 && along > -10 && Math.abs(across) < 1.6) return [84, 56, 36];
    return null;
  },
  'img/items/steel_sword.png': (dx, dy) => {
    const along = (dx - dy) / Math.SQRT2, across = (dx + dy) / Math.SQRT2;
    if (along > -4 && along < 15 && Math.abs(across) < 2.6) return Math.abs(across) < 0.8 ? [250, 252, 255] : [176, 190, 210];
    if (Math.abs(along + 5) < 1.8 && Math.abs(across) < 8) return [60, 70, 120];
    if (along <= -6 && along > -13 && Math.abs(across) < 1.8) return [40, 40, 60];
    return null;
  },
  'img/items/odd_curio.png': (dx, dy) => {
    const r = Math.hypot(dx, dy + 1);
    if (Math.abs(dy + 13) < 1.5 && Math.abs(dx) < 3) return [196, 156, 70];  // the loop it hangs by
    if (r > 8.5 && r < 11.5 && Math.abs(Math.sin(Math.atan2(dy + 1, dx) * 4)) < 0.7) return [196, 156, 70];
    if (r < 7) return r < 3 && dx < 0 && dy < 0 ? [236, 210, 255] : [150, 70, 200];
    return null;
  },
};

function drawItemIcons(writePng) {
  for (const [rel, paint] of Object.entries(kIcons)) {
    const rgba = new Uint8Array(32 * 32 * 4);
    for (let y = 0; y < 32; y++) {
      for (let x = 0; x < 32; x++) {
        const c = paint(x - 15.5, y - 15.5);
        if (c) rgba.set([...c, 255], (y * 32 + x) * 4);
      }
    }
    writePng(rel, 32, 32, rgba);
  }
}

module.exports = { drawItemIcons };
