'use strict';
// The ability bar in the scripted world: "requestSaveAbilityBar" ({"ability_slots": [{ability_id,
// slot}, ...]} as JSON text) is answered with "resultSaveAbilityBar": success and the saved
// slots when every id is an ability the character knows and every slot lies in 1..5, else a
// failure with an error text. Nothing is remembered between connections.

const { payloadOf } = require('./payload');

// `knownIds` gives the ids of the abilities the character knows.
function answerSaveAbilityBar(socket, args, knownIds) {
  const slots = payloadOf(args[0]).ability_slots;
  const known = new Set(knownIds());
  const valid = Array.isArray(slots) && slots.every((s) => s && known.has(s.ability_id)
    && Number.isInteger(s.slot) && s.slot >= 1 && s.slot <= 5);
  const answer = valid
    ? { success: true, error: '', ability_slots: slots.map((s) => ({ slot: s.slot, ability_id: s.ability_id })) }
    : { success: false, error: 'That ability bar cannot be saved.' };
  socket.emit('resultSaveAbilityBar', JSON.stringify(answer));
}

module.exports = { answerSaveAbilityBar };
