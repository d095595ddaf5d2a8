// The desktop command bridge: `window.DivadiNative.invoke(command, args)`
// runs one native command and resolves with its reply, or rejects with an
// Error whose message is the native side's Dutch text. A streaming command
// takes a `new window.DivadiNative.Channel(onmessage)` among its arguments
// (shell/native-channel.js).
//
// In the desktop window the web view's message handler `divadi` carries the
// call. Opened from the headless stand-in as /#ipc=<token>, the call is posted
// to /invoke/<command> on the page's own origin with that token.
import { ipcToken, loopbackReply, webViewError } from './shell/native-answers.js';
import { unreachable } from './shell/native-bridge.js';
import { Channel, EventStreamReader, channelOf } from './shell/native-channel.js';

// The channels of the web view's calls under way, by number; the native side
// hands each message to `deliver`, which answers whether one still listens.
const listening = new Map();
let lastChannel = 0;

function deliver(number, text) {
  const channel = listening.get(number);
  if (!channel) return false;
  channel.deliver(text);
  return true;
}

function viaWebView(handler) {
  return (command, args) => {
    const channel = channelOf(args);
    const message = { command, args: args || {} };
    if (channel) {
      message.channel = ++lastChannel;
      listening.set(message.channel, channel);
    }
    const done = () => {
      if (channel) listening.delete(message.channel);
    };
    return handler.postMessage(JSON.stringify(message)).then(
      (text) => {
        done();
        return JSON.parse(text);
      },
      (error) => {
        done();
        throw webViewError(error);
      },
    );
  };
}

// The messages of a streamed answer go to the channel as they come; the
// `reply` event settles the call. A stream that ends without it fails.
async function streamedReply(response, channel) {
  const contentType = response.headers.get('Content-Type') || '';
  if (!contentType.startsWith('text/event-stream')) return loopbackReply(await response.json().catch(() => null));
  let reply;
  const reader = new EventStreamReader((name, data) => {
    if (name === 'reply') reply = { text: data };
    else if (name === '' && reply === undefined) channel.deliver(data);
  });
  const decoder = new TextDecoder();
  const body = response.body.getReader();
  try {
    for (;;) {
      const { done, value } = await body.read();
      if (done) break;
      reader.feed(decoder.decode(value, { stream: true }));
    }
    reader.feed(decoder.decode() + '\n');
  } catch {
    throw new Error(unreachable);
  }
  let answer = null;
  try {
    answer = reply === undefined ? null : JSON.parse(reply.text);
  } catch {
    answer = null;
  }
  return loopbackReply(answer);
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
      .then((response) => {
        const channel = channelOf(args);
        if (channel) return streamedReply(response, channel);
        return response.json().then(loopbackReply, () => {
          throw new Error(unreachable);
        });
      });
}

function chooseInvoke() {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.divadi;
  if (handler) return viaWebView(handler);
  const token = ipcToken(window.location.hash);
  if (token) return viaLoopback(token);
  return () => Promise.reject(new Error(unreachable));
}

if (!window.DivadiNative) window.DivadiNative = Object.freeze({ invoke: chooseInvoke(), Channel, deliver });
