// The page's recent script errors, filtered before they are kept: control
// characters go, the text is bounded, and what looks like a secret, song
// content, an address or a personal detail becomes "[weggefilterd]". Pure.

export const marker = '[weggefilterd]';
export const maxErrors = 30;

const patterns = [
  /\b(?:wachtwoord|password|token|api[ _-]?key|secret|apparaatcode|device[ _-]?code|pairing[ _-]?code|koppelcode|verificatiecode)\s*[:=#]?\s*[^\s,;]+/gi,
  /\b(?:songtekst|lyrics?|couplet|refrein|songtitel)\s*[:=].*$/gi,
  /\b[a-z][a-z0-9+.-]*:\/\/\S+/gi,
  /\b[a-z]:\\\S*/gi,
  /\/(?:Users|home|data|storage|tmp|var)\/\S*/g,
  /\b(?:\d{1,3}\.){3}\d{1,3}(?::\d{1,5})?\b/g,
  /\b(?:[0-9a-f]{1,4}:){2,7}[0-9a-f]{1,4}\b/gi,
  /\b(?:[0-9a-f]{2}[:-]){5}[0-9a-f]{2}\b/gi,
  /\b[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\b/gi,
  /[^\s@]+@[^\s@]+\.[^\s@]+/g,
  /\+?[\d(][\d ()-]{8,}[\d)]/g,
  /\d{6,}/g,
  /[A-Za-z0-9+/=_-]{32,}/g,
  /["'“”‘’][^"'“”‘’]{30,}["'“”‘’]/g,
];

export function filterError(text) {
  let out = String(text).replace(/[\u0000-\u001f\u007f]/g, ' ').slice(0, 2048);
  for (const pattern of patterns) out = out.replace(pattern, marker);
  return out.slice(0, 300);
}

// At most 30 filtered texts, oldest dropped, none equal to the one before.
export function remembered(list, text) {
  const filtered = filterError(text);
  if (!filtered.trim() || list[list.length - 1] === filtered) return list;
  return [...list, filtered].slice(-maxErrors);
}
