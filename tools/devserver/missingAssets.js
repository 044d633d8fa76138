'use strict';
// Asset requests the server answered 404: every one is written to stderr (so a run by hand shows
// what the sample art lacks), and with --test-controls the list is read and cleared through
// /__test/missing-assets (testControls.js). Asset requests are the manifest and anything under
// /client-assets/.

function isAssetPath(path) {
  return path === '/client-manifest.json' || path.startsWith('/client-assets/');
}

class MissingAssets {
  constructor() {
    this.urls = [];
  }

  middleware() {
    return (req, res, next) => {
      if (!isAssetPath(req.path)) return next();
      res.on('finish', () => {
        if (res.statusCode !== 404) return;
        process.stderr.write(`devserver: asset not found: ${req.originalUrl}\n`);
        if (!this.urls.includes(req.originalUrl)) this.urls.push(req.originalUrl);
      });
      next();
    };
  }

  // The request URLs answered 404 since the last clear, each once, in the order first seen.
  list() {
    return [...this.urls];
  }

  clear() {
    this.urls = [];
  }
}

module.exports = { MissingAssets };
