// The update panel in the settings and the banner under the page header.

import { button, el } from '../lib/dom.js';
import { settingsSection } from '../support/native.js';
import { availableText, bannerRelease, panelLine } from './update-state.js';

const explanation =
  'Windows krijgt een EXE-bestand en Mac een ZIP-bestand, opgeslagen in de map "DIVADI Updates". Je start het ' +
  'bestand zelf. De vorige download blijft 30 dagen beschikbaar.';

export function updateViews(controller) {
  const section = settingsSection('updatesPanel', 'Appversie en updates');
  const line = el('p', { id: 'updateStatus', className: 'section-status', role: 'status' });
  const checkButton = button('updateCheck', 'CONTROLEER OP UPDATES', { className: 'wide-button', onclick: () => controller.check(true) });
  const action = button('updateAction', 'DOWNLOAD UPDATE', { className: 'wide-button hidden' });
  action.addEventListener('click', () => (controller.state.status === 'downloaded' ? controller.openFolder() : controller.download()));
  if (section) section.append(line, el('div', { className: 'button-row' }, [checkButton, action]), el('p', { textContent: explanation }));

  const bannerText = el('span', { id: 'updateBannerText' });
  const banner = el('div', { id: 'updateBanner', className: 'update-banner hidden', role: 'status' }, [
    bannerText,
    button('updateBannerDownload', 'DOWNLOAD UPDATE', { onclick: () => controller.download() }),
    button('updateBannerLater', 'LATER', { onclick: () => controller.dismiss(bannerRelease(controller.state, null)?.version) }),
  ]);
  const header = document.querySelector('header.top-bar');
  if (header) header.after(banner);

  return (state, dismissed) => {
    line.textContent = panelLine(state);
    const downloaded = state.status === 'downloaded';
    const offered = bannerRelease(state, null);
    action.textContent = downloaded ? 'MAP OPENEN' : 'DOWNLOAD UPDATE';
    action.classList.toggle('hidden', !downloaded && !offered);
    const shown = bannerRelease(state, dismissed);
    banner.classList.toggle('hidden', !shown);
    if (shown) bannerText.textContent = availableText(shown);
  };
}
