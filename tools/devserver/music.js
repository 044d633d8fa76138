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
const fs = require('node:fs');
const express = require('express');
const { typeOf } = require('./assets');
const { listFiles, sha256, describeFile, resolveInside, noneMatchNames } = require('./files');

const kMusicPrefix = 'audio/music/';
const kFileUrl = '/client-assets/{sha256}/{path}';

function musicRouter(musicDir, assetsDir, version) {
  const router = express.Router();
  const musicReal = fs.realpathSync(musicDir);
  const assetsReal = assetsDir ? fs.realpathSync(assetsDir) : '';

  router.get('/client-manifest.json', (req, res) => {
    const files = listFiles(musicReal).map((rel) => describeFile(musicReal, rel, kMusicPrefix + rel, 'music'));
    if (assetsReal) {
      for (const rel of listFiles(assetsReal)) files.push(describeFile(assetsReal, rel, rel, typeOf(rel)));
    }
    const text = JSON.stringify({ version, file_url: kFileUrl, files });
    const etag = `"${sha256(text)}"`;
    res.set('ETag', etag);
    if (noneMatchNames(req, etag) === true) return res.status(304).end();
    res.status(200).type('application/json').send(text);
  });

  const trackRoute = /^\/client-assets\/[^/]+\/audio\/music\/(.+)$/;
  router.get(trackRoute, (req, res, next) => {
    const file = resolveInside(musicReal, req.path.match(trackRoute)[1]);
    if (file === null) return next();
    const bytes = fs.readFileSync(file);
    const etag = `"${sha256(bytes)}"`;
    res.set('ETag', etag);
    if (noneMatchNames(req, etag) === true) return res.status(304).end();
    res.status(200).type('application/octet-stream').send(bytes);
  });

  return router;
}

module.exports = { musicRouter };
