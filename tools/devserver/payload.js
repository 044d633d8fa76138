'use strict';
// The body of a request: socket.io hands the client's JSON text (or, from a test peer, a value)
// as the first argument; a list stands for its first element. Anything unreadable is an empty
// object, so a handler reads missing fields rather than failing.

function payloadOf(arg) {
  let value = arg;
  if (typeof value === 'string') {
    try {
      value = JSON.parse(value);
    } catch (error) {
      return {};
    }
  }
  if (Array.isArray(value)) value = value[0];
  return value && typeof value === 'object' ? value : {};
}

module.exports = { payloadOf };
