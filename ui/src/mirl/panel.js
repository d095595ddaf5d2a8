// The assistant's chat panel, the same on the desktop and in a LAN browser:
// it streams the answers of one conversation per device, runs the tool
// calls the assistant asks for (reads at once, actions only after the
// user's UITVOEREN on a card) and sends the results back until the
// assistant is done.
//
// `initMirl({read, api, action, workspaces, adapter})` answers {dialog,
// send, recover, render}, or nothing when no command bridge can stream or
// the tool layer is missing.

import { bubble, buildPanel, card, eveningBox, line, renderJournal, renderMarkdown, texts as viewTexts } from './panel-view.js';
import { display, panels } from './page-access.js';
import { invalidResult } from './tool-rules.js';

export const texts = Object.freeze({
  preparing: 'Mirl maakt het gesprek klaar…',
  notAvailable: 'Mirl is nu niet beschikbaar. De storingskaart werkt wel.',
  unreachable: 'Mirl is nu niet bereikbaar. Je gesprek en de storingskaart blijven beschikbaar.',
  thinking: 'Mirl denkt na…',
  stillThinking: 'Mirl denkt nog na…',
  action: 'Mirl bereidt een actie voor…',
  truncated: 'Het antwoord is afgekapt omdat het te lang werd.',
  ready: 'Klaar',
  readyAdmin: 'Klaar · Beheer',
  stopped: 'Gestopt. Mirl doet niets meer voor deze vraag.',
  done: 'Klaar.',
  again: ' Typ je vraag opnieuw; er start een nieuw gesprek.',
  notConfigured: 'Niet ingesteld',
  interrupted: 'Onderbroken',
  cut: 'De verbinding met Mirl werd onderbroken.',
  choice: 'Mirl wacht op jouw keuze.',
  ignored: (name) => 'Ongeldig voorstel van Mirl genegeerd (' + name + ').',
  leftScreen: 'Scherm verlaten; niets uitgevoerd.',
  cancelled: 'Geannuleerd door de gebruiker. Niets uitgevoerd.',
  routeCancelled: 'Brugverbinding gewijzigd. Niets uitgevoerd.',
  waitFirst: 'Wacht tot Mirl klaar is.',
  fresh: 'Nieuw gesprek. Mirl is er klaar voor.',
  noConversation: 'Er is geen bewaard gesprek.',
  wipeAsk: 'Dit gesprek nu wissen? Mirl onthoudt er dan niets van.',
  wiped: 'Gesprek gewist.',
  noCard: 'De storingskaart ontbreekt in deze versie.',
  backToMirl: 'TERUG NAAR MIRL',
  routeChanged: 'Verbinding gewijzigd. Vraag een nieuw voorstel.',
  bridgeCut: 'Brugverbinding onderbroken. Druk op OPNIEUW; niets wordt herhaald.',
  earlierProposal: 'Mirl wacht nog op je keuze bij een eerder voorstel.',
  empty: '(leeg)',
});

const serverTools = ['read_my_availability', 'set_my_availability', 'create_help_request', 'read_admin_overview'];
const serverActions = ['set_my_availability', 'create_help_request'];
const finals = ['done', 'result', 'error', 'failed', 'fail'];
const resultMost = 32_000;

const messageOf = (error) => error?.message || String(error);

// A refused turn: the browser's bridge rejects a stream's "error" with its
// flags on the error.
function failedTurn(error) {
  const data = { error: messageOf(error) };
  for (const flag of ['outdated', 'expired', 'not_configured']) if (error?.[flag]) data[flag] = true;
  return { event: data.outdated || data.expired || data.not_configured ? 'error' : 'failed', data };
}
const cutResult = (text) => (text.length > resultMost ? text.slice(0, resultMost) : text);

