'use strict';
// The client's update feed, served from a folder (--updates <dir>) under /downloads/linux/:
// the feed document "feed.json" and the packages it names (tools/make-update-package writes
// both). Packages are served with byte ranges (206), as the client fetches them. Files are
// read on every request, so a test may change the folder while the server runs.
const express = require('express');

const kFeedPath = '/downloads/linux';

function updatesRouter(root) {
  const router = express.Router();
  router.use(kFeedPath, express.static(root, {
    index: false,
    dotfiles: 'ignore',
    etag: false,
    lastModified: false,
    cacheControl: false,
    acceptRanges: true,
    fallthrough: false,
  }));
  // Missing files and unsatisfiable ranges answer plainly (with their Content-Range), unlogged.
  router.use(kFeedPath, (err, req, res, next) => { // eslint-disable-line no-unused-vars
    for (const [name, value] of Object.entries(err.headers || {})) res.set(name, value);
    res.status(err.status || 500).type('text/plain').send(err.status === 404 ? 'not found' : 'cannot serve this');
  });
  return router;
}

module.exports = { updatesRouter, kFeedPath };
