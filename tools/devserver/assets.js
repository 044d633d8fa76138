'use strict';
// The client's asset files, served from a folder (--assets <dir>):
//   GET /client-manifest.json              every file of the folder with its SHA-256, size and type
//   GET /client-assets/<token>/<path>      one file; any token is accepted
// Files carry a strong ETag (their SHA-256 in quotes) and Last-Modified; a request whose
// If-None-Match names the ETag, or (without If-None-Match) whose If-Modified-Since is not
// older than the file, gets 304. Files are read on every request, so a test may change the
// folder while the server runs. To make a path fail (404, 500, a dropped connection, a
// download that stalls), script it through the test controls' /__test/respond.
const fs = require('node:fs');
const path = require('node:path');
const express = require('express');
const { listFiles, sha256, describeFile, resolveInside, noneMatchNames } = require('./files');

const kAssetPrefix = '/client-assets/';

function typeOf(rel) {
  if (rel.startsWith('audio/music/')) return 'music';
  const ext = path.extname(rel).toLowerCase();
  if (['.png', '.webp', '.jpg', '.jpeg', '.gif'].includes(ext)) return 'image';
  if (['.ogg', '.wav', '.mp3'].includes(ext)) return 'sound';
  return 'data';
}

function notModified(req, etag, mtime) {
  const named = noneMatchNames(req, etag);
  if (named !== undefined) return named;
  const since = Date.parse(req.get('If-Modified-Since') ?? '');
  return !Number.isNaN(since) && Math.floor(mtime.getTime() / 1000) <= Math.floor(since / 1000);
}

function assetsRouter(root, version) {
  const router = express.Router();
  const rootReal = fs.realpathSync(root);

  router.get('/client-manifest.json', (req, res) => {
    const files = listFiles(rootReal).map((rel) => describeFile(rootReal, rel, rel, typeOf(rel)));
    res.json({ version, file_url: '/client-assets/{sha256}/{path}', files });
  });

  router.get(/^\/client-assets\//, (req, res) => {
    const rest = req.path.slice(kAssetPrefix.length);
    const slash = rest.indexOf('/');
    const file = slash > 0 ? resolveInside(rootReal, rest.slice(slash + 1)) : null;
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

module.exports = { assetsRouter, typeOf };
