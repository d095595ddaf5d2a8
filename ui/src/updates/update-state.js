// The page's update state and its texts. Pure.

import { offeredRelease, sizeText } from './release-rules.js';

export function availableText(release) {
  return 'Nieuwe versie ' + release.version + ' beschikbaar. ' + sizeText(release.size);
}

export function downloadedText(reply) {
  return 'Versie ' + reply.version + ' is gedownload naar ' + reply.path + '. Kies MAP OPENEN om de map te bekijken; start het bestand zelf.';
}

// The line the state shows.
export function stateText(state) {
  switch (state.status) {
    case 'checking': return 'Controleren op updates…';
    case 'current': return 'Je hebt de nieuwste versie.';
    case 'available': {
      const release = offeredRelease(state.offer);
      return release ? availableText(release) : 'Update niet beschikbaar';
    }
    case 'downloading': return 'Update downloaden…';
    case 'verifying': return 'Updatebestand controleren…';
    case 'downloaded': return state.message || 'Update gedownload.';
    case 'error': return state.message || 'Update niet beschikbaar';
    default: return state.message || '';
  }
}

export function panelLine(state) {
  const text = stateText(state);
  return 'Versie ' + (state.current || 'onbekend') + (text ? ' · ' + text : '');
}

const working = new Set(['checking', 'downloading', 'verifying']);

// The banner shows a release that is neither current nor downloaded, unless
// LATER dismissed its version and no work is under way.
export function bannerRelease(state, dismissed) {
  const release = offeredRelease(state.offer || {});
  if (!release || state.status === 'current' || state.status === 'downloaded') return null;
  if (release.version === dismissed && !working.has(state.status)) return null;
  return release;
}

export function confirmQuestion(release) {
  return (
    'Versie ' + release.version + ' downloaden (' + sizeText(release.size).slice(0, -1) + ')? De download gebruikt ongeveer ' +
    'zoveel internetdata. Het bestand komt rechtstreeks van de site van DIVADI via HTTPS, en de app controleert vóór ' +
    'gebruik of het compleet en ongewijzigd is. Downloaden en bijwerken kan de app sluiten.'
  );
}
