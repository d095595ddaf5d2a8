// The lyric editor of the song editor: plain lyrics in which the user gives
// selected parts a colour, with its own undo history, swatches and a colour
// wheel. The host page owns the buttons and fields; they come in as options.

import { baseKeymap, newlineInCode } from 'prosemirror-commands';
import { closeHistory, history, redo, redoDepth, undo, undoDepth } from 'prosemirror-history';
import { keymap } from 'prosemirror-keymap';
import { EditorState } from 'prosemirror-state';
import { EditorView } from 'prosemirror-view';

import { colorOfSpan, documentOf, maxRuns, readDocument, schema, validColor } from './document.mjs';
import { createWheel } from './wheel.mjs';

const texts = {
  ready: 'Selecteer tekst en kies een kleur. Je ziet de kleur direct.',
  selectFirst: 'Selecteer eerst een deel van de songtekst.',
  selected: 'Tekst geselecteerd. Kies een tekstkleur.',
  colored: 'Tekstkleur aangepast. Sla het nummer op om dit te delen.',
  tooMany: 'Gebruik maximaal 256 gekleurde tekststukken.',
  edited: 'Songtekst aangepast. Sla het nummer op om de wijziging te delen.',
  noText: 'Het klembord bevat geen tekst om te plakken.',
};

const white = '#ffffff';

// White, the base swatch and anything that is no colour all mean: no colour.
function paintValue(color) {
  if (!validColor(color)) return '';
  const lower = color.toLowerCase();
  return lower === white ? '' : lower;
}

export function create(host, options) {
  const o = options || {};
  let readOnly = false;
  // The drag on the wheel now running: one undo step for all its colours.
  let drag = null;
  let drags = 0;
  let closeNext = false;

  function status(text) {
    if (o.status) o.status.textContent = text;
  }

  function historyStep(command) {
    return (state, dispatch) => {
      if (readOnly) return false;
      const done = command(state, dispatch);
      if (done && dispatch) status(texts.edited);
      return done;
    };
  }

  const plugins = [
    history(),
    keymap({
      'Mod-z': historyStep(undo),
      'Mod-y': historyStep(redo),
      'Shift-Mod-z': historyStep(redo),
      'Shift-Enter': newlineInCode,
    }),
    keymap(baseKeymap),
  ];

  function stateOf(text, ranges) {
    return EditorState.create({ doc: documentOf(text, ranges), plugins });
  }

  const view = new EditorView(host, {
    state: stateOf('', []),
    editable: () => !readOnly,
    attributes: { class: 'lyric-editor', spellcheck: 'false', role: 'textbox', 'aria-multiline': 'true', 'aria-label': 'Songtekst' },
    dispatchTransaction,
    handlePaste,
    handleDrop: () => true,
  });

  const wheel = o.pickerHost ? createWheel(o.pickerHost) : null;

  function dispatchTransaction(tr) {
    if (closeNext && tr.docChanged && !drag) {
      closeHistory(tr);
      closeNext = false;
    }
    const before = view.state;
    view.updateState(before.apply(tr));
    if (tr.docChanged && typeof o.onChange === 'function') {
      const { text, ranges } = readDocument(view.state.doc);
      o.onChange(text, ranges);
    }
    if (!view.state.selection.eq(before.selection)) selectionMoved();
    updateButtons();
  }

  function handlePaste(_view, event) {
    const text = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
    if (!text) {
      status(texts.noText);
      return true;
    }
    if (!readOnly) view.dispatch(view.state.tr.insertText(text.replace(/\r\n?/g, '\n')).scrollIntoView());
    return true;
  }

  function showColor(color) {
    if (wheel) wheel.set(color);
    if (o.hexInput) o.hexInput.value = color;
  }

  function selectionMoved() {
    const { from, to, empty } = view.state.selection;
    if (empty) return;
    status(texts.selected);
    showColor(colorOfSpan(view.state.doc, from, to) || white);
  }

  // Colours the selection; answers whether the text changed.
  function paint(color) {
    if (readOnly) return false;
    const { from, to, empty } = view.state.selection;
    if (empty) {
      status(texts.selectFirst);
      return false;
    }
    const value = paintValue(color);
    if (colorOfSpan(view.state.doc, from, to) === value) return false;
    const tr = view.state.tr.removeMark(from, to, schema.marks.color);
    if (value) tr.addMark(from, to, schema.marks.color.create({ color: value }));
    if (readDocument(tr.doc).ranges.length > maxRuns) {
      status(texts.tooMany);
      return false;
    }
    if (drag) {
      if (drag.first) closeHistory(tr);
      tr.setMeta('composition', drag.id);
      drag.first = false;
    }
    view.dispatch(tr);
    status(texts.colored);
    return true;
  }

  function updateButtons() {
    if (o.undoButton) o.undoButton.disabled = readOnly || undoDepth(view.state) === 0;
    if (o.redoButton) o.redoButton.disabled = readOnly || redoDepth(view.state) === 0;
    const controls = [o.pickerButton, o.hexInput, o.pickerClose, ...(o.colorButtons || [])];
    controls.forEach((control) => {
      if (control) control.disabled = readOnly;
    });
  }

  function closePicker() {
    if (o.pickerPanel) o.pickerPanel.classList.add('hidden');
    drag = null;
    closeNext = true;
  }

  function openPicker() {
    if (readOnly) return;
    if (view.state.selection.empty) status(texts.selectFirst);
    if (o.pickerPanel) o.pickerPanel.classList.remove('hidden');
  }

  function on(element, type, handler) {
    if (element) element.addEventListener(type, handler);
  }

  function runButton(command) {
    return () => {
      historyStep(command)(view.state, view.dispatch);
      view.focus();
    };
  }

  if (wheel) {
    wheel.onChange((color) => {
      if (o.hexInput) o.hexInput.value = color;
      if (!drag) {
        drags += 1;
        drag = { id: `lyric-colour-drag-${drags}`, first: true, selected: !view.state.selection.empty };
        if (!drag.selected) status(texts.selectFirst);
      }
      if (drag.selected) paint(color);
    });
    wheel.onEnd(() => {
      drag = null;
      closeNext = true;
    });
  }
  on(o.pickerButton, 'click', openPicker);
  on(o.pickerClose, 'click', () => {
    closePicker();
    view.focus();
  });
  on(o.hexInput, 'change', () => {
    const value = o.hexInput.value.trim();
    if (validColor(value) && wheel) wheel.set(value);
    closeNext = true;
    paint(value);
  });
  on(o.undoButton, 'click', runButton(undo));
  on(o.redoButton, 'click', runButton(redo));
  (o.colorButtons || []).forEach((button) => {
    // Keep the text's selection while the swatch is pressed.
    on(button, 'mousedown', (event) => event.preventDefault());
    on(button, 'click', () => {
      closeNext = true;
      paint(button.getAttribute('data-lyric-color') || '');
    });
  });
  updateButtons();
  status(texts.ready);

  return {
    set(text, ranges) {
      view.updateState(stateOf(typeof text === 'string' ? text : '', ranges));
      status(texts.ready);
      updateButtons();
    },
    setReadOnly(flag) {
      readOnly = Boolean(flag);
      if (readOnly) closePicker();
      view.setProps({});
      updateButtons();
    },
    read() {
      return readDocument(view.state.doc);
    },
    focus() {
      view.focus();
    },
    destroy() {
      view.destroy();
      if (wheel) wheel.destroy();
    },
  };
}