// The command bridge: the browser's `DivadiWeb.mirl`, or the desktop's
// streaming `DivadiNative`.
function transport() {
  const web = window.DivadiWeb?.mirl;
  if (web) return { web, browser: true, invoke: (command, args) => web.invoke(command, args), channel: (fn) => ({ onmessage: fn }) };
  const native = window.DivadiNative;
  if (native?.invoke && native.Channel)
    return { web: null, browser: false, invoke: (command, args) => native.invoke(command, args), channel: (fn) => new native.Channel(fn) };
  return null;
}

export function initMirl({ read, api, action, workspaces, adapter } = {}) {
  const road = transport();
  const core = window.DivadiMirlCore;
  if (!road || !core) return undefined;
  const { browser } = road;
  const storageKey = browser ? 'mirl.web.conversation.v1' : 'mirl.conversation.v1';
  const view = buildPanel({ desktop: !browser });
  const journal = core.createJournal(window.localStorage);
  const panel = { conversation: localStorage.getItem(storageKey), waiting: false, status: null, lastMessage: '', usable: false, generation: 0, decisions: new Set(), route: browser ? road.web.route() : null, identity: browser ? road.web.identity() : null };
  const version = document.querySelector('meta[name="divadi-version"]')?.content || '';

  const mirlApi = (method, path, body) => road.invoke('mirl_api', { method, path, body });
  const setState = (text) => (view.state.textContent = text);
  const remember = (id) => {
    panel.conversation = id;
    if (id) localStorage.setItem(storageKey, id);
    else localStorage.removeItem(storageKey);
  };
  const renderLog = () => renderJournal(view.journal, journal.list());
  const note = (entry) => {
    journal.add({ conversation: panel.conversation, ...entry });
    renderLog();
  };

  // Tools.
  const views = { help: showHelp, memory: showMemory };
  const env = {
    read,
    api,
    action,
    display: display(),
    openPanel: panels({ workspaces, desktop: !browser, close: closeDialog, views }),
    version,
    online: () => navigator.onLine,
    asleep: () => window.DivadiActivity?.sleeping === true,
    web: road.web,
    webStatus: () => ({
      app: 'Zezododa (webapp)',
      version,
      online: navigator.onLine,
      gepauzeerd: window.DivadiActivity?.sleeping === true,
      brug: road.web.status(),
      volgt_live: read()?.network?.following_live === true,
      zelf_bladeren: read()?.network?.following_live !== true,
      online_bibliotheek: read()?.cloud ?? null,
      midi: 'niet op dit apparaat',
    }),
  };
  const base = browser ? core.createWebSetlistTools(env) : core.createSetlistTools(env);
  const cross = browser
    ? road.web.cross
    : { request: (target, body) => road.invoke('mirl_tool', { target, body }), identity: () => adapter?.identity?.() ?? JSON.stringify([read()?.identity?.id ?? null, env.asleep()]) };
  // The diagnosis `app_status` asks for: the page's own report in a browser,
  // the support module's on the desktop; none without the support script.
  const diagnose = async (device) => {
    const support = window.DivadiSupport;
    if (!support) return null;
    return browser ? support.webReport({ app: 'Zezododa (webapp)', version, online: navigator.onLine }) : support.request({ detail: 'diagnose', device });
  };
  const shared = window.DivadiMirlShared;
  const tools = shared && cross ? shared.tools({ base, request: cross.request, identity: cross.identity, web: browser, diagnose }) : base;
  panel.crossIdentity = cross?.identity() ?? null;

  // The evening question, asked once per page while nothing else goes on.
  const evening = core.createEveningPrompt({
    canAsk: () => panel.usable && !panel.waiting && !view.dialog.open && !document.hidden && !env.asleep(),
    async ask() {
      if (!browser) return mirlApi('POST', '/evening', {});
      if (!panel.conversation) await openConversation();
      return mirlApi('POST', '/conversations/' + panel.conversation + '/evening', {});
    },
    show: (question) =>
      eveningBox(question, async (present) => {
        await openDialog();
        send('Ik ben op ' + question.date + ' (' + question.period + ') ' + (present ? 'wel' : 'niet') + ' aanwezig. Lees mijn beschikbaarheid en stel dit voor in de bandagenda.');
      }),
  });

  // Availability.
  const allowed = () =>
    !document.hidden && !env.asleep() && (browser ? road.web.available() : navigator.onLine || read()?.gateway?.available === true);
  const availability = core.createAvailability({
    check: () => mirlApi('GET', ''),
    allowed,
    change({ usable, status }) {
      const was = panel.usable;
      panel.usable = usable;
      if (status) panel.status = status;
      view.openButton.classList.toggle('hidden', !usable);
      if (was && !usable && view.dialog.open && !panel.waiting) line(view.log, texts.unreachable);
      if (usable) evening.start();
    },
  });
  const hideAvailability = () => availability.hide();

  function cancelDecisions() {
    panel.generation += 1;
    for (const decision of panel.decisions) decision(texts.routeCancelled);
    panel.decisions.clear();
    view.cards.replaceChildren();
  }

  // A card that waits for one of its buttons; `choices`: [label, value].
  function decide(shape, choices) {
    return new Promise((resolve) => {
      let made;
      const settle = (value) => {
        panel.decisions.delete(cancel);
        made.remove();
        resolve(value);
      };
      const cancel = (text) => settle({ cancelled: text });
      panel.decisions.add(cancel);
      made = card(view.cards, shape, choices.map(([label, value]) => [label, () => settle(value)]));
    });
  }

  function describe(call, result) {
    if (result.is_error) return line(view.log, 'Niet uitgevoerd (' + call.name + '): ' + result.content);
    if (core.KIND[call.name] === 'read') return line(view.log, 'Mirl las: ' + call.name.replace(/_/g, ' '));
    const summary = result.summary || result.content.slice(0, 140);
    note({ tool: call.name, input: call.input, outcome: 'uitgevoerd', detail: summary });
    const buttons = result.undo ? [['TERUGZETTEN', undoOnce(result.undo, summary)]] : [];
    return line(view.log, 'Mirl deed: ' + summary, 'muted', buttons);
  }

  function undoOnce(undo, summary) {
    let used = false;
    return async () => {
      if (used) return;
      used = true;
      try {
        await tools.run({ id: 'undo', name: undo.name, input: undo.input });
        line(view.log, 'Teruggezet: ' + summary);
      } catch (error) {
        line(view.log, 'Terugzetten mislukt: ' + messageOf(error));
      }
    };
  }

  async function runNow(call) {
    try {
      const result = await tools.run(call);
      describe(call, result);
      return result;
    } catch (error) {
      const result = { content: 'Mislukt: ' + messageOf(error) + '. Niets herhaald.', is_error: true };
      describe(call, result);
      return result;
    }
  }

  async function serverCardOf(call) {
    const route = call.name === 'create_help_request' ? 'help' : 'agenda';
    return core.serverCard(await mirlApi('POST', '/conversations/' + panel.conversation + '/' + route + '/prepare', { tool_use_id: call.id }));
  }

  async function execute(call, shape) {
    if (serverActions.includes(call.name)) {
      try {
        return { result: await mirlApi('POST', '/conversations/' + panel.conversation + '/' + (call.name === 'create_help_request' ? 'help' : 'agenda') + '/execute', { ticket: shape.ticket }), server: true };
      } catch (error) {
        return { result: { content: 'Uitkomst niet bevestigd: ' + messageOf(error), is_error: true }, uncertain: true };
      }
    }
    try {
      return { result: await tools.confirm(call) };
    } catch (error) {
      return { result: { content: 'Mislukt: ' + messageOf(error) + '. Niets herhaald.', is_error: true } };
    }
  }

  const asResult = (value) => (value && typeof value === 'object' && 'content' in value ? value : { content: typeof value === 'string' ? value : JSON.stringify(value) });

  async function proposal(call) {
    const generation = panel.generation;
    let shape;
    try {
      shape = serverActions.includes(call.name) ? await serverCardOf(call) : await tools.card(call);
    } catch (error) {
      return { content: messageOf(error), is_error: true };
    }
    if (shape.already_done) {
      note({ tool: call.name, input: call.input, outcome: 'al uitgevoerd', detail: shape.summary });
      line(view.log, shape.content);
      return { content: shape.content };
    }
    if (generation !== panel.generation || document.hidden || env.asleep()) return { content: texts.leftScreen, is_error: true };
    const title = 'Mirl stelt voor: ' + shape.title;
    const choice = await decide({ ...shape, title }, [['UITVOEREN', 'run'], ['ANNULEREN', 'cancel']]);
    if (choice.cancelled) return { content: choice.cancelled, is_error: true };
    if (choice === 'cancel' || generation !== panel.generation) {
      note({ tool: call.name, input: call.input, outcome: 'geannuleerd', detail: shape.title });
      line(view.log, 'Geannuleerd: ' + shape.title);
      return { content: texts.cancelled, is_error: true };
    }
    const { result: raw, uncertain } = await execute(call, shape);
    const result = asResult(raw);
    const outcome = uncertain ? 'onbevestigd' : result.is_error ? 'mislukt' : 'uitgevoerd';
    note({ tool: call.name, input: call.input, outcome, detail: result.summary || shape.title });
    line(view.log, (result.is_error ? 'Niet gelukt: ' : 'Uitgevoerd: ') + result.content);
    return result;
  }

  const isServer = (call) => serverTools.includes(call.name) && call.executor === 'server';

  async function handleCalls(data) {
    panel.waiting = true;
    let more = {};
    if (data.brake) {
      const rounds = data.rounds || 20;
      const choice = await decide({ title: 'Mirl is al ' + rounds + ' stappen bezig met deze vraag. Doorgaan?' }, [['DOORGAAN', 'go'], ['STOPPEN', 'stop']]);
      if (choice !== 'go') return turn({ stop: true });
      more = { continue: true };
    }
    const results = new Map();
    const confirmations = [];
    for (const call of data.tool_calls || []) {
      if (isServer(call)) {
        if (call.invalid) results.set(call.id, invalidResult(call.invalid));
        else if (serverActions.includes(call.name)) confirmations.push(call);
        else {
          results.set(call.id, { content: '(server)' });
          line(view.log, call.name === 'read_admin_overview' ? 'Mirl las de hulpvragen.' : 'Mirl las de bandagenda.');
        }
        continue;
      }
      const unavailable = Object.hasOwn(core.UNAVAILABLE, call.name);
      const problem = call.invalid || (unavailable ? null : (shared || core).validate(call.name, call.input));
      if (problem) {
        results.set(call.id, invalidResult(problem));
        line(view.log, texts.ignored(call.name));
      } else if (tools.local(call.name, call.input) === 'card') confirmations.push(call);
      else results.set(call.id, await runNow(call));
    }
    if (confirmations.length) setState(texts.choice);
    for (const call of confirmations) results.set(call.id, await proposal(call));
    const tool_results = (data.tool_calls || []).map((call) => {
      const result = results.get(call.id) || { content: texts.empty, is_error: true };
      const content = cutResult(String(result.content ?? '')) || texts.empty;
      return result.is_error ? { tool_use_id: call.id, content, is_error: true } : { tool_use_id: call.id, content };
    });
    return turn({ tool_results, ...more });
  }

  function outcome(event, data, shown) {
    if (event === 'done') {
      if (data.text) renderMarkdown(shown.body, data.text);
      else if (!shown.body.textContent) shown.node.remove();
      if (data.refusal) line(view.log, data.refusal.message, 'warning');
      if (data.error) {
        hideAvailability();
        line(view.log, data.error, 'warning');
      }
      if (data.truncated) line(view.log, texts.truncated);
      setState(panel.status?.role === 'beheer' ? texts.readyAdmin : texts.ready);
      if (data.state === 'tools' && data.tool_calls?.length) return handleCalls(data);
      return null;
    }
    if (!shown.body.textContent) shown.node.remove();
    if (event === 'result') {
      setState(texts.ready);
      line(view.log, data.stopped ? texts.stopped : texts.done);
    } else if (event === 'error' && (data.outdated || data.expired)) {
      remember(null);
      line(view.log, (data.error || '') + texts.again, 'warning');
      view.input.value = panel.lastMessage;
      setState(texts.ready);
    } else if (event === 'error' && data.not_configured) {
      hideAvailability();
      line(view.log, data.error || '', 'warning');
      setState(texts.notConfigured);
    } else {
      hideAvailability();
      setState(texts.interrupted);
      line(view.log, data?.error || texts.cut, 'warning', [['OPNIEUW', () => recover()], ['STORINGSKAART', showHelp]]);
    }
    return null;
  }

  async function turn(body) {
    const generation = panel.generation;
    panel.waiting = true;
    setState(texts.thinking);
    const shown = bubble(view.log, viewTexts.mirl);
    let final = null;
    const onEvent = road.channel((message) => {
      if (generation !== panel.generation || final) return;
      const data = message?.data ?? {};
      if (message?.event === 'text' && typeof data.delta === 'string') shown.body.append(document.createTextNode(data.delta));
      else if (message?.event === 'status') setState(data.phase === 'tool' ? texts.action : texts.thinking);
      else if (message?.event === 'notice' && data.text) line(view.log, data.text);
      else if (finals.includes(message?.event)) final = { event: message.event === 'fail' ? 'failed' : message.event, data };
    });
    try {
      const value = await road.invoke('mirl_turn', { conversation: panel.conversation, body, onEvent });
      // The browser's bridge answers a stream's "result" as the call's value.
      if (!final && browser && value !== undefined) final = { event: 'result', data: value ?? {} };
    } catch (error) {
      final = final || failedTurn(error);
    }
    if (generation !== panel.generation) return;
    try {
      await outcome(final?.event || 'failed', final?.data || {}, shown);
    } finally {
      if (generation === panel.generation) panel.waiting = false;
    }
  }

  function screen() {
    const lyrics = document.getElementById('lyricsPanel');
    if (lyrics && !lyrics.classList.contains('hidden')) return 'songtekst';
    const management = document.getElementById('panel');
    if (management && !management.classList.contains('hidden'))
      return 'beheer: ' + (document.getElementById('workspaceTitle')?.textContent || '');
    return 'hoofdscherm';
  }

  async function openConversation() {
    const opened = await mirlApi('POST', '/conversations', {});
    remember(opened.id);
  }

  async function send(text) {
    const message = String(text || '').trim();
    if (panel.waiting || !message) return;
    panel.waiting = true;
    view.input.value = '';
    panel.lastMessage = message;
    const mine = bubble(view.log, viewTexts.you, message);
    setState(texts.preparing);
    if (panel.status?.ready !== true) await availability.refresh();
    if (panel.status?.ready !== true || !panel.usable) {
      mine.node.remove();
      view.input.value = message;
      if (panel.status) line(view.log, texts.notAvailable);
      setState('');
      panel.waiting = false;
      return;
    }
    if (browser || !panel.conversation) {
      try {
        await openConversation();
      } catch (error) {
        hideAvailability();
        line(view.log, messageOf(error), 'warning');
        panel.waiting = false;
        return;
      }
    }
    await turn({ message, context: core.context({ browser, version, screen: screen() }) });
  }

  async function recover() {
    if (!panel.conversation) return;
    if (!panel.usable) await availability.refresh();
    let found;
    try {
      found = await mirlApi('GET', '/conversations/' + panel.conversation);
    } catch (error) {
      const text = messageOf(error);
      if (text.includes('bestaat niet') || (browser && (error.expired || error.outdated || error.status === 404))) remember(null);
      line(view.log, text);
      return;
    }
    view.log.replaceChildren();
    const messages = found?.messages || [];
    for (const entry of messages)
      for (const block of entry.blocks || [])
        if (block.type === 'text') renderMarkdown(bubble(view.log, entry.role === 'user' ? viewTexts.you : viewTexts.mirl).body, block.text);
    const state = found?.conversation || {};
    if (state.state === 'running') setState(texts.stillThinking);
    else if (state.state === 'tools' && state.pending?.length) {
      const last = messages[messages.length - 1];
      const calls = (last?.blocks || []).filter((block) => block.type === 'tool_use' && state.pending.includes(block.id));
      line(view.log, texts.earlierProposal);
      await handleCalls({ tool_calls: calls, brake: state.brake, rounds: 20 });
    } else if (state.state === 'idle' && state.last_error && messages.at(-1)?.role === 'user') await turn({ retry: true });
    else setState(texts.ready);
  }

  // Views.
  function showChat() {
    view.help.classList.add('hidden');
    view.memory.classList.add('hidden');
    view.chat.classList.remove('hidden');
  }

  function showOnly(part) {
    view.chat.classList.add('hidden');
    view.help.classList.toggle('hidden', part !== view.help);
    view.memory.classList.toggle('hidden', part !== view.memory);
  }

  function showHelp() {
    const back = document.createElement('button');
    back.type = 'button';
    back.className = 'small-button';
    back.textContent = texts.backToMirl;
    back.onclick = showChat;
    const source = window.DivadiMirlStoringskaart;
    const body = document.createElement('div');
    if (source?.markdown) renderMarkdown(body, source.markdown.replace(/^## \d+\.\s*/, '## '));
    else body.textContent = texts.noCard;
    const version = document.createElement('p');
    version.className = 'mirl-muted';
    version.textContent = source ? 'Storingskaart versie ' + source.version + '. Werkt zonder internet.' : '';
    view.help.replaceChildren(back, body, version);
    if (!view.dialog.open) openDialog(false);
    showOnly(view.help);
  }

  async function showMemory() {
    const back = document.createElement('button');
    back.type = 'button';
    back.className = 'small-button';
    back.textContent = texts.backToMirl;
    back.onclick = showChat;
    const list = document.createElement('div');
    list.textContent = 'Laden…';
    view.memory.replaceChildren(back, list);
    showOnly(view.memory);
    try {
      const { items = [] } = await mirlApi('GET', '/memory');
      const heading = document.createElement('h3');
      heading.textContent = 'Wat Mirl onthoudt';
      const lines = items.map((item) => {
        const p = document.createElement('p');
        p.textContent = (item.about === 'band' ? 'Band' : 'Over ' + (item.device_name || 'dit toestel')) + ': ' + item.text;
        return p;
      });
      const foot = document.createElement('p');
      foot.className = 'mirl-muted';
      foot.textContent =
        'Gesprekken bewaart Mirl hoogstens 14 dagen, daarna alleen korte nuttige punten. De beheerder van de band beheert dit op de site van de maker.';
      list.replaceChildren(heading, ...(lines.length ? lines : [Object.assign(document.createElement('p'), { textContent: 'Nog niets.' })]), foot);
    } catch (error) {
      list.textContent = messageOf(error);
    }
  }

  async function openDialog(withChat = true) {
    if (!view.dialog.open) view.dialog.showModal();
    renderLog();
    if (!withChat) return;
    showChat();
    await availability.refresh();
    if (browser) {
      if (!panel.conversation && panel.usable) await openConversation().catch((error) => line(view.log, messageOf(error), 'warning'));
      await recover();
    } else if (!view.log.childElementCount) await recover();
  }

  function closeDialog() {
    cancelDecisions();
    if (view.dialog.open) view.dialog.close();
  }

  async function fresh() {
    if (panel.waiting) return line(view.log, texts.waitFirst);
    if (browser && panel.conversation) {
      try {
        await mirlApi('DELETE', '/conversations/' + panel.conversation);
      } catch (error) {
        return line(view.log, messageOf(error), 'warning');
      }
    }
    reset(texts.fresh);
  }

  function reset(text) {
    cancelDecisions();
    remember(null);
    view.log.replaceChildren();
    line(view.log, text);
    setState(texts.ready);
  }

  async function wipe() {
    if (!panel.conversation) return line(view.log, texts.noConversation);
    const choice = await decide({ title: texts.wipeAsk }, [['WISSEN', 'wipe'], ['BEWAREN', 'keep']]);
    if (choice !== 'wipe') return;
    try {
      await mirlApi('DELETE', '/conversations/' + panel.conversation);
    } catch (error) {
      return line(view.log, messageOf(error), 'warning');
    }
    reset(texts.wiped);
  }

  // Open decisions belong to the cross-app connection they were made on.
  function crossChanged() {
    const identity = cross?.identity() ?? null;
    const changed = identity !== panel.crossIdentity;
    panel.crossIdentity = identity;
    if (!changed || !panel.decisions.size) return;
    cancelDecisions();
    panel.waiting = false;
    setState(texts.routeChanged);
  }

  function routeChanged() {
    const wasWaiting = panel.waiting;
    crossChanged();
    if (browser) {
      const route = road.web.route();
      const identity = road.web.identity();
      const otherDevice = identity !== null && panel.identity !== null && identity !== panel.identity;
      if (route !== panel.route || (wasWaiting && !road.web.available())) {
        cancelDecisions();
        panel.waiting = false;
        panel.status = null;
        if (otherDevice) reset('Nieuw gesprek via ' + (road.web.status().naam || 'dit bandapparaat') + '.');
        else if (wasWaiting) setState(texts.bridgeCut);
      }
      panel.route = route;
      if (identity !== null) panel.identity = identity;
    }
    hideAvailability();
    availability.refresh();
  }

  view.openButton.addEventListener('click', () => panel.usable && openDialog());
  view.closeButton.addEventListener('click', closeDialog);
  view.dialog.addEventListener('close', cancelDecisions);
  view.newButton.addEventListener('click', fresh);
  view.wipeButton.addEventListener('click', wipe);
  view.helpButton.addEventListener('click', showHelp);
  view.memoryButton?.addEventListener('click', showMemory);
  view.form.addEventListener('submit', (event) => {
    event.preventDefault();
    send(view.input.value);
  });
  view.input.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && !event.shiftKey && !event.isComposing) {
      event.preventDefault();
      send(view.input.value);
    }
  });
  window.addEventListener('mirl-route', routeChanged);
  for (const type of ['online', 'offline', 'show-network', 'pageshow', 'focus', 'divadi-wake']) window.addEventListener(type, () => availability.refresh());
  window.addEventListener('divadi-idle', () => {
    crossChanged();
    hideAvailability();
  });
  window.addEventListener('divadi-wake', crossChanged);
  window.addEventListener('pagehide', closeDialog);
  document.addEventListener('visibilitychange', () => {
    if (!document.hidden) return availability.refresh();
    cancelDecisions();
    return hideAvailability();
  });

  // Hides the button and checks again whenever what the check depends on
  // changed.
  let lastInputs = null;
  function render() {
    if (!browser) crossChanged();
    const state = read() || {};
    const inputs = JSON.stringify([document.hidden, state.cloud?.configured, state.cloud?.enabled, state.cloud?.error, env.asleep(), state.gateway?.enabled, navigator.onLine, state.gateway?.available, state.gateway?.revision, browser ? road.web.route() : null]);
    if (inputs === lastInputs) return;
    lastInputs = inputs;
    hideAvailability();
    availability.refresh();
  }
  render();

  return { dialog: view.dialog, send, recover, render };
}
