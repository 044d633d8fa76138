'use strict';
// A bare WebSocket peer for tests of the client's transport and decoder, mounted only with the
// test controls. The path picks the script: /raw/<script>/... (the client appends its own
// socket.io path to whatever address it is given).
//   echo          sends every frame back as it came (text or binary)
//   headers       sends the raw handshake headers as one JSON text frame: [[name, value], ...]
//   malformed     opens engine.io and socket.io, sends frames the client must refuse, then
//                 42["after","ok"]
//   bad-utf8      opens, then sends a text frame that is not UTF-8
//   silent        opens with a 100 + 100 ms ping span and never pings
//   huge          opens, then sends a text frame of 17 MiB
//   close-empty   opens, then closes with code 1000 and no reason
//   close-reason  opens, then closes with code 4000 "going away for tests"
//   no-open       completes the WebSocket handshake and never sends the engine.io open packet
//   bad-open      sends a malformed open packet and nothing after it
//   zero-ping     opens with a 0 + 0 ms ping span, connects socket.io and never pings
//   second-open   opens, connects socket.io, then sends a second open packet
//   refused-texts for each text it receives, sends back that many texts of just under 16 MB
//                 of 42["resultFlood",[{},{},...]], whose trees are too large for the client
//   accepted-texts for each text "<count> <items>" it receives, sends back that many texts of
//                 42["resultFlood",[{},{},...]] with that many items, each tree within the cap
//   huge-length   answers the upgrade with a reply announcing a 2^62-byte body (no WebSocket)
//   deaf          sends "deaf", then reads nothing until a connection to `wake` arrives
//   wake          lets every deaf peer read again, then sends "woken"
//   heard         answers each text with what deaf peers whose connection has ended received
//                 since the last answer: [{"messages":[{"bytes":n,"whole":true}],"closed":1000}],
//                 a message whole when it is a text of nothing but "x"
const { WebSocketServer } = require('ws');

const kPrefix = '/raw/';

// Deaf peers that have not been woken yet.
const deafPeers = new Set();
// What deaf peers whose connection has ended received, until `heard` reports it.
const deafReports = [];

function openPacket(pingInterval, pingTimeout) {
  return '0' + JSON.stringify({ sid: 'raw', upgrades: [], pingInterval, pingTimeout, maxPayload: 1000000 });
}

const scripts = {
  echo(ws) {
    ws.on('message', (data, isBinary) => ws.send(data, { binary: isBinary }));
  },
  headers(ws, req) {
    const pairs = [];
    for (let i = 0; i + 1 < req.rawHeaders.length; i += 2) pairs.push([req.rawHeaders[i], req.rawHeaders[i + 1]]);
    ws.send(JSON.stringify(pairs));
  },
  malformed(ws) {
    ws.send(openPacket(60000, 60000));
    ws.once('message', () => {
      ws.send('40{"sid":"raw"}');
      for (const frame of ['', '5', '0', '4', '43[]', '42{}', '42[1]', '42/chat,["a"]',
        '42["a","\\ud800"]', '42["a","\\udc00"]', '42' + '['.repeat(1000) + ']'.repeat(1000)]) {
        ws.send(frame);
      }
      ws.send(Buffer.from([0, 1, 2]), { binary: true });
      ws.send('42["after","ok"]');
    });
  },
  'bad-utf8'(ws) {
    ws.send(openPacket(60000, 60000));
    ws.once('message', () => {
      ws.send('40');
      ws.send(Buffer.from([0x34, 0x32, 0x5b, 0x22, 0xc0, 0xaf, 0x22, 0x5d]), { binary: false });
    });
  },
  silent(ws) {
    ws.send(openPacket(100, 100));
    ws.once('message', () => ws.send('40'));
  },
  huge(ws) {
    ws.send(openPacket(60000, 60000));
    ws.once('message', () => {
      ws.send('40');
      ws.send('42["bulk","' + 'x'.repeat(17 << 20) + '"]');
    });
  },
  'refused-texts'(ws) {
    const text = '42["resultFlood",[{}' + ',{}'.repeat((16000000 - 24) / 3) + ']]';
    ws.on('message', (data) => {
      const count = Number(data.toString());
      for (let i = 0; i < count; ++i) ws.send(text);
    });
  },
  'accepted-texts'(ws) {
    ws.on('message', (data) => {
      const [count, items] = data.toString().split(' ').map(Number);
      if (!(count > 0 && items > 0)) return;
      const text = '42["resultFlood",[{}' + ',{}'.repeat(items - 1) + ']]';
      for (let i = 0; i < count; ++i) ws.send(text);
    });
  },
  'close-empty'(ws) {
    ws.send(openPacket(60000, 60000));
    ws.once('message', () => ws.close(1000));
  },
  'close-reason'(ws) {
    ws.send(openPacket(60000, 60000));
    ws.once('message', () => ws.close(4000, 'going away for tests'));
  },
  'no-open'() {},
  'bad-open'(ws) {
    ws.send('0{"sid":"raw","pingInterval":"soon"}');
  },
  'zero-ping'(ws) {
    ws.send(openPacket(0, 0));
    ws.once('message', () => ws.send('40'));
  },
  'second-open'(ws) {
    ws.send(openPacket(60000, 60000));
    ws.once('message', () => {
      ws.send('40');
      setTimeout(() => ws.send(openPacket(60000, 60000)), 50);
    });
  },
  deaf(ws) {
    ws.pause();
    deafPeers.add(ws);
    const messages = [];
    ws.on('message', (data, isBinary) => {
      messages.push({ bytes: data.length, whole: !isBinary && /^x*$/.test(data.toString()) });
    });
    ws.on('close', (closed) => {
      deafPeers.delete(ws);
      deafReports.push({ messages, closed });
    });
    ws.send('deaf');
  },
  wake(ws) {
    for (const peer of deafPeers) peer.resume();
    deafPeers.clear();
    ws.send('woken');
  },
  heard(ws) {
    ws.on('message', () => ws.send(JSON.stringify(deafReports.splice(0))));
  },
};

// Scripts that answer the upgrade request with a plain HTTP reply of their own.
const replies = {
  'huge-length': 'HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 4611686018427387904\r\n\r\nxyz',
};

function attachRawPeer(server) {
  const wss = new WebSocketServer({ noServer: true, maxPayload: 64 << 20 });
  server.on('upgrade', (req, socket, head) => {
    if (!req.url.startsWith(kPrefix)) return;
    const name = req.url.slice(kPrefix.length).split(/[/?]/)[0];
    if (replies[name]) {
      socket.on('error', () => {});
      socket.write(replies[name]);
      return;
    }
    const script = scripts[name];
    if (!script) {
      socket.end('HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n');
      return;
    }
    wss.handleUpgrade(req, socket, head, (ws) => {
      ws.on('error', () => {});
      script(ws, req);
    });
  });
}

module.exports = { attachRawPeer };
