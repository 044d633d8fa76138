'use strict';
// Using a consumable in the scripted world: every use succeeds and starts the potion cooldown,
// given as an absolute time in milliseconds since 1970 on the server's clock, as the game server
// sends it. The food cooldown is left out, so a running one stays as it is.

const kPotionCooldownMs = 30000;

function useConsumableResult(now = Date.now()) {
  return { success: true, message: 'You drink the potion.', potion_cooldown_until: now + kPotionCooldownMs };
}

module.exports = { useConsumableResult, kPotionCooldownMs };
