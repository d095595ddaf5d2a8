// The rows of the set being edited: each song with its place and title and
// the breaks between them, each with buttons to move and remove it. One
// click handler serves every row; the buttons say by their data what they
// do to which entry.
import { $, el } from '../lib/dom.js';
import { breakLabel, draftRows, moveBreak, removeSong, swapSongs, texts } from './set-rules.js';

// The ends of the list are marked unavailable, which the shell keeps
// disabled too when it enables the buttons after an action.
function rowButton(text, label, data, danger) {
  return el('button', { type: 'button', className: 'row-button' + (danger ? ' danger' : ''), textContent: text, ariaLabel: label, title: label, data });
}

function breakRow(entry, index, last) {
  const at = String(index);
  return el('li', { className: 'draft-break' }, [
    el('button', { type: 'button', className: 'draft-title', textContent: breakLabel(entry), data: { breakOpen: at } }),
    rowButton('▲', 'Markering omhoog', { breakUp: at, unavailable: String(entry.before_index <= 0) }),
    rowButton('▼', 'Markering omlaag', { breakDown: at, unavailable: String(entry.before_index >= last) }),
    rowButton('✕', 'Markering verwijderen', { breakRemove: at }, true),
  ]);
}

function songRow(title, index, count) {
  const at = String(index);
  return el('li', { className: 'draft-song' + (title ? '' : ' draft-missing') }, [
    el('span', { className: 'draft-title', textContent: index + 1 + '. ' + (title || texts.missingRow) }),
    rowButton('▲', 'Nummer omhoog', { songUp: at, unavailable: String(index === 0) }),
    rowButton('▼', 'Nummer omlaag', { songDown: at, unavailable: String(index === count - 1) }),
    rowButton('✕', 'Uit zezododa verwijderen', { songRemove: at }, true),
  ]);
}

// `editor` holds the draft's `songs` and `breaks`; `breaks` is the break
// editor; `changed` draws the draft again after a press.
export function draftList({ editor, timing, titleOf, isBusy, breaks, changed }) {
  let rowsKey = '';

  // A long set is drawn again only when its rows change: the shell renders
  // on every song change, also while the editor is closed.
  function draw() {
    const key = JSON.stringify([editor.songs.map((id) => [id, titleOf(id)]), editor.breaks]);
    if (key === rowsKey) return;
    rowsKey = key;
    const count = editor.songs.length;
    const rows = draftRows(editor.songs, editor.breaks).map((row) =>
      row.kind === 'break' ? breakRow(row.entry, row.index, count) : songRow(titleOf(row.id), row.index, count),
    );
    $('setDraft').replaceChildren(...rows);
    breaks.drawPlaces();
  }

  function press(event) {
    const target = event.target.closest('button');
    if (!target || isBusy()) return;
    const d = target.dataset;
    if (d.breakOpen !== undefined) return breaks.open(Number(d.breakOpen));
    if (d.breakUp !== undefined) moveBreak(editor, Number(d.breakUp), -1);
    if (d.breakDown !== undefined) moveBreak(editor, Number(d.breakDown), 1);
    if (d.breakRemove !== undefined) {
      editor.breaks.splice(Number(d.breakRemove), 1);
      breaks.close();
    }
    if (d.songUp !== undefined) swapSongs(editor, timing.positions(), Number(d.songUp) - 1);
    if (d.songDown !== undefined) swapSongs(editor, timing.positions(), Number(d.songDown));
    if (d.songRemove !== undefined) removeSong(editor, timing.positions(), Number(d.songRemove));
    changed();
  }

  $('setDraft').addEventListener('click', press);
  return { draw };
}
