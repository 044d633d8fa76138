'use strict';
// The character REST interface under /api/characters.
// Every reply is an envelope: {"ok": true, ...} or {"ok": false, "error": "<code>", ...}.
const express = require('express');
const data = require('./data');

// Kept for the test controls' request log.
function keepRawBody(req, res, buf) {
  req.rawBody = buf.toString('utf8');
}

function fail(res, status, error, extra = {}) {
  res.status(status).json({ ok: false, error, ...extra });
}

function summary(character) {
  return { ...character };
}

function countsFor(account) {
  return { max: data.maxCharacters, count: account.characters.length };
}

// origin: a function giving this server's own address ("http://127.0.0.1:PORT"), where the
// game server answers too.
function connectInfo(origin) {
  return { socket_url: origin(), asset_version: data.assetVersion };
}

function checkPoints(values, rule) {
  if (!values || typeof values !== 'object' || Array.isArray(values)) return false;
  let sum = 0;
  for (const key of rule.keys) {
    const v = values[key];
    if (!Number.isInteger(v) || v < rule.min || v > rule.max) return false;
    sum += v;
  }
  return sum === rule.total && Object.keys(values).every((k) => rule.keys.includes(k));
}

function checkAppearance(appearance) {
  const options = data.creationOptions.appearance;
  if (!appearance || typeof appearance !== 'object') return false;
  const has = (list, key) => list.some((o) => o.key === key);
  const styles = options.hair_styles[appearance.body_type] || [];
  return options.body_types.includes(appearance.body_type) &&
    has(options.races, appearance.race) &&
    has(options.skin_tones, appearance.skin_tone) &&
    (styles.includes(appearance.hair_style) || appearance.hair_style === 'bald') &&
    has(options.hair_colors, appearance.hair_color);
}

function checkName(name) {
  const rule = data.creationOptions.name;
  if (typeof name !== 'string') return 'name_invalid';
  const trimmed = name.trim();
  if (trimmed.length < rule.min_length || trimmed.length > rule.max_length) return 'name_invalid';
  if (!new RegExp(rule.pattern).test(trimmed)) return 'name_invalid';
  return '';
}

function charactersRouter(store, origin) {
  const router = express.Router();
  router.use(express.json({ limit: '64kb', verify: keepRawBody }));

  router.use((req, res, next) => {
    const account = req.session.user ? store.account(req.session.user) : undefined;
    if (!account) return fail(res, 401, 'not_authenticated');
    if (account.banned) return fail(res, 403, 'banned');
    req.account = account;
    next();
  });

  router.get('/', (req, res) => {
    res.json({
      ok: true,
      ...countsFor(req.account),
      connect: connectInfo(origin),
      characters: req.account.characters.map(summary),
    });
  });

  router.get('/options', (req, res) => {
    res.json({ ok: true, ...countsFor(req.account), ...structuredClone(data.creationOptions) });
  });

  router.post('/release', (req, res) => {
    delete req.session.characterId;
    res.json({ ok: true });
  });

  router.post('/', (req, res) => {
    const body = req.body;
    if (!body || typeof body !== 'object' || Array.isArray(body)) return fail(res, 400, 'invalid_request');
    if (req.account.characters.length >= data.maxCharacters) return fail(res, 403, 'cap_reached');
    const fields = {};
    const nameError = checkName(body.name);
    if (nameError) fields.name = nameError;
    else if (store.nameTaken(body.name.trim())) fields.name = 'name_taken';
    if (!checkAppearance(body.appearance)) fields.appearance = 'invalid_appearance';
    if (!checkPoints(body.stats, data.creationOptions.stats)) fields.stats = 'invalid_stats';
    if (!checkPoints(body.skills, data.creationOptions.skills)) fields.skills = 'invalid_skills';
    if (Object.keys(fields).length > 0) return fail(res, 400, 'invalid_fields', { fields });
    const character = {
      id: store.newCharacterId(),
      name: body.name.trim(),
      zone: { name: 'Mistvale' },
      last_played_at: '',
      is_layered: true,
      layered_appearance: data.layeredLook(body.appearance),
    };
    req.account.characters.push(character);
    res.status(201).json({ ok: true, id: character.id, character: summary(character) });
  });

  function owned(req, res) {
    const character = req.account.characters.find((c) => c.id === req.params.id);
    if (!character) fail(res, 404, 'not_owner');
    return character;
  }

  router.post('/:id/select', (req, res) => {
    const character = owned(req, res);
    if (!character) return;
    req.session.characterId = character.id;
    res.json({
      ok: true,
      character: { id: character.id, name: character.name, zone: character.zone },
      connect: connectInfo(origin),
    });
  });

  router.post('/:id/delete', (req, res) => {
    const character = owned(req, res);
    if (!character) return;
    const password = req.body && typeof req.body === 'object' ? req.body.password : undefined;
    if (typeof password !== 'string' || password !== req.account.password) {
      return fail(res, 403, 'wrong_password');
    }
    if (req.session.characterId === character.id) delete req.session.characterId;
    req.account.characters = req.account.characters.filter((c) => c !== character);
    res.json({ ok: true });
  });

  router.use((req, res) => fail(res, 404, 'invalid_request'));

  // A body that is not JSON, or any other error inside the interface.
  router.use((err, req, res, next) => {
    if (res.headersSent) return next(err);
    if (err.type === 'entity.parse.failed' || err.status === 400) return fail(res, 400, 'invalid_request');
    return fail(res, 500, 'server_error');
  });

  return router;
}

module.exports = { charactersRouter };
