'use strict';
// The client's asset files, served from a folder (--assets <dir>):
//   GET /client-manifest.json              every file of the folder with its SHA-256, size and type
//   GET /client-assets/<token>/<path>      one file; any token is accepted
// Files carry a strong ETag (their SHA-256 in quotes) and Last-Modified; a request whose
// If-None-Match names the ETag, or (without If-None-Match) whose If-Modified-Since is not
// older than the file, gets 304. Files are read on every request, so a test may change the
// folder while the server runs. To make a path fail (404, 500, a dropped connection, a
// download that stalls), script it through the test controls' /__test/respond.
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const express = require('express');

const kAssetPrefix = '/client-assets/';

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

function typeOf(rel) {
  if (rel.startsWith('music/')) return 'music';
  const ext = path.extname(rel).toLowerCase();
  if (['.png', '.webp', '.jpg', '.jpeg', '.gif'].includes(ext)) return 'image';
  if (['.ogg', '.wav', '.mp3'].includes(ext)) return 'sound';
  return 'data';
}

// The file a request path names, or null when it does not name a regular file inside root.
function resolveAsset(rootReal, encoded) {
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

function notModified(req, etag, mtime) {
  const noneMatch = req.get('If-None-Match');
  if (noneMatch !== undefined) {
    return noneMatch.split(',').some((tag) => {
      const t = tag.trim();
      return t === '*' || t === etag || t === `W/${etag}`;
    });
  }
  const since = Date.parse(req.get('If-Modified-Since') ?? '');
  return !Number.isNaN(since) && Math.floor(mtime.getTime() / 1000) <= Math.floor(since / 1000);
}

function assetsRouter(root, version) {
  const router = express.Router();
  const rootReal = fs.realpathSync(root);

  router.get('/client-manifest.json', (req, res) => {
    const files = listFiles(rootReal).map((rel) => {
      const bytes = fs.readFileSync(path.join(rootReal, rel));
      return { path: rel, sha256: sha256(bytes), size: bytes.length, type: typeOf(rel) };
    });
    res.json({ version, file_url: '/client-assets/{sha256}/{path}', files });
  });

  router.get(/^\/client-assets\//, (req, res) => {
    const rest = req.path.slice(kAssetPrefix.length);
    const slash = rest.indexOf('/');
    const file = slash > 0 ? resolveAsset(rootReal, rest.slice(slash + 1)) : null;
    if (file === null) return res.status(404).type('text/plain').send('not found');

    const bytes = fs.readFileSync(file);
    const mtime = fs.statSync(file).mtime;
    const etag = `"${sha256(bytes)}"`;
    res.set('ETag', etag);
    res.set('Last-Modified', mtime.toUTCString());
    if (notModified(req, etag, mtime)) return res.status(304).end();
    res.status(200).type('application/octet-stream').send(bytes);
  });

  return router;
}

module.exports = { assetsRouter };
