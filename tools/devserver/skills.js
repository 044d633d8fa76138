'use strict';
// The characters' gathering and crafting skills, which mining and crafting raise. Values count
// hundredths of a level, as the client reads them: every mine or craft adds a tenth of a level
// ("resultSkillGain" {skill_name, skill_value}). One book per server run, so a character keeps
// what it has learnt across connections; the world state's characters carry it.

const kGainPerWork = 10;

class SkillBook {
  constructor() {
    this.skills = new Map();  // character id -> {skill_<name>: value}
  }

  of(characterId) {
    if (!this.skills.has(characterId)) this.skills.set(characterId, {});
    return this.skills.get(characterId);
  }

  // Raises `skill` ("skill_mining", ...) of the socket's character and tells its client.
  gain(socket, characterId, skill) {
    const skills = this.of(characterId);
    skills[skill] = (skills[skill] || 0) + kGainPerWork;
    socket.emit('resultSkillGain', JSON.stringify({ character_id: characterId, skill_name: skill, skill_value: skills[skill] }));
  }

  // The world state's characters with the skills the character has learnt on its own record.
  withSkills(characters, characterId) {
    return characters.map((c) => (c.id === characterId ? { ...c, ...this.of(characterId) } : c));
  }
}

module.exports = { SkillBook };
