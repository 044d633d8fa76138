'use strict';
// The web pages: login form with an anti-forgery token, and the pages a login redirects to.
const crypto = require('node:crypto');
const express = require('express');

function escapeHtml(text) {
  return String(text).replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

function page(title, body) {
  return `<!doctype html>\n<html><head><meta charset="utf-8"><title>${escapeHtml(title)}</title></head>\n<body>\n${body}\n</body></html>\n`;
}

function loginPage(token, message) {
  const note = message ? `<p class="error">${escapeHtml(message)}</p>\n` : '';
  return page('Log in', `<h1>Log in</h1>
${note}<form method="post" action="/login">
  <input type="hidden" name="_csrf" value="${escapeHtml(token)}">
  <label>Username <input name="username" autocomplete="username"></label>
  <label>Password <input name="password" type="password" autocomplete="current-password"></label>
  <button type="submit">Log in</button>
</form>`);
}

// Kept for the test controls' request log.
function keepRawBody(req, res, buf) {
  req.rawBody = buf.toString('utf8');
}

function csrfTokenOf(req) {
  if (!req.session.csrf) req.session.csrf = crypto.randomBytes(24).toString('base64url');
  return req.session.csrf;
}

function sameText(a, b) {
  const left = Buffer.from(String(a));
  const right = Buffer.from(String(b));
  return left.length === right.length && crypto.timingSafeEqual(left, right);
}

function webRouter(store) {
  const router = express.Router();

  router.get('/login', (req, res) => {
    res.type('html').send(loginPage(csrfTokenOf(req)));
  });

  const form = express.urlencoded({ extended: false, limit: '16kb', verify: keepRawBody });

  router.post('/login', form, (req, res, next) => {
    const form = req.body && typeof req.body === 'object' ? req.body : {};
    if (!req.session.csrf || typeof form._csrf !== 'string' || !sameText(form._csrf, req.session.csrf)) {
      res.status(403).type('html').send(page('Session expired', '<p>Your login session expired (session_expired). Please reload the page.</p>'));
      return;
    }
    const account = typeof form.username === 'string' ? store.account(form.username) : undefined;
    if (!account || typeof form.password !== 'string' || !sameText(form.password, account.password)) {
      res.status(400).type('html').send(loginPage(csrfTokenOf(req), 'Invalid username or password.'));
      return;
    }
    if (account.banned) {
      res.status(403).type('html').send(page('Banned', '<p>This account has been banned.</p>'));
      return;
    }
    if (!account.verified) {
      res.redirect(302, '/verify-pending');
      return;
    }
    // A fresh session id at login, as any careful site does.
    req.session.regenerate((err) => {
      if (err) return next(err);
      req.session.user = account.username;
      res.redirect(302, '/dashboard');
    });
  });

  router.get('/dashboard', (req, res) => {
    if (!req.session.user) return res.redirect(302, '/login');
    res.type('html').send(page('Dashboard', `<p>Signed in as ${escapeHtml(req.session.user)}.</p>`));
  });

  router.get('/verify-pending', (req, res) => {
    res.type('html').send(page('Verify your email', '<p>Please verify your email address first.</p>'));
  });

  router.get('/register', (req, res) => {
    res.type('html').send(page('Register', '<p>Registration is closed on the development server.</p>'));
  });

  return router;
}

module.exports = { webRouter };
