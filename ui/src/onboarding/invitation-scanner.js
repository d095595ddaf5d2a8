// Reads an invitation QR code for the browser web app: the rear camera (a
// frame every 160 ms) or a chosen photo, in a full-screen dialog. A text
// counts only when it parses as one of our addresses; the dialog then
// closes and `done` gets the text.

import { button, el } from '../lib/dom.js';
import { loadScript } from '../lib/qr-picture.js';
import { createQrSession } from '../lib/qr-session.js';
import { parse } from './address.js';
import { scanTexts as texts } from './texts.js';

export const frameSpacingMs = 160;
export const photoMostBytes = 12 * 1024 * 1024;

let decoderLoad = null;

// jsQR from the script beside the page, loaded once.
function loadDecoder() {
  decoderLoad ??= (async () => {
    if (typeof window.jsQR !== 'function') {
      await loadScript(new URL('vendor-jsqr.js', document.baseURI).href).catch(() => {
        throw new Error(texts.decoderFailed);
      });
    }
    if (typeof window.jsQR !== 'function') throw new Error(texts.decoderMissing);
    return window.jsQR;
  })();
  decoderLoad.catch(() => {
    decoderLoad = null;
  });
  return decoderLoad;
}

function buildDialog() {
  const close = button('onboardingScanClose', texts.close);
  const video = el('video', { muted: true, playsInline: true, autoplay: true, className: 'onboarding-scan-video' });
  video.setAttribute('muted', '');
  const status = el('p', { id: 'onboardingScanStatus', className: 'onboarding-status', role: 'status' });
  status.setAttribute('aria-live', 'polite');
  const photo = el('input', { type: 'file', accept: 'image/*', id: 'onboardingScanPhoto' });
  const dialog = el('dialog', { id: 'onboardingScan', className: 'onboarding-scan' }, [
    el('h2', { textContent: texts.heading }),
    close,
    video,
    status,
    el('label', { htmlFor: 'onboardingScanPhoto', textContent: texts.photo }),
    photo,
  ]);
  document.body.append(dialog);
  return { dialog, close, video, status, photo };
}

// Only one of our addresses counts.
function invitationText(text) {
  parse(text);
  return text;
}

// Tab and Shift+Tab stay between the close button and the photo input.
function keepFocus(event, { close, photo }) {
  if (event.key !== 'Tab') return;
  event.preventDefault();
  (document.activeElement === close ? photo : close).focus();
}

export function createInvitationScanner(done) {
  let parts = null;
  let session = null;

  async function camera(own, decoder) {
    let media;
    try {
      media = await navigator.mediaDevices.getUserMedia({ video: { facingMode: { ideal: 'environment' } }, audio: false });
      if (!session.show(own, media)) return;
      await parts.video.play();
    } catch {
      if (own !== session.epoch()) return;
      session.stop();
      return session.say(texts.noCamera);
    }
    if (own !== session.epoch()) return;
    session.say(texts.aim);
    session.scanFrames(own, decoder);
  }

  async function photo() {
    const file = parts.photo.files?.[0];
    parts.photo.value = '';
    if (!file) return;
    session.stop();
    const own = session.epoch();
    if (file.size > photoMostBytes) return session.say(texts.photoTooLarge);
    let picture;
    try {
      picture = await createImageBitmap(file);
    } catch {
      return own === session.epoch() && session.say(texts.photoUnreadable);
    }
    const decoder = await decoderFor(own);
    if (decoder) session.takePhoto(decoder, picture, texts.photoNoCode);
  }

  // The decoder, or null once the reading `own` is over or the decoder
  // failed to load (said on the dialog while `own` still reads).
  async function decoderFor(own) {
    try {
      const decoder = await loadDecoder();
      return own === session.epoch() ? decoder : null;
    } catch (error) {
      if (own === session.epoch()) session.say(error.message);
      return null;
    }
  }

  function wire() {
    parts = buildDialog();
    session = createQrSession(parts, { frameSpacingMs, read: invitationText, hand: done });
    parts.close.addEventListener('click', session.close);
    parts.dialog.addEventListener('close', session.stop);
    parts.dialog.addEventListener('keydown', (event) => keepFocus(event, parts));
    parts.photo.addEventListener('change', photo);
    document.addEventListener('visibilitychange', () => {
      if (document.hidden) session.close();
    });
    window.addEventListener('pagehide', session.close);
  }

  async function open() {
    if (!parts) wire();
    session.stop();
    const own = session.epoch();
    session.say(texts.opening);
    if (!parts.dialog.open) parts.dialog.showModal();
    parts.close.focus();
    const decoder = await decoderFor(own);
    if (!decoder) return;
    if (!navigator.mediaDevices?.getUserMedia) return session.say(texts.noCamera);
    await camera(own, decoder);
  }

  return { open };
}
