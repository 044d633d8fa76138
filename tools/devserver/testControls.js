'use strict';
// Test-only controls, mounted only with --test-controls. Under /__test:
//   POST /__test/reset      forget scripted replies and logged requests; fresh accounts
//   POST /__test/respond    queue a scripted reply for the next request(s) to a method and path:
//        {"method": "POST", "path": "/login", "times": 1,
//         "status": 403, "headers": [["Set-Cookie", "a=b"]], "body": "...",
//         "bodyBytes": 0,          // send this many bytes of "x" as the body instead
//         "action": ""}            // "close": drop the connection without a reply;
//                                  // "garbage": write bytes that are not HTTP, then close;
//                                  // "stall": never answer; "stall-body": send the head
//                                  // and part of the body, then never finish;
//                                  // "hold": keep the request until /__test/release,
//                                  // then let the real route answer it
//   GET  /__test/requests   every request since the last reset (test routes excluded):
//        [{"method", "url", "headers": [[name, value], ...], "body"}]
//   GET  /__test/stalled?count=N&ms=M   answers once N requests are stalled (or after M ms,
//                                  30 s when not given, with 504)
//   POST /__test/release    lets every held request through to its real route
//   GET  /__test/missing-assets   the asset requests answered 404 since the last reset, each
//        URL once: {"missing": ["/client-assets/<token>/<path>", ...]} (missingAssets.js)
const express = require('express');

const kPrefix = '/__test';

class TestControls {
  constructor(store, missingAssets) {
    this.store = store;
    this.missingAssets = missingAssets;
    this.reset();
  }

  reset() {
    for (const socket of this.stalled || []) socket.destroy();
    for (const next of this.held || []) next();
    this.scripts = [];
    this.requests = [];
    this.stalled = new Set();
    this.held = [];
    this.waiters = [];
    this.store.reset();
    this.missingAssets.clear();
  }

  // Records each request once it is answered or dropped.
  logger() {
    return (req, res, next) => {
      if (req.path.startsWith(kPrefix)) return next();
      const entry = { method: req.method, url: req.originalUrl, headers: pairs(req.rawHeaders), body: '' };
      let recorded = false;
      const record = () => {
        if (recorded) return;
        recorded = true;
        entry.body = req.rawBody ?? '';
        this.requests.push(entry);
      };
      res.on('finish', record);
      res.on('close', record);
      next();
    };
  }

  // Serves a queued scripted reply instead of the real route.
  scripted() {
    return (req, res, next) => {
      const index = this.scripts.findIndex((s) => s.method === req.method && s.path === req.path);
      if (index < 0) return next();
      const script = this.scripts[index];
      if (--script.times <= 0) this.scripts.splice(index, 1);
      const chunks = [];
      req.on('data', (chunk) => chunks.push(chunk));
      req.on('end', () => {
        req.rawBody = Buffer.concat(chunks).toString('utf8');
        if (script.action === 'hold') {
          this.held.push(next);
          return;
        }
        this.play(script, req, res);
      });
    };
  }

  play(script, req, res) {
    const socket = req.socket;
    switch (script.action) {
      case 'close':
        socket.destroy();
        return;
      case 'garbage':
        socket.end('\x00\x01 this is not HTTP at all \xff\r\n\r\n');
        return;
      case 'stall':
        this.stall(socket);
        return;
      case 'stall-body':
        res.writeHead(script.status, { 'Content-Length': 1 << 20, 'Content-Type': 'application/octet-stream' });
        res.write('x'.repeat(1024));
        this.stall(socket);
        return;
      default:
        break;
    }
    res.status(script.status);
    for (const [name, value] of script.headers) res.append(name, value);
    if (script.bodyBytes > 0) {
      sendBytes(res, script.bodyBytes);
    } else {
      res.end(script.body);
    }
  }

  stall(socket) {
    this.stalled.add(socket);
    socket.on('close', () => this.stalled.delete(socket));
    this.wake();
  }

  wake() {
    this.waiters = this.waiters.filter((w) => {
      if (this.stalled.size < w.count) return true;
      clearTimeout(w.timer);
      w.res.json({ ok: true, stalled: this.stalled.size });
      return false;
    });
  }

  router() {
    const router = express.Router();
    router.use(express.json({ limit: '1mb' }));

    router.post('/reset', (req, res) => {
      this.reset();
      res.json({ ok: true });
    });

    router.post('/respond', (req, res) => {
      const s = req.body || {};
      if (typeof s.method !== 'string' || typeof s.path !== 'string') {
        return res.status(400).json({ ok: false, error: 'method and path are required' });
      }
      let headers = s.headers || [];
      if (!Array.isArray(headers)) headers = Object.entries(headers);
      this.scripts.push({
        method: s.method.toUpperCase(),
        path: s.path,
        times: Number.isInteger(s.times) && s.times > 0 ? s.times : 1,
        status: Number.isInteger(s.status) ? s.status : 200,
        headers,
        body: typeof s.body === 'string' ? s.body : '',
        bodyBytes: Number.isInteger(s.bodyBytes) ? s.bodyBytes : 0,
        action: typeof s.action === 'string' ? s.action : '',
      });
      res.json({ ok: true });
    });

    router.get('/requests', (req, res) => res.json(this.requests));

    router.get('/missing-assets', (req, res) => res.json({ missing: this.missingAssets.list() }));

    router.post('/release', (req, res) => {
      const held = this.held;
      this.held = [];
      for (const next of held) next();
      res.json({ ok: true, released: held.length });
    });

    router.get('/stalled', (req, res) => {
      const count = Math.max(1, parseInt(req.query.count, 10) || 1);
      // Node's timers hold at most 2^31 - 1 ms.
      const ms = Math.min(Math.max(1, parseInt(req.query.ms, 10) || 30000), 2147483647);
      const waiter = { count, res };
      waiter.timer = setTimeout(() => {
        this.waiters = this.waiters.filter((w) => w !== waiter);
        res.status(504).json({ ok: false, stalled: this.stalled.size });
      }, ms);
      this.waiters.push(waiter);
      this.wake();
    });

    return router;
  }
}

function pairs(raw) {
  const out = [];
  for (let i = 0; i + 1 < raw.length; i += 2) out.push([raw[i], raw[i + 1]]);
  return out;
}

function sendBytes(res, total) {
  res.setHeader('Content-Length', total);
  res.setHeader('Content-Type', 'application/octet-stream');
  const chunk = Buffer.alloc(64 * 1024, 'x');
  let left = total;
  const pump = () => {
    while (left > 0) {
      const part = left >= chunk.length ? chunk : chunk.subarray(0, left);
      left -= part.length;
      if (!res.write(part)) return res.once('drain', pump);
    }
    res.end();
  };
  res.on('close', () => { left = 0; });
  pump();
}

module.exports = { TestControls, kPrefix };
