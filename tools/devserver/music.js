'use strict';
// Zone music, served from a folder (--music <dir>). Every regular file of the folder is a
// track published as "audio/music/<file>" with type "music".
//   GET /client-manifest.json
//        the tracks, plus the files of the --assets folder when one is served; the document
//        carries a strong ETag (the SHA-256 of its text), and a request whose If-None-Match
//        names it gets 304. The folder is read on every request, so a test changes the
//        published music (and with it the ETag) by changing the folder.
//   GET /client-assets/<sha256>/audio/music/<path>
//        one track, at the manifest's address pattern; the path is percent-encoded (names may
//        hold spaces). Paths the folder does not hold fall through to the asset files.
// Failing answers (404, 503, a dropped or stalled download) are scripted through the test
// controls' /__test/respond, which run before these routes.
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const express = require('express');

const kMusicPrefix = 'audio/music/';
const kFileUrl = '/client-assets/{sha256}/{path}';

// Folder-relative paths of every regular file under root, with forward slashes, sorted.
function listFiles(root) {
  const out = [];
  const walk = (dir, prefix) => {
    for (const item of fs.readdirSync(dir, { withFileTypes: true })) {
      if (item.name.startsWith('.')) continue;
      const rel = prefix + item.name;
      if (item.isDirectory()) walk(path.join(dir, item.name), rel + '/');
      else if (item.isFile()) out.push(rel);
    }
  };
  walk(root, '');
  return out.sort();
}

function sha256(bytes) {
  return crypto.createHash('sha256').update(bytes).digest('hex');
}

function describe(root, rel, published, type) {
  const bytes = fs.readFileSync(path.join(root, rel));
  return { path: published, sha256: sha256(bytes), size: bytes.length, type };
}

function assetType(rel) {
  const ext = path.extname(rel).toLowerCase();
  if (['.png', '.webp', '.jpg', '.jpeg', '.gif'].includes(ext)) return 'image';
  if (['.ogg', '.wav', '.mp3'].includes(ext)) return 'sound';
  return 'data';
}

// The track a percent-encoded request path names, or null when it is not a regular file
// inside root.
function resolveTrack(rootReal, encoded) {
  const segments = [];
  for (const raw of encoded.split('/')) {
    let segment;
    try {
      segment = decodeURIComponent(raw);
    } catch {
      return null;
    }
    if (segment === '' || segment === '.' || segment === '..' || /[\\/\0]/.test(segment)) return null;
    segments.push(segment);
  }
  if (segments.length === 0) return null;
  let real;
  try {
    real = fs.realpathSync(path.join(rootReal, ...segments));
  } catch {
    return null;
  }
  if (!real.startsWith(rootReal + path.sep)) return null;
  const stat = fs.statSync(real, { throwIfNoEntry: false });
  return stat && stat.isFile() ? real : null;
}

function matchesTag(req, etag) {
  const noneMatch = req.get('If-None-Match');
  if (noneMatch === undefined) return false;
  return noneMatch.split(',').some((tag) => {
    const t = tag.trim();
    return t === '*' || t === etag || t === `W/${etag}`;
  });
}

function musicRouter(musicDir, assetsDir, version) {
  const router = express.Router();
  const musicReal = fs.realpathSync(musicDir);
  const assetsReal = assetsDir ? fs.realpathSync(assetsDir) : '';

  router.get('/client-manifest.json', (req, res) => {
    const files = listFiles(musicReal).map((rel) => describe(musicReal, rel, kMusicPrefix + rel, 'music'));
    if (assetsReal) {
      for (const rel of listFiles(assetsReal)) files.push(describe(assetsReal, rel, rel, assetType(rel)));
    }
    const text = JSON.stringify({ version, file_url: kFileUrl, files });
    const etag = `"${sha256(text)}"`;
    res.set('ETag', etag);
    if (matchesTag(req, etag)) return res.status(304).end();
    res.status(200).type('application/json').send(text);
  });

  const trackRoute = /^\/client-assets\/[^/]+\/audio\/music\/(.+)$/;
  router.get(trackRoute, (req, res, next) => {
    const file = resolveTrack(musicReal, req.path.match(trackRoute)[1]);
    if (file === null) return next();
    const bytes = fs.readFileSync(file);
    const etag = `"${sha256(bytes)}"`;
    res.set('ETag', etag);
    if (matchesTag(req, etag)) return res.status(304).end();
    res.status(200).type('application/octet-stream').send(bytes);
  });

  return router;
}

module.exports = { musicRouter };
