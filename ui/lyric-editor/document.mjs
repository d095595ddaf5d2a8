// The lyric document: one block of plain text whose runs may carry a text
// colour, and its exchange form, the text with colour ranges over it.
// Positions in ranges count UTF-16 code units, as the page's strings do.

import { Schema } from 'prosemirror-model';

export const maxRuns = 256;

const hexColor = /^#[0-9a-f]{6}$/i;

export function validColor(value) {
  return typeof value === 'string' && hexColor.test(value);
}

// The span is built by hand: a style attribute written as markup would be
// refused by the page's content security policy, the style property is not.
function colorSpan(mark) {
  const span = document.createElement('span');
  span.className = 'lyric-color';
  span.setAttribute('data-lyric-color', mark.attrs.color);
  span.style.setProperty('--lyric-color', mark.attrs.color);
  return span;
}

export const schema = new Schema({
  nodes: {
    doc: { content: 'lyrics' },
    lyrics: {
      content: 'text*',
      marks: 'color',
      code: true,
      whitespace: 'pre',
      parseDOM: [{ tag: 'pre', preserveWhitespace: 'full' }],
      toDOM: () => ['pre', { class: 'lyric-editor-text' }, 0],
    },
    text: {},
  },
  marks: {
    color: {
      attrs: { color: {} },
      inclusive: false,
      parseDOM: [{ tag: 'span[data-lyric-color]', getAttrs: (dom) => ({ color: dom.getAttribute('data-lyric-color') }) }],
      toDOM: colorSpan,
    },
  },
});

function wholeAt(value, least) {
  return Number.isInteger(value) && value >= least;
}

// The ranges that may be shown over `text`, in text order: a range with a
// bad colour, no length, a place beyond the text or an overlap with the one
// before it is left out.
export function usableRanges(text, ranges) {
  const candidates = (Array.isArray(ranges) ? ranges : [])
    .filter((range) => range && wholeAt(range.start, 0) && wholeAt(range.end, range.start + 1))
    .filter((range) => range.end <= text.length && validColor(range.color))
    .map((range) => ({ start: range.start, end: range.end, color: range.color.toLowerCase() }))
    .sort((a, b) => a.start - b.start);
  const kept = [];
  for (const range of candidates) {
    if (kept.length && range.start < kept[kept.length - 1].end) continue;
    kept.push(range);
  }
  return kept;
}

export function documentOf(text, ranges) {
  const pieces = [];
  let at = 0;
  for (const range of usableRanges(text, ranges)) {
    if (range.start > at) pieces.push(schema.text(text.slice(at, range.start)));
    pieces.push(schema.text(text.slice(range.start, range.end), [schema.marks.color.create({ color: range.color })]));
    at = range.end;
  }
  if (at < text.length) pieces.push(schema.text(text.slice(at)));
  return schema.node('doc', null, [schema.node('lyrics', null, pieces)]);
}

// The text and its coloured runs, neighbours of one colour merged.
export function readDocument(doc) {
  const block = doc.firstChild;
  let text = '';
  const ranges = [];
  block.forEach((node) => {
    const mark = schema.marks.color.isInSet(node.marks);
    const start = text.length;
    text += node.text;
    if (!mark) return;
    const last = ranges[ranges.length - 1];
    if (last && last.end === start && last.color === mark.attrs.color) last.end = text.length;
    else ranges.push({ start, end: text.length, color: mark.attrs.color });
  });
  return { text, ranges };
}

// Document positions of the text inside the one block.
export const textOffset = 1;

// The one colour of the whole span from..to (document positions), or '' when
// the span has no colour, or null when it is mixed.
export function colorOfSpan(doc, from, to) {
  let found;
  doc.nodesBetween(from, to, (node) => {
    if (!node.isText) return true;
    const mark = schema.marks.color.isInSet(node.marks);
    const color = mark ? mark.attrs.color : '';
    found = found === undefined || found === color ? color : null;
    return false;
  });
  return found === undefined ? '' : found;
}
