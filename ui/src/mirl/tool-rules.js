// Which of the assistant's tools this app runs at once, which wait for the
// user's confirmation on a card and which it does not have, and the check
// of every tool input before anything runs: the input comes from the model,
// so each member must be one the tool knows, of its kind and within range.
//
// `validate(name, input)`: null when the input may run, else the Dutch
// problem. `invalidResult(problem)`: the tool result that tells the
// assistant so.

export const KIND = Object.freeze({
  app_status: 'read',
  read_setlist: 'read',
  read_agenda: 'read',
  read_my_mix: 'read',
  read_mixer: 'read',
  read_admin_overview: 'read',
  read_log: 'read',
  setlist_navigation: 'confirm',
  set_display_setting: 'small',
  sync_now: 'small',
  reconnect: 'small',
  open_panel: 'small',
  propose_my_mix_change: 'confirm',
  my_mix_memory: 'confirm',
  iem_listen: 'confirm',
  propose_mix_change: 'confirm',
  scene_action: 'confirm',
  recorder_control: 'confirm',
  follow_song: 'confirm',
  switch_user: 'confirm',
  set_config_value: 'confirm',
  export_config: 'confirm',
});

export const SMALL = Object.freeze(Object.keys(KIND).filter((name) => KIND[name] === 'small'));

const mixerPanelOnly =
  'Deze functie kan alleen vanuit het Mirl-paneel in Mixlane. Technische acties vragen een Beheer-toestel.';

export const UNAVAILABLE = Object.freeze({
  my_mix_memory: 'A/B laden of bewaren is nog niet aangesloten op Mirl. Gebruik de A/B-knoppen in Mixlane.',
  iem_listen: mixerPanelOnly,
  propose_mix_change: mixerPanelOnly,
  scene_action: mixerPanelOnly,
  recorder_control: mixerPanelOnly,
  switch_user: 'Alleen in de Mixlane-app op een toestel met Beheerrechten; de vaste gebruiker blijft behouden.',
  read_log: 'Logs lezen kan nog niet vanuit Zezododa.',
  set_config_value:
    'Alleen in de Mixlane-app op een toestel met Beheerrechten. Andere instellingen wijzig je in de app.',
  export_config:
    'Zezododa heeft geen Beheerrol. Een export van de instellingen maakt de beheerder van de band in de instellingen.',
});

const choice = (...values) => ({ kind: 'choice', values });
const integer = (least, most) => ({ kind: 'integer', least, most });
const text = (most, blank = false) => ({ kind: 'text', most, blank });
const boolean = { kind: 'boolean' };

const panels = ['instellingen', 'verbinding', 'mix', 'zezododa', 'agenda', 'scenes', 'brug', 'storingskaart', 'mirl_geheugen'];

const SCHEMA = {
  app_status: { detail: choice('status', 'diagnose'), device: text(100, true) },
  read_setlist: { scope: choice('huidig_nummer', 'huidige_zezododa', 'alle_zezododaen') },
  read_agenda: { days: integer(1, 120) },
  read_my_mix: {},
  read_mixer: { section: choice('channels', 'channel', 'fx', 'routing'), channel: integer(0, 32) },
  setlist_navigation: { action: choice('next', 'previous', 'song', 'set'), id: text(100, true), reason: text(300) },
  set_display_setting: {
    setting: choice('theme', 'lyrics_font_px', 'list_font_px', 'show_chords', 'lyrics_autoscroll'),
    value: text(10),
  },
  sync_now: {},
  reconnect: { target: choice('mixer', 'band', 'cloud') },
  open_panel: { panel: choice(...panels) },
  propose_my_mix_change: {
    channel: integer(0, 32),
    kind: choice('my_volume', 'fx_level', 'send_level', 'pan', 'channel_on'),
    reason: text(300),
    value: integer(-100, 100),
  },
  follow_song: { enabled: boolean, reason: text(300) },
  read_admin_overview: { area: choice('mixen', 'scenes', 'recorder', 'help') },
};

// Display settings: a list of words or a range of pixels.
export const DISPLAY = Object.freeze({
  theme: { label: 'Thema', values: ['donker', 'licht', 'eigen'] },
  lyrics_font_px: { label: 'Lettergrootte songtekst', least: 8, most: 48 },
  list_font_px: { label: 'Lettergrootte zezododa', least: 12, most: 28 },
  show_chords: { label: 'Akkoorden', values: ['aan', 'uit'] },
  lyrics_autoscroll: { label: 'Meescrollen', values: ['aan', 'uit'] },
});

// Control characters: C0, DEL and C1.
const control = /[\u0000-\u001f\u007f-\u009f]/;

function memberProblem(key, rule, value) {
  if (rule.kind === 'choice') return rule.values.includes(value) ? null : 'Ongeldige keuze voor ' + key;
  if (rule.kind === 'integer')
    return Number.isInteger(value) && value >= rule.least && value <= rule.most ? null : 'Buiten bereik: ' + key;
  if (rule.kind === 'boolean') return typeof value === 'boolean' ? null : 'Waar/onwaar verwacht: ' + key;
  const fits =
    typeof value === 'string' && (rule.blank || value.trim() !== '') && [...value].length <= rule.most && !control.test(value);
  return fits ? null : 'Ongeldige tekst: ' + key;
}

function displayProblem({ setting, value }) {
  const rule = DISPLAY[setting];
  if (rule.values) return rule.values.includes(value) ? null : 'Kies uit: ' + rule.values.join(', ');
  const n = /^\d{1,2}$/.test(value) ? Number(value) : NaN;
  return n >= rule.least && n <= rule.most ? null : 'Kies ' + rule.least + ' t/m ' + rule.most + ' px.';
}

function mixerProblem({ section, channel }) {
  return (section === 'channel') === (channel >= 1) ? null : 'Buiten bereik: channel';
}

// Which channels and values a personal mix change may touch.
function mixChangeProblem({ kind, channel, value }) {
  const send = channel >= 17 && channel <= 32;
  const level = value >= -90 && value <= 10;
  const fits = {
    my_volume: channel === 0 && level,
    fx_level: (channel === 1 || channel === 2) && level,
    send_level: send && level,
    pan: send && value % 2 === 0,
    channel_on: send && (value === 0 || value === 1),
  }[kind];
  return fits ? null : 'Buiten bereik: value';
}

const crossRules = { set_display_setting: displayProblem, read_mixer: mixerProblem, propose_my_mix_change: mixChangeProblem };

export function validate(name, input) {
  if (!input || typeof input !== 'object' || Array.isArray(input)) return 'Ongeldige invoer.';
  const schema = Object.hasOwn(SCHEMA, name) ? SCHEMA[name] : null;
  if (!schema) return Object.hasOwn(UNAVAILABLE, name) ? null : 'Onbekende tool.';
  for (const key of Object.keys(input)) if (!Object.hasOwn(schema, key)) return 'Onbekend veld: ' + key;
  for (const [key, rule] of Object.entries(schema)) {
    if (!Object.hasOwn(input, key)) return 'Veld ontbreekt: ' + key;
    const problem = memberProblem(key, rule, input[key]);
    if (problem) return problem;
  }
  return crossRules[name] ? crossRules[name](input) : null;
}

export function invalidResult(problem) {
  return { content: JSON.stringify({ INVALID_INPUT: problem }), is_error: true };
}
