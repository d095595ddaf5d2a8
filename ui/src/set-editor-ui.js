// The set editor in the sets workspace, the page's `initSetEditor`: a set
// list's name, its songs in order, the pauses and blocks between them, and
// its timing (through `initTimingControls`). Edits stay in a draft until
// saved; the core checks the saved set and refuses stale heads.
import { $, button, el } from './lib/dom.js';
import { breakEditor, breakEditorFields, pauseFields } from './sets/breaks.js';
import { deleteQuestionFields, deleteQuestionOf } from './sets/delete-question.js';
import { draftList } from './sets/draft-list.js';
import { editorField } from './sets/fields.js';
import { jsonCopy } from './lib/json-copy.js';
import { draftId, limits, setToSave, texts } from './sets/set-rules.js';
import { songAdderFields, songPicker } from './sets/song-picker.js';

// Lays out the workspace; answers the place of the timing controls.
function build(host) {
  const timing = el('div', { id: 'setTimingHost' });
  host.append(
    el('section', { id: 'setEditor', className: 'set-editor' }, [
      editorField('Zezododa bewerken', el('select', { id: 'setEditorSelect' })),
      editorField('Naam', el('input', { id: 'setName', type: 'text', maxLength: 80, autocomplete: 'off' })),
      el('ol', { id: 'setDraft', className: 'set-draft' }),
      breakEditorFields(),
      songAdderFields(),
      pauseFields(),
      timing,
      el('div', { className: 'confirm-row' }, [
        button('saveSet', 'OPSLAAN', { className: 'wide-button' }),
        button('copySet', 'OPSLAAN ALS KOPIE', { className: 'wide-button secondary' }),
      ]),
      button('deleteSet', 'ZEZODODA VERWIJDEREN', { className: 'small-button danger' }),
      deleteQuestionFields(),
      el('p', { id: 'setResult', className: 'section-status', role: 'status' }),
    ]),
  );
  return timing;
}

// Songs by id, built once per state view.
function songIndex(read) {
  let seen = null;
  let byId = new Map();
  return (id) => {
    const view = read() || {};
    if (view !== seen) {
      seen = view;
      byId = new Map();
      for (const song of view.songs || []) if (!byId.has(song.id)) byId.set(song.id, song);
    }
    const song = byId.get(id);
    return song ? song.title : '';
  };
}

// The editor's state for `set` (null: a new set) with the heads its save
// must name.
function editorOf(set, heads) {
  return {
    id: set ? set.id : null,
    loaded: set ? jsonCopy(set) : null,
    heads,
    songs: set ? (set.songs || []).slice() : [],
    breaks: set ? jsonCopy(set.breaks || []) : [],
    editing: null,
    pendingDelete: null,
  };
}

// The set shown first: the active one, else the first.
function firstSet(view, setOf) {
  if (view.active_set && setOf(view.active_set)) return view.active_set;
  return (view.sets || [])[0] ? view.sets[0].id : null;
}

// The set as it is being edited, for its planned time.
function draftOf(editor) {
  const name = $('setName').value.trim();
  return { id: editor.id || draftId, name: name || 'Concept', songs: editor.songs.slice(), breaks: jsonCopy(editor.breaks) };
}

function renderInputs(editor, busy) {
  for (const input of $('setEditor').querySelectorAll('input, select')) input.disabled = busy;
  for (const press of $('setDraft').querySelectorAll('button')) press.disabled = busy || press.dataset.unavailable === 'true';
  $('addPause').disabled = busy || editor.breaks.length >= limits.breaks;
}

// Saves the set, or a copy of it as a new set, and loads what was saved.
async function saveSet(asCopy, { editor, timing, action, load, setResult }) {
  if (editor.songs.length > limits.songs) return setResult(texts.tooManySongs);
  let times;
  try {
    times = timing.value();
  } catch (error) {
    return setResult(error.message);
  }
  const id = asCopy || !editor.id ? crypto.randomUUID() : editor.id;
  const typed = { name: $('setName').value.trim(), songs: editor.songs, breaks: editor.breaks, timing: times };
  const set = setToSave(editor.loaded, typed, asCopy, id);
  const reply = await action('set/save', { set, heads: asCopy ? [] : editor.heads });
  if (!reply) return setResult($('notice').textContent);
  load(id);
  setResult(texts.saved);
}

function initSetEditor({ read, api, action, isBusy, workspaces }) {
  const container = build($('setsWorkspace'));
  const timing = window.initTimingControls({ api, read, container, onChange: drawDraft });
  const editor = { id: null, loaded: null, heads: [], songs: [], breaks: [], editing: null, pendingDelete: null };
  const titleOf = songIndex(read);
  const setResult = (text) => {
    $('setResult').textContent = text;
  };
  const data = () => read() || {};
  const setOf = (id) => (data().sets || []).find((set) => set.id === id) || null;
  const headsOf = (id) => {
    const heads = (data().item_heads || {})['set:' + id];
    return Array.isArray(heads) ? heads.slice() : [];
  };
  const breaks = breakEditor({ editor, titleOf, setResult, changed: drawDraft });
  const list = draftList({ editor, timing, titleOf, isBusy, breaks, changed: drawDraft });
  const pickers = songPicker({ editor, read, setResult, changed: drawDraft });
  const question = deleteQuestionOf({ editor, action, headsOf, setResult, deleted: afterDelete });
  let started = false;

  function load(id) {
    const set = id ? setOf(id) : null;
    Object.assign(editor, editorOf(set, set ? headsOf(set.id) : []));
    $('setName').value = set ? set.name : '';
    $('setEditorSelect').value = editor.id || '';
    timing.load(set ? set.timing : null);
    $('breakEditor').classList.add('hidden');
    $('setDeleteQuestion').classList.add('hidden');
    drawDraft();
  }

  const firstChoice = () => firstSet(data(), setOf);
  const draft = () => draftOf(editor);

  function drawDraft() {
    list.draw();
    renderInputs(editor, isBusy());
    timing.renderDraft(draft(), titleOf, isBusy());
  }

  function afterDelete() {
    pickers.render();
    load(firstChoice());
  }

  function openSetEditor(id, remove) {
    if (!read()) return;
    pickers.render();
    load(id);
    started = true;
    workspaces.open('sets');
    if (remove) question.ask();
    else $('setName').focus();
  }

  function render() {
    if (!read()) return;
    pickers.render();
    if (!started) {
      started = true;
      load(firstChoice());
    } else {
      drawDraft();
    }
    timing.renderSummary();
  }

  $('setEditorSelect').addEventListener('change', (event) => {
    load(event.target.value || null);
    setResult('');
  });
  $('setName').addEventListener('input', () => timing.renderDraft(draft(), titleOf, isBusy()));
  const save = (asCopy) => saveSet(asCopy, { editor, timing, action, load, setResult });
  $('saveSet').addEventListener('click', () => save(false));
  $('copySet').addEventListener('click', () => save(true));

  return { render, openSetEditor };
}

window.initSetEditor = initSetEditor;
