// The lamp "Online via brug" in the page header, the page's
// `initGatewayClient` (also `window.DivadiGatewayClient`): lit while this
// device reaches the internet through another band device and data flows.
import { el } from './lib/dom.js';

function initGatewayClient({ read }) {
  const lamp = el('span', { id: 'gatewayLamp', className: 'gateway-lamp hidden', role: 'status', textContent: 'Online via brug' });
  const header = document.querySelector('header.top-bar');
  if (header) header.insertBefore(lamp, header.querySelector('.top-spacer'));
  function render() {
    const gateway = (read() || {}).gateway || {};
    lamp.classList.toggle('hidden', !(gateway.via_bridge === true && gateway.transferring === true));
  }
  const client = { render };
  window.DivadiGatewayClient = client;
  return client;
}

window.initGatewayClient = initGatewayClient;
