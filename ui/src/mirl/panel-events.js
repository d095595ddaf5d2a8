// The page events the panel answers: its own buttons and form, and the
// window's changes of route, network, sleep and visibility.

// `panel`: {state, view, availability, hideAvailability, decisions, dialog,
// conversation, routes}.
export function listen(panel) {
  const { view, dialog, conversation, routes } = panel;
  const refresh = () => panel.availability.refresh();
  view.openButton.addEventListener('click', () => panel.state.usable && dialog.open());
  view.closeButton.addEventListener('click', dialog.close);
  view.dialog.addEventListener('close', panel.decisions.cancelAll);
  view.newButton.addEventListener('click', conversation.fresh);
  view.wipeButton.addEventListener('click', conversation.wipe);
  view.helpButton.addEventListener('click', dialog.showHelp);
  view.memoryButton?.addEventListener('click', dialog.showMemory);
  view.form.addEventListener('submit', (event) => {
    event.preventDefault();
    conversation.send(view.input.value);
  });
  view.input.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && !event.shiftKey && !event.isComposing) {
      event.preventDefault();
      conversation.send(view.input.value);
    }
  });
  window.addEventListener('mirl-route', routes.routeChanged);
  for (const type of ['online', 'offline', 'show-network', 'pageshow', 'focus', 'divadi-wake']) window.addEventListener(type, refresh);
  window.addEventListener('divadi-idle', () => {
    routes.crossChanged();
    panel.hideAvailability();
  });
  window.addEventListener('divadi-wake', routes.crossChanged);
  window.addEventListener('pagehide', dialog.close);
  document.addEventListener('visibilitychange', () => {
    if (!document.hidden) return refresh();
    panel.decisions.cancelAll();
    return panel.hideAvailability();
  });
}
