// The tools that reach across the setlist and mixer apps: reads go to the
// app that holds the data, writes wait for a card that app prepared with a
// ticket, and a confirmed proposal is executed once, by the same
// connection, within 45 seconds.
//
// `tools({base, request, identity, web, diagnose, now})`: `base` the
// setlist tool set, `request(target, q)` a cross-app request, `identity()`
// the connection's identity, `web` true in a browser, `diagnose(device)` the
// diagnostics report (none while it cannot be made).

import { messageOf } from '../lib/dom.js';
import { DISPLAY, invalidResult, validate as coreValidate } from './tool-rules.js';

export const texts = Object.freeze({
  cardOnly: 'Alleen uitvoeren via de bevestigingskaart.',
  webDiagnose: 'Een webdiagnose gaat alleen over deze webapp.',
  noDiagnose: 'Diagnose is nog niet gereed.',
  notViaMirl: 'Deze functie is niet beschikbaar via Mirl.',
  expired: 'Voorstel verlopen of verbinding/gebruiker gewijzigd. Niets uitgevoerd.',
  settingChanged: 'Instelling intussen veranderd; vraag een nieuw voorstel.',
  localWarning: 'Alleen op dit toestel. Geen automatische herhaling.',
});

export const proposalLifeMs = 45_000;

const reads = { read_setlist: 'setlist', read_agenda: 'setlist', read_my_mix: 'mixlane', read_mixer: 'mixlane' };
const writes = { setlist_navigation: 'setlist', follow_song: 'setlist', propose_my_mix_change: 'mixlane' };

const isObject = (value) => value && typeof value === 'object' && !Array.isArray(value);
const exactly = (input, keys) => Object.keys(input).sort().join() === [...keys].sort().join();
const isText = (value, most, blank = true) =>
  typeof value === 'string' && [...value].length <= most && (blank || value.trim() !== '') && !/[\u0000-\u001f\u007f-\u009f]/.test(value);

// The cross-app tools with their exact member sets; null when the input
// fits, else the problem. Other tools go to the core check.
const crossRules = {
  app_status: (input) =>
    exactly(input, ['detail', 'device']) &&
    (input.detail === 'diagnose' || (input.detail === 'status' && input.device === '')) &&
    isText(input.device, 100)
      ? null
      : 'Ongeldige status- of diagnosevraag.',
  read_my_mix: (input) => (exactly(input, []) ? null : 'Geen velden verwacht.'),
  read_setlist: (input) =>
    exactly(input, ['scope']) && ['huidig_nummer', 'huidige_zezododa', 'alle_zezododaen'].includes(input.scope)
      ? null
      : 'Ongeldige zezododaweergave.',
  read_agenda: (input) =>
    exactly(input, ['days']) && Number.isInteger(input.days) && input.days >= 1 && input.days <= 120 ? null : 'Kies 1 t/m 120 dagen.',
  read_mixer: (input) => (exactly(input, ['section', 'channel']) && !coreValidate('read_mixer', input) ? null : 'Ongeldige mixerleesvraag.'),
  follow_song: (input) =>
    exactly(input, ['enabled', 'reason']) && typeof input.enabled === 'boolean' && isText(input.reason, 300, false)
      ? null
      : 'Ongeldige volgkeuze.',
  setlist_navigation: (input) =>
    exactly(input, ['action', 'id', 'reason']) && !coreValidate('setlist_navigation', input) && (input.action === 'song' || input.action === 'set' || input.id === '')
      ? null
      : 'Ongeldige nummerkeuze.',
  propose_my_mix_change: (input) =>
    exactly(input, ['channel', 'kind', 'reason', 'value']) && !coreValidate('propose_my_mix_change', input)
      ? null
      : 'Ongeldige persoonlijke mixwijziging.',
};

export function validate(name, input) {
  if (!Object.hasOwn(crossRules, name)) return coreValidate(name, input);
  if (!isObject(input)) return 'Object verwacht.';
  return crossRules[name](input);
}

const result = (content, more = {}) => ({ content: typeof content === 'string' ? content : JSON.stringify(content), ...more });
const failure = (content) => result(content, { is_error: true });

async function bothStatuses(request) {
  const ask = (target) =>
    request(target, { op: 'read', tool: 'app_status', input: {} }).catch((error) => ({ available: false, error: messageOf(error) }));
  const [setlist, mixlane] = await Promise.all([ask('setlist'), ask('mixlane')]);
  return { setlist, mixlane };
}

export function tools({ base, request, identity, web = false, diagnose = null, now = () => Date.now() }) {
  const pending = new Map();

  async function diagnosis(input) {
    if (web && input.device !== '') return failure(texts.webDiagnose);
    const report = diagnose ? await diagnose(input.device) : null;
    return report ? result(report) : failure(texts.noDiagnose);
  }

  async function run(call) {
    const problem = validate(call.name, call.input);
    if (problem) return invalidResult(problem);
    const { name, input } = call;
    if (writes[name] || (name === 'reconnect' && input.target === 'mixer')) return failure(texts.cardOnly);
    if (name === 'sync_now' || name === 'reconnect') return result(await request('setlist', { op: 'small', tool: name, input }));
    if (name === 'app_status') return input.detail === 'diagnose' ? diagnosis(input) : result(await bothStatuses(request));
    if (reads[name]) return result(await request(reads[name], { op: 'read', tool: name, input }));
    return base ? base.run(call) : failure(texts.notViaMirl);
  }

  function remember(call, target, ticket) {
    pending.set(call.id, { target, ticket, at: now(), identity: identity(), current: base.current(call), call });
  }

  async function card(call) {
    const target = writes[call.name];
    if (target) {
      const prepared = await request(target, { op: 'prepare', tool: call.name, input: call.input });
      remember(call, target, prepared.ticket);
      return prepared;
    }
    remember(call, null, null);
    if (call.name === 'set_display_setting') {
      const { setting, value } = call.input;
      return {
        title: 'Weergave wijzigen',
        lines: [DISPLAY[setting].label + ': ' + base.current(call) + ' → ' + value],
        warnings: [texts.localWarning],
        reason: '',
      };
    }
    return { title: 'Opnieuw verbinden', lines: [call.input.target], warnings: [texts.localWarning], reason: '' };
  }

  async function confirm(call) {
    const proposal = pending.get(call.id);
    pending.delete(call.id);
    if (!proposal || now() - proposal.at > proposalLifeMs || proposal.identity !== identity()) return failure(texts.expired);
    if (proposal.target) return result(await request(proposal.target, { op: 'execute', ticket: proposal.ticket }));
    if (base.current(call) !== proposal.current) return failure(texts.settingChanged);
    return base.run(call);
  }

  function local(name, input) {
    if (writes[name]) return 'card';
    if (name === 'reconnect') return input?.target === 'mixer' ? 'unavailable' : 'run';
    if (reads[name] || name === 'app_status' || name === 'set_display_setting' || name === 'sync_now') return 'run';
    return base.local(name, input);
  }

  return { local, run, card, confirm, current: base.current, forget: () => pending.clear() };
}
