// The setlist app's own tools, on the desktop and in a browser: the reads,
// the small actions the assistant may run at once (with their undo), and
// the follow card that waits for the user.
//
// `env` (both): `read()` the state view, `display` {get(setting),
// set(setting, value)}, `openPanel(panel)` (true, or a text why not),
// `version`. Desktop also: `action(path, body)`, `online()`, `asleep()`;
// browser: `web` (`DivadiWeb.mirl`), `webStatus()` and `agenda()`.

import { agenda, setlist, status } from './read-views.js';
import { DISPLAY, KIND, UNAVAILABLE, invalidResult, validate } from './tool-rules.js';

export const texts = Object.freeze({
  notReady: 'De app is nog niet klaar; probeer het zo opnieuw.',
  mixerPanel: UNAVAILABLE.iem_listen,
  mixerHere: 'De mixerverbinding zit in Mixlane.',
  cloudAgain: 'Online bibliotheek wordt opnieuw opgehaald.',
  bandAgain: 'Bandtoestellen worden opnieuw gezocht.',
  syncStarted:
    'Synchronisatie gestart: bandtoestellen via de band-wifi, de online bibliotheek alleen met internet.',
  panelOpened: 'Paneel geopend.',
  noPanel: 'Dat scherm bestaat niet in Zezododa.',
  autoscrollReader: 'Meescrollen kan alleen terwijl de songtekst open is.',
  notInWeb: 'Niet beschikbaar in de webapp.',
  noWebAgenda: 'De agenda staat niet op dit webapparaat.',
  webReconnect: 'Opnieuw verbinden gestart.',
  notLinked: 'Niet uitgevoerd: dit toestel is niet aan de band gekoppeld (meld je aan met het bandwachtwoord).',
  followOn: 'Volgen staat aan.',
  selfOn: 'Je bladert nu alleen op dit toestel. De leider en uitvoer blijven ongemoeid.',
  webFollowOn: 'Volgen staat aan op deze webapp.',
  unknownFailure: 'onbekende fout',
});

const result = (content, more = {}) => ({ content: typeof content === 'string' ? content : JSON.stringify(content), ...more });
const failure = (content) => result(content, { is_error: true });

const followCards = {
  desktop: {
    true: { title: 'Volgen', lines: ['Nummer volgen aanzetten op dit toestel. Het volgt dan automatisch het leidende apparaat.'] },
    false: {
      title: 'Zelf bedienen',
      lines: ['Zelf bedienen aanzetten. Je bladert alleen op dit toestel. De leider, samples, MIDI en opnamen blijven ongemoeid.'],
    },
  },
  web: {
    true: { title: 'Volgen', lines: ['Deze webapp volgt de nummerkeuze van de band.', 'Dit toestel sluit aan bij de huidige bandleider.'] },
    false: {
      title: 'Zelf bedienen',
      lines: [
        'Je bladert alleen op dit toestel; de band volgt je nummerkeuze niet.',
        'De huidige leider, bibliotheek en je persoonlijke mix blijven behouden. Samples en triggers starten kan niet.',
      ],
    },
  },
};

// A display setting: answers its result with the undo to the old value.
function setDisplay(env, { setting, value }) {
  const { label } = DISPLAY[setting];
  const old = String(env.display.get(setting));
  if (old === value) return result(label + ' stond al op ' + value + '.');
  if (setting === 'lyrics_autoscroll' && !env.display.readerOpen()) return failure(texts.autoscrollReader);
  env.display.set(setting, value);
  return result('Gedaan: ' + label + ' van ' + old + ' naar ' + value + '.', {
    summary: label + ': ' + old + ' → ' + value,
    undo: { name: 'set_display_setting', input: { setting, value: old } },
  });
}

function openPanel(env, { panel }) {
  const answer = env.openPanel(panel);
  if (answer === true) return result(texts.panelOpened);
  return failure(typeof answer === 'string' ? answer : texts.noPanel);
}

function local(name) {
  if (Object.hasOwn(UNAVAILABLE, name) || name === 'read_admin_overview') return 'unavailable';
  if (name === 'follow_song') return 'card';
  return KIND[name] === 'confirm' ? 'unavailable' : 'run';
}

