// The question before a set is deleted, asked inside the editor. The heads
// are taken when the question is asked, so a change by another device in
// between makes the core refuse the delete.
import { $, button, el } from '../lib/dom.js';
import { deleteQuestion, texts } from './set-rules.js';

export function deleteQuestionFields() {
  return el('div', { id: 'setDeleteQuestion', className: 'delete-question hidden', role: 'alertdialog' }, [
    el('p', { id: 'setDeleteText' }),
    el('div', { className: 'confirm-row' }, [
      button('confirmDeleteSet', 'VERWIJDEREN', { className: 'wide-button danger' }),
      button('cancelDeleteSet', 'ANNULEREN', { className: 'wide-button secondary' }),
    ]),
  ]);
}

// `deleted` loads another set once the core deleted this one.
export function deleteQuestionOf({ editor, action, headsOf, setResult, deleted }) {
  function ask() {
    if (!editor.id) return;
    editor.pendingDelete = { id: editor.id, heads: headsOf(editor.id) };
    $('setDeleteText').textContent = deleteQuestion((editor.loaded && editor.loaded.name) || '');
    $('setDeleteQuestion').classList.remove('hidden');
    $('confirmDeleteSet').focus();
  }

  function cancel() {
    editor.pendingDelete = null;
    $('setDeleteQuestion').classList.add('hidden');
  }

  async function confirm() {
    const pending = editor.pendingDelete;
    if (!pending) return;
    const reply = await action('set/delete', { id: pending.id, heads: pending.heads });
    cancel();
    if (!reply) return setResult($('notice').textContent);
    deleted();
    setResult(texts.deleted);
  }

  $('deleteSet').addEventListener('click', ask);
  $('confirmDeleteSet').addEventListener('click', confirm);
  $('cancelDeleteSet').addEventListener('click', cancel);
  return { ask };
}
