'use strict';
// Development server: plays the Talmire web service on 127.0.0.1 for tests and local runs.
//
//   node server.js --port 8080 [--cert server.pem --key server.key] [--test-controls] [--watch-stdin]
//                  [--assets <dir> [--asset-version <text>]] [--music <dir>] [--updates <dir>]
//
// --port 0 takes any free port. Once listening it prints one line to stdout:
//   listening on http://127.0.0.1:<port>      (https:// with --cert and --key)
// --watch-stdin makes it exit when its standard input closes, so it never outlives the
// process that started it.
const fs = require('node:fs');
const http = require('node:http');
const https = require('node:https');
const express = require('express');

const { makeSessionMiddleware } = require('./session');
const { Store } = require('./store');
const { webRouter } = require('./web');
const { charactersRouter } = require('./characters');
const { TestControls, kPrefix } = require('./testControls');
const { MissingAssets } = require('./missingAssets');
const { assetsRouter } = require('./assets');
const { musicRouter } = require('./music');
const { updatesRouter } = require('./updates');
const { GameServer } = require('./game');

function parseArgs(argv) {
  const options = { port: 8080, cert: '', key: '', testControls: false, watchStdin: false, assets: '', assetVersion: 'dev' };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) throw new Error(`${arg} needs a value`);
      return argv[++i];
    };
    if (arg === '--port') options.port = Number(value());
    else if (arg === '--cert') options.cert = value();
    else if (arg === '--key') options.key = value();
    else if (arg === '--test-controls') options.testControls = true;
    else if (arg === '--watch-stdin') options.watchStdin = true;
    else if (arg === '--assets') options.assets = value();
    else if (arg === '--asset-version') options.assetVersion = value();
    else if (arg === '--music') options.music = value();
    else if (arg === '--updates') options.updates = value();
    else throw new Error(`unknown option ${arg}`);
  }
  if (!Number.isInteger(options.port) || options.port < 0 || options.port > 65535) {
    throw new Error('--port must be 0 to 65535');
  }
  if (Boolean(options.cert) !== Boolean(options.key)) throw new Error('--cert and --key go together');
  return options;
}

function main() {
  let options;
  try {
    options = parseArgs(process.argv.slice(2));
  } catch (err) {
    process.stderr.write(`devserver: ${err.message}\n`);
    process.exit(2);
  }
  const secure = Boolean(options.cert);
  const store = new Store();
  const app = express();
  app.disable('x-powered-by');
  app.set('etag', false);

  let server;
  const origin = () => `${secure ? 'https' : 'http'}://127.0.0.1:${server.address().port}`;

  const missingAssets = new MissingAssets();
  app.use(missingAssets.middleware());
  const controls = options.testControls ? new TestControls(store, missingAssets) : null;
  const game = new GameServer(store);
  if (controls) {
    app.use(controls.logger());
    app.use(`${kPrefix}/game`, game.controlRouter());
    app.use(kPrefix, controls.router());
    app.use(controls.scripted());
  }
  const sessionMiddleware = makeSessionMiddleware();
  app.use(sessionMiddleware);
  app.use(webRouter(store));
  app.use('/api/characters', charactersRouter(store, origin));
  if (options.music) app.use(musicRouter(options.music, options.assets, options.assetVersion));
  if (options.assets) app.use(assetsRouter(options.assets, options.assetVersion));
  if (options.updates) app.use(updatesRouter(options.updates));

  server = secure
    ? https.createServer({ cert: fs.readFileSync(options.cert), key: fs.readFileSync(options.key) }, app)
    : http.createServer(app);
  game.attach(server, sessionMiddleware, { testControls: options.testControls });
  server.on('error', (err) => {
    process.stderr.write(`devserver: ${err.message}\n`);
    process.exit(1);
  });
  server.listen(options.port, '127.0.0.1', () => {
    process.stdout.write(`listening on ${origin()}\n`);
  });

  const stop = () => process.exit(0);
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
  if (options.watchStdin) {
    process.stdin.on('end', stop);
    process.stdin.on('error', stop);
    process.stdin.resume();
  }
}

main();