// Everything both variants share before a tool runs.
function checked(call, env) {
  if (Object.hasOwn(UNAVAILABLE, call.name)) return failure(UNAVAILABLE[call.name]);
  const problem = validate(call.name, call.input);
  if (problem) return invalidResult(problem);
  if (!env.read()) return failure(texts.notReady);
  return null;
}

export function createSetlistTools(env) {
  const runs = {
    app_status: () => result(status(env.read(), { version: env.version, online: env.online(), asleep: env.asleep() })),
    read_setlist: ({ scope }) => result(setlist(scope, env.read())),
    read_agenda: ({ days }) => result(agenda(days, new Date(), env.read())),
    read_admin_overview: () => failure(texts.mixerPanel),
    set_display_setting: (input) => setDisplay(env, input),
    sync_now: async () => {
      await env.action('sync/now', {});
      return result(texts.syncStarted);
    },
    reconnect: async ({ target }) => {
      if (target === 'mixer') return failure(texts.mixerHere);
      await env.action(target === 'cloud' ? 'cloud/refresh' : 'sync/now', {});
      return result(target === 'cloud' ? texts.cloudAgain : texts.bandAgain);
    },
    open_panel: (input) => openPanel(env, input),
  };
  const notConfigured = () => env.read()?.network?.configured !== true;
  return {
    local,
    async run(call) {
      const refused = checked(call, env);
      if (refused) return refused;
      const run = runs[call.name];
      return run ? run(call.input) : failure(texts.notInWeb);
    },
    card(call) {
      const { title, lines } = followCards.desktop[call.input.enabled];
      const warnings = [];
      if (env.read()?.output?.armed) warnings.push('Let op: MIDI-uitvoer gaat uit bij deze wijziging.');
      if (notConfigured()) warnings.push('Dit toestel is nog niet aan de band gekoppeld; uitvoeren lukt dan niet.');
      return { title, lines, warnings, reason: call.input.reason };
    },
    async confirm(call) {
      if (notConfigured()) return failure(texts.notLinked);
      const enabled = call.input.enabled;
      try {
        await env.action('peer/mode', { mode: enabled ? 'follow' : 'self' });
      } catch (error) {
        return failure('Niet gelukt: ' + (error?.message || texts.unknownFailure) + '. Niets herhaald.');
      }
      return result(enabled ? texts.followOn : texts.selfOn, { summary: enabled ? 'Volgen aan' : 'Volgen uit' });
    },
    current: (call) => (call.name === 'set_display_setting' ? String(env.display.get(call.input.setting)) : null),
  };
}

const webTools = ['app_status', 'read_setlist', 'read_agenda', 'set_display_setting', 'sync_now', 'reconnect', 'open_panel'];

export function createWebSetlistTools(env) {
  const runs = {
    app_status: () => result(env.webStatus()),
    read_setlist: ({ scope }) => result(setlist(scope, env.read())),
    read_agenda: ({ days }) =>
      env.read().agenda ? result(agenda(days, new Date(), env.read())) : failure(texts.noWebAgenda),
    set_display_setting: (input) => setDisplay(env, input),
    sync_now: async () => {
      await env.web.reconnect('cloud');
      return result(texts.syncStarted);
    },
    reconnect: async ({ target }) => {
      if (target === 'mixer') return failure(texts.mixerHere);
      await env.web.reconnect(target);
      return result(texts.webReconnect);
    },
    open_panel: (input) => openPanel(env, input),
  };
  return {
    local: (name, input) => (webTools.includes(name) ? 'run' : name === 'follow_song' ? 'card' : 'unavailable'),
    async run(call) {
      const refused = checked(call, env);
      if (refused) return refused;
      return webTools.includes(call.name) ? runs[call.name](call.input) : failure(texts.notInWeb);
    },
    card(call) {
      const { title, lines } = followCards.web[call.input.enabled];
      return { title, lines, warnings: [], reason: call.input.reason };
    },
    async confirm(call) {
      try {
        await env.web.follow(call.input.enabled);
      } catch (error) {
        return failure('Niet gelukt: ' + (error?.message || texts.unknownFailure) + '. Niets herhaald.');
      }
      return result(call.input.enabled ? texts.webFollowOn : texts.selfOn, {
        summary: call.input.enabled ? 'Volgen aan' : 'Volgen uit',
      });
    },
    current: (call) => (call.name === 'set_display_setting' ? String(env.display.get(call.input.setting)) : null),
  };
}
