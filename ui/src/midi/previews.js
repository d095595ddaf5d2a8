// The read-only looks at what a song would send: all its presets' steps, a
// stored rehearsal, the trigger plan, the previous and next preset, and a
// pinned preset; and the list of stored rehearsals, newest first.
import { $, button, el, field, messageOf } from '../lib/dom.js';
import { eventLines, stepLines, texts } from './preset-rules.js';

const noSong = 'Kies een nummer';
const simulated = 'Proef opgeslagen.';

export function previewFields() {
  return [
    el('div', { className: 'button-row' }, [
      button('previewAll', 'ALLE PRESETS BEKIJKEN'),
      button('simulate', 'PROEF OPSLAAN'),
      button('triggerPreview', 'TRIGGER BEKIJKEN'),
      button('navigatePrevious', 'VORIGE PRESET'),
      button('navigateNext', 'VOLGENDE PRESET'),
    ]),
    field('Vastgepinde preset', el('select', { id: 'pinnedChoice' })),
    el('div', { className: 'button-row' }, [button('pinnedPreview', 'VASTGEPINDE PRESET BEKIJKEN')]),
    el('pre', { id: 'midiPreview', className: 'midi-preview' }),
  ];
}

export function rehearsalFields() {
  return [el('h4', { textContent: 'Opgeslagen proeven' }), el('div', { id: 'rehearsals' })];
}

// `chosenSong` is the song the links list shows.
export function previews({ library, api, action, chosenSong }) {
  let rehearsalsKey = '';

  function preview(text) {
    $('midiPreview').textContent = text;
  }

  // Previews only read; their errors go where their answer would.
  async function ask(path, body, describe) {
    const song = chosenSong();
    if (!song) {
      preview(noSong);
      return;
    }
    try {
      preview(describe(await api(path, { id: song.id, ...body })));
    } catch (error) {
      preview(messageOf(error));
    }
  }

  async function simulate() {
    const song = chosenSong();
    if (!song) {
      preview(noSong);
      return;
    }
    const reply = await action('midi/simulate', { id: song.id, request_id: crypto.randomUUID() });
    if (!reply) {
      preview($('notice').textContent);
      return;
    }
    preview(simulated + '\n' + stepLines((reply.rehearsal || {}).steps, library.devices()));
  }

  const planLines = (reply) => eventLines((reply.plan || {}).events);

  function renderRehearsals() {
    const history = (library.view().simulation_history || []).slice().reverse();
    const key = JSON.stringify(history);
    if (key === rehearsalsKey) return;
    rehearsalsKey = key;
    $('rehearsals').replaceChildren(
      ...history.map((entry) =>
        el('details', { className: 'rehearsal' }, [
          el('summary', { textContent: (entry.title || '') + ' · ' + (entry.steps || []).length + ' stappen' }),
          el('pre', { textContent: stepLines(entry.steps, library.devices()) }),
        ]),
      ),
    );
  }

  $('previewAll').addEventListener('click', () => ask('midi/preview', {}, (reply) => stepLines(reply.steps, library.devices())));
  $('simulate').addEventListener('click', simulate);
  $('triggerPreview').addEventListener('click', () => ask('midi/trigger_preview', {}, planLines));
  for (const [id, direction] of [['navigatePrevious', -1], ['navigateNext', 1]]) {
    $(id).addEventListener('click', () => ask('midi/navigate_preview', { direction }, planLines));
  }
  $('pinnedPreview').addEventListener('click', () => {
    if (!$('pinnedChoice').value) {
      preview(texts.noEvents);
      return;
    }
    ask('midi/trigger_preview', { preset_id: $('pinnedChoice').value }, planLines);
  });

  return { renderRehearsals };
}
