import { el } from '../lib/dom.js';

// A labelled input of the set editor, laid out as the editor's own fields.
export function editorField(text, input) {
  return el('div', { className: 'editor-field' }, [el('label', { htmlFor: input.id, textContent: text }), input]);
}
