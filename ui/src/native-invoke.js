// The desktop command bridge: `window.DivadiNative.invoke(command, args)`
// runs one native command and resolves with its reply, or rejects with an
// Error whose message is the native side's Dutch text.
//
// In the desktop window the web view's message handler `divadi` carries the
// call. Opened from the headless stand-in as /#ipc=<token>, the call is posted
// to /invoke/<command> on the page's own origin with that token.
import { ipcToken, loopbackReply, webViewError } from './shell/native-answers.js';
import { unreachable } from './shell/native-bridge.js';

function viaWebView(handler) {
  return (command, args) =>
    handler.postMessage(JSON.stringify({ command, args: args || {} })).then(
      (text) => JSON.parse(text),
      (error) => {
        throw webViewError(error);
      },
    );
}

function viaLoopback(token) {
  return (command, args) =>
    fetch('/invoke/' + encodeURIComponent(command), {
      method: 'POST',
      headers: { Authorization: 'Bearer ' + token, 'Content-Type': 'application/json' },
      body: JSON.stringify(args || {}),
      cache: 'no-store',
    })
      .catch(() => {
        throw new Error(unreachable);
      })
      .then((response) =>
        response.json().catch(() => {
          throw new Error(unreachable);
        }),
      )
      .then(loopbackReply);
}

function chooseInvoke() {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.divadi;
  if (handler) return viaWebView(handler);
  const token = ipcToken(window.location.hash);
  if (token) return viaLoopback(token);
  return () => Promise.reject(new Error(unreachable));
}

if (!window.DivadiNative) window.DivadiNative = Object.freeze({ invoke: chooseInvoke() });
