'use strict';
// The cookie session shared by every side of the server ("connect.sid", in memory).
const crypto = require('node:crypto');
const session = require('express-session');

function makeSessionMiddleware() {
  return session({
    name: 'connect.sid',
    // A new secret per run: sessions never outlive the process anyway.
    secret: crypto.randomBytes(32).toString('hex'),
    resave: false,
    saveUninitialized: false,
    rolling: true,
    cookie: { httpOnly: true, sameSite: 'lax', secure: 'auto', maxAge: 24 * 3600 * 1000 },
  });
}

module.exports = { makeSessionMiddleware };
