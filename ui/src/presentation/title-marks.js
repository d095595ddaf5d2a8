// A song's look on the page: the colour mark of its title, its meta line
// and its lyrics with their coloured parts. Every text goes in as text.

import { currentInstrument } from './instrument.js';
import { ranges } from './lyric-ranges.js';
import { colorKey, metaLine, separator, tuningKey } from './song-fields.js';

const noLyrics = 'Nog geen songtekst. Voeg die toe via Bibliotheek.';

function setData(element, name, value) {
  if (value) element.dataset[name] = value;
  else delete element.dataset[name];
}

export function markTitle(element, song, instrument) {
  if (!element) return;
  element.classList.add('tuning-title');
  setData(element, 'tuning', song ? tuningKey(song) : '');
  setData(element, 'songColor', song ? colorKey(song, currentInstrument(instrument)) : '');
}

export function songMeta(element, song, instrument) {
  if (!element) return;
  const which = currentInstrument(instrument);
  const { line, label } = metaLine(song, which);
  const nodes = [document.createTextNode(line)];
  if (label) {
    const strong = document.createElement('strong');
    strong.className = 'tuning-label';
    strong.textContent = label;
    markTitle(strong, song, which);
    if (line) nodes.push(document.createTextNode(separator));
    nodes.push(strong);
  }
  element.replaceChildren(...nodes);
  element.title = element.textContent;
}

function colouredText(text, list) {
  const nodes = [];
  let at = 0;
  for (const range of list) {
    if (range.start > at) nodes.push(document.createTextNode(text.slice(at, range.start)));
    const span = document.createElement('span');
    span.className = 'lyric-color';
    span.dataset.lyricColor = range.color;
    span.style.setProperty('--lyric-color', range.color);
    span.textContent = text.slice(range.start, range.end);
    nodes.push(span);
    at = range.end;
  }
  if (at < text.length) nodes.push(document.createTextNode(text.slice(at)));
  return nodes;
}

export function renderLyrics(element, song, showChords) {
  if (!element) return;
  const lyrics = typeof song.lyrics === 'string' ? song.lyrics : '';
  const chords = showChords && typeof song.chords === 'string' ? song.chords : '';
  const nodes = [];
  if (chords) {
    const block = document.createElement('span');
    block.className = 'lyric-chords';
    block.textContent = chords + (lyrics ? '\n\n' : '');
    nodes.push(block);
  }
  if (lyrics) nodes.push(...colouredText(lyrics, ranges(song, lyrics)));
  if (!nodes.length) nodes.push(document.createTextNode(noLyrics));
  element.replaceChildren(...nodes);
}
