// The output routes: the list with edit and delete, and the editor that
// saves a network route, or an Android one through the Android routes
// screen. Every save sends the whole new list.

import { $, button, el, fill, messageOf } from '../lib/dom.js';
import { show } from './panel.js';
import { endpointOf, isOscSource, networkRoute, portForSource, routeSources, routesWith } from './routes.js';
import { routeLine, texts } from './texts.js';

function endpointChanged() {
  show($('outputManualFields'), $('outputEndpoint').value === 'manual');
}

// The route the fields describe: an Android one through the Android routes
// screen, else a network route.
function typedRoute(android, status, key, name) {
  const androidRoute = android ? android.build(key, name) : null;
  if (androidRoute) return { route: androidRoute, done: texts.androidSaved };
  const input = { endpoint: $('outputEndpoint').value, host: $('outputHost').value, port: $('outputPort').value, broadcast: $('outputBroadcast').checked };
  return { route: networkRoute(key, name, input, status.current().discovered || []), done: texts.routeSaved };
}

// A route whose source is no longer offered is still shown as its own.
function fillFields(route, discovered) {
  const source = $('outputSource');
  if (![...source.options].some((option) => option.value === route.key)) source.append(new Option(route.name, route.key));
  source.value = route.key;
  $('outputRouteName').value = route.name;
  $('outputHost').value = route.host || '';
  $('outputPort').value = route.port ? String(route.port) : '';
  $('outputBroadcast').checked = Boolean(route.broadcast);
  $('outputEndpoint').value = endpointOf(route, discovered);
}

function clearFields() {
  $('outputRouteName').value = '';
  $('outputHost').value = '';
  $('outputPort').value = '';
  $('outputBroadcast').checked = false;
}

// The routes with BEWERKEN and WISSEN, drawn again only when they or the
// busy state changed; `save(routes)` sends the list without the one wiped.
function routeList(ctx, edit, save) {
  let routesKey = '';
  const routeRow = (route, routes, busy) =>
    el('li', {}, [
      el('span', { textContent: routeLine(route) }),
      button('', 'BEWERKEN', { disabled: busy, onclick: () => edit(route) }),
      button('', 'WISSEN', {
        className: 'small-button danger',
        disabled: busy,
        onclick: () => save(routes.filter((entry) => entry.key !== route.key)),
      }),
    ]);
  return (s) => {
    const routes = s.routes || [];
    const busy = ctx.isBusy();
    const key = JSON.stringify([routes, busy]);
    if (key === routesKey) return;
    routesKey = key;
    $('outputRoutes').replaceChildren(...routes.map((route) => routeRow(route, routes, busy)));
  };
}

export function createRouteEditor(ctx, status) {
  let editingKey = null;
  let sourcesKey = '';
  // A loaded route's port counts as typed: it is the one the user saved.
  let portTyped = false;
  const android = () => ctx.screens.android;

  function routeBySource() {
    const key = $('outputSource').value;
    return (status.current().routes || []).find((route) => route.key === key) || null;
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
    $('outputPort').value = portForSource(source, $('outputPort').value, portTyped);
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

  async function saveRoute() {
    let typed;
    try {
      typed = typedRoute(android(), status, $('outputSource').value, $('outputRouteName').value.trim());
    } catch (error) {
      ctx.result(messageOf(error));
      return;
    }
    const list = routesWith(status.current().routes || [], editingKey, typed.route);
    if (await saveRoutes(list, typed.done)) editingKey = typed.route.key;
  }

  function loadRoute(route) {
    editingKey = route.key;
    portTyped = true;
    fillFields(route, status.current().discovered || []);
    if (android()) android().load(route);
    sourceChanged();
  }

  function newRoute() {
    editingKey = null;
    portTyped = false;
    clearFields();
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

  $('outputSource').addEventListener('change', sourceChanged);
  $('outputEndpoint').addEventListener('change', endpointChanged);
  $('outputPort').addEventListener('input', () => {
    portTyped = true;
  });
  $('outputSaveRoute').addEventListener('click', saveRoute);
  $('outputNewRoute').addEventListener('click', newRoute);

  const renderList = routeList(ctx, loadRoute, (routes) => saveRoutes(routes, texts.routeSaved));
  return { endpointChanged, renderSources, renderList };
}
