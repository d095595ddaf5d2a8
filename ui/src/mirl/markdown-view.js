// The assistant's Markdown as elements: every piece of its text goes in as
// a text node, so nothing it writes can become markup or a script.

import { el } from '../lib/dom.js';
import { blocks, inline } from './markdown.js';

function inlineNodes(line) {
  return inline(line).map((part) => {
    if (part.type === 'bold') return el('strong', { textContent: part.text });
    if (part.type === 'code') return el('code', { textContent: part.text });
    return document.createTextNode(part.text);
  });
}

function linesWithBreaks(lines) {
  return lines.flatMap((line, at) => (at === 0 ? inlineNodes(line) : [el('br'), ...inlineNodes(line)]));
}

// Each cell carries its column's name, so a narrow screen can show a row as
// labelled lines.
function table(block) {
  const row = (texts, tag) =>
    el('tr', {}, texts.map((text, at) => el(tag, { data: { label: block.head[at] } }, inlineNodes(text))));
  return el('div', { className: 'mirl-table' }, [
    el('table', {}, [el('thead', {}, [row(block.head, 'th')]), el('tbody', {}, block.rows.map((r) => row(r, 'td')))]),
  ]);
}

function element(block) {
  if (block.type === 'code') return el('pre', {}, [el('code', { textContent: block.text })]);
  if (block.type === 'heading') return el(`h${Math.min(block.level + 2, 6)}`, {}, inlineNodes(block.text));
  if (block.type === 'table') return table(block);
  if (block.type === 'list')
    return el(block.ordered ? 'ol' : 'ul', {}, block.items.map((item) => el('li', {}, inlineNodes(item))));
  return el('p', {}, linesWithBreaks(block.lines));
}

export function markdownNodes(text) {
  return blocks(text).map(element);
}
