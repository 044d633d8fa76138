'use strict';
// File helpers shared by the routes that serve folders: listing, hashing, resolving a
// request path inside a folder, and If-None-Match.
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');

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

// The manifest record of one file: its published path, SHA-256, size and type.
function describeFile(root, rel, published, type) {
  const bytes = fs.readFileSync(path.join(root, rel));
  return { path: published, sha256: sha256(bytes), size: bytes.length, type };
}

// The regular file a percent-encoded request path names inside rootReal (a real path), or
// null when it names nothing there.
function resolveInside(rootReal, encoded) {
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

// Whether the request's If-None-Match names etag; undefined when it has no If-None-Match.
function noneMatchNames(req, etag) {
  const noneMatch = req.get('If-None-Match');
  if (noneMatch === undefined) return undefined;
  return noneMatch.split(',').some((tag) => {
    const t = tag.trim();
    return t === '*' || t === etag || t === `W/${etag}`;
  });
}

module.exports = { listFiles, sha256, describeFile, resolveInside, noneMatchNames };
