// The channel of a streaming native command and the reading of the headless
// stand-in's event stream.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { Channel, EventStreamReader, channelMarker, channelOf } from '../src/shell/native-channel.js';

test('a channel travels as the marker and takes JSON messages', () => {
  const seen = [];
  const channel = new Channel((message) => seen.push(message));
  assert.equal(JSON.stringify({ conversation: 'c', onEvent: channel }), `{"conversation":"c","onEvent":"${channelMarker}"}`);
  assert.equal(channelOf({ body: {}, onEvent: channel }), channel);
  for (const args of [null, undefined, {}, { onEvent: channelMarker }]) assert.equal(channelOf(args), null);
  channel.deliver('{"event":"end"}');
  channel.deliver('no json');
  assert.deepEqual(seen, [{ event: 'end' }]);
});

// Events come whole whatever the pieces: a piece may end inside a line, and
// lines may end in CR LF; data lines join with a line feed.
test('the event stream read from pieces', () => {
  const text = 'data: {"a":1}\n\ndata: 2\r\ndata: b\r\n\r\nevent: reply\ndata: {"ok":null}\n\n';
  for (const size of [1, 3, 7, text.length]) {
    const events = [];
    const reader = new EventStreamReader((name, data) => events.push([name, data]));
    for (let i = 0; i < text.length; i += size) reader.feed(text.slice(i, i + size));
    assert.deepEqual(events, [['', '{"a":1}'], ['', '2\nb'], ['reply', '{"ok":null}']], String(size));
  }
});
