// The desktop command bridge: `window.DivadiNative.invoke(command, args)`
// runs one native command and resolves with its reply, or rejects with an
// Error whose message is the native side's Dutch text.
//
// In the desktop window the web view's message handler `divadi` carries the
// call. Opened from the headless stand-in as /#ipc=<token>, the call is posted
// to /invoke/<command> on the page's own origin with that token.
(function () {
  'use strict';
  if (window.DivadiNative) return;

  var unreachable = 'Geen verbinding met de app';

  function viaWebView(handler) {
    return function (command, args) {
      return handler.postMessage(JSON.stringify({ command: command, args: args || {} })).then(
        function (text) {
          return JSON.parse(text);
        },
        function (error) {
          throw new Error(typeof error === 'string' ? error : (error && error.message) || unreachable);
        },
      );
    };
  }

  function viaLoopback(token) {
    return function (command, args) {
      return fetch('/invoke/' + encodeURIComponent(command), {
        method: 'POST',
        headers: { Authorization: 'Bearer ' + token, 'Content-Type': 'application/json' },
        body: JSON.stringify(args || {}),
        cache: 'no-store',
      })
        .catch(function () {
          throw new Error(unreachable);
        })
        .then(function (response) {
          return response.json().catch(function () {
            throw new Error(unreachable);
          });
        })
        .then(function (answer) {
          if (answer && Object.prototype.hasOwnProperty.call(answer, 'ok')) return answer.ok;
          throw new Error((answer && answer.err) || unreachable);
        });
    };
  }

  var handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.divadi;
  var token = /(?:^#|&)ipc=([0-9a-f]{64})(?:&|$)/.exec(window.location.hash);
  var invoke = handler
    ? viaWebView(handler)
    : token
      ? viaLoopback(token[1])
      : function () {
          return Promise.reject(new Error(unreachable));
        };
  window.DivadiNative = Object.freeze({ invoke: invoke });
})();
