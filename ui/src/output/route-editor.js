// The output routes: the list with edit and delete, and the editor that
// saves a network route, or an Android one through the Android routes
// screen. Every save sends the whole new list.

import { $, button, el, fill, messageOf } from '../lib/dom.js';
import { show } from './panel.js';
import { defaultPort, endpointOf, isOscSource, networkRoute, routeSources, routesWith } from './routes.js';
import { routeLine, texts } from './texts.js';

export function createRouteEditor(ctx, status) {
  let editingKey = null;
  let sourcesKey = '';
  let routesKey = '';
  const android = () => ctx.screens.android;

  function routeBySource() {
    const key = $('outputSource').value;
    return (status.current().routes || []).find((route) => route.key === key) || null;
  }

  function endpointChanged() {
    show($('outputManualFields'), $('outputEndpoint').value === 'manual');
  }

  // An Android source shows the Android fields instead of the network
  // ones; an OSC source always takes a typed address.
  function sourceChanged() {
    const source = $('outputSource').value;
    const androidSource = Boolean(android() && android().sourceChanged(source, routeBySource()));
    show($('outputNetworkFields'), !androidSource);
    show($('outputAndroidFields'), androidSource);
    const osc = isOscSource(source);
    show($('outputBroadcastRow'), !osc);
    if (osc) $('outputEndpoint').value = 'manual';
    $('outputEndpoint').disabled = osc;
    endpointChanged();
    if (!$('outputPort').value) $('outputPort').value = defaultPort(source);
  }

  async function saveRoutes(list, done) {
    const reply = await ctx.action('output/routes', { routes: list });
    if (reply) {
      status.forget();
      status.poll();
    }
    ctx.result(reply ? done : ctx.refusal());
    return Boolean(reply);
  }

  function typedRoute(key, name) {
    const androidRoute = android() ? android().build(key, name) : null;
    if (androidRoute) return { route: androidRoute, done: texts.androidSaved };
    const input = { endpoint: $('outputEndpoint').value, host: $('outputHost').value, port: $('outputPort').value, broadcast: $('outputBroadcast').checked };
    return { route: networkRoute(key, name, input, status.current().discovered || []), done: texts.routeSaved };
  }

  async function saveRoute() {
    let typed;
    try {
      typed = typedRoute($('outputSource').value, $('outputRouteName').value.trim());
    } catch (error) {
      ctx.result(messageOf(error));
      return;
    }
    const list = routesWith(status.current().routes || [], editingKey, typed.route);
    if (await saveRoutes(list, typed.done)) editingKey = typed.route.key;
  }

  function loadRoute(route) {
    editingKey = route.key;
    const source = $('outputSource');
    if (![...source.options].some((option) => option.value === route.key)) source.append(new Option(route.name, route.key));
    source.value = route.key;
    $('outputRouteName').value = route.name;
    $('outputHost').value = route.host || '';
    $('outputPort').value = route.port ? String(route.port) : '';
    $('outputBroadcast').checked = Boolean(route.broadcast);
    $('outputEndpoint').value = endpointOf(route, status.current().discovered || []);
    if (android()) android().load(route);
    sourceChanged();
  }

  function newRoute() {
    editingKey = null;
    $('outputRouteName').value = '';
    $('outputHost').value = '';
    $('outputPort').value = '';
    $('outputBroadcast').checked = false;
    sourceChanged();
  }

  // Left alone while the focus is in the editor, so a render does not take
  // the choice from under the user.
  function renderSources(editorBusy) {
    const sources = routeSources(ctx.view());
    const key = JSON.stringify(sources);
    if (key === sourcesKey || editorBusy) return;
    sourcesKey = key;
    fill($('outputSource'), sources);
    sourceChanged();
  }

  function routeRow(route, routes, busy) {
    return el('li', {}, [
      el('span', { textContent: routeLine(route) }),
      button('', 'BEWERKEN', { disabled: busy, onclick: () => loadRoute(route) }),
      button('', 'WISSEN', {
        className: 'small-button danger',
        disabled: busy,
        onclick: () => saveRoutes(routes.filter((entry) => entry.key !== route.key), texts.routeSaved),
      }),
    ]);
  }

  function renderList(s) {
    const routes = s.routes || [];
    const busy = ctx.isBusy();
    const key = JSON.stringify([routes, busy]);
    if (key === routesKey) return;
    routesKey = key;
    $('outputRoutes').replaceChildren(...routes.map((route) => routeRow(route, routes, busy)));
  }

  $('outputSource').addEventListener('change', sourceChanged);
  $('outputEndpoint').addEventListener('change', endpointChanged);
  $('outputSaveRoute').addEventListener('click', saveRoute);
  $('outputNewRoute').addEventListener('click', newRoute);

  return { endpointChanged, renderSources, renderList };
}
