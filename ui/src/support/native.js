// The desktop command bridge as the support and update screens need it:
// only the desktop window has it; a LAN browser's bridge does not count.

export function desktopBridge() {
  if (window.DIVADI_LOCAL_SETLIST || window.DivadiWeb) return null;
  const bridge = window.DivadiNative;
  return bridge && typeof bridge.invoke === 'function' ? bridge : null;
}

export function settingsSection(id, title) {
  const host = document.getElementById('settingsWorkspace');
  if (!host) return null;
  const section = document.createElement('details');
  section.id = id;
  section.className = 'settings-section';
  const summary = document.createElement('summary');
  summary.textContent = title;
  section.append(summary);
  host.append(section);
  return section;
}
