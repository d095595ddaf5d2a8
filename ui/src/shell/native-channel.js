// The channel of a streaming native command (such as `mirl_turn`): the page
// makes one, passes it as one of the command's arguments, and its
// `onmessage` gets each message of the command (parsed JSON) before the
// command's reply settles the call. In the arguments it travels as the
// marker the native side knows; at most one argument of a call is a channel.
//
// Headless, the stand-in answers such a call as a server-sent event stream:
// one `data:` event per message, then the event `reply` with {"ok": ...} or
// {"err": ...}. `EventStreamReader` reads that stream from its text pieces.

export const channelMarker = '__channel__';

export class Channel {
  constructor(onmessage) {
    this.onmessage = typeof onmessage === 'function' ? onmessage : null;
  }

  // Delivers one message text; a message that is no JSON is dropped.
  deliver(text) {
    let message;
    try {
      message = JSON.parse(text);
    } catch {
      return;
    }
    if (this.onmessage) this.onmessage(message);
  }

  toJSON() {
    return channelMarker;
  }
}

// The channel among a call's arguments, or null.
export function channelOf(args) {
  if (!args || typeof args !== 'object') return null;
  return Object.values(args).find((value) => value instanceof Channel) || null;
}

// Takes the stream's text as it arrives; calls `onEvent(name, data)` for each
// complete event (name '' for a plain `data:` event).
export class EventStreamReader {
  constructor(onEvent) {
    this.onEvent = onEvent;
    this.rest = '';
    this.name = '';
    this.data = null;
  }

  feed(text) {
    this.rest += text;
    let end;
    while ((end = this.rest.indexOf('\n')) >= 0) {
      const line = this.rest.slice(0, end).replace(/\r$/, '');
      this.rest = this.rest.slice(end + 1);
      this.line(line);
    }
  }

  line(line) {
    if (line === '') {
      if (this.data !== null) this.onEvent(this.name, this.data);
      this.name = '';
      this.data = null;
    } else if (line.startsWith('event:')) {
      this.name = line.slice(6).trim();
    } else if (line.startsWith('data:')) {
      const value = line.slice(5).replace(/^ /, '');
      this.data = this.data === null ? value : this.data + '\n' + value;
    }
  }
}
