// Reads an invitation QR code for the browser web app: the rear camera (a
// frame every 160 ms) or a chosen photo, in a full-screen dialog. A text
// counts only when it parses as one of our addresses; the dialog then
// closes and `done` gets the text. Every stop raises an epoch, so frames and
// photos that arrive after it are ignored.

import { button, el } from '../lib/dom.js';
import { decodePicture, loadScript } from '../lib/qr-picture.js';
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

export function createInvitationScanner(done) {
  let parts = null;
  let stream = null;
  let timer = null;
  let epoch = 0;

  const say = (text) => {
    parts.status.textContent = text;
  };

  function stop() {
    epoch += 1;
    clearTimeout(timer);
    timer = null;
    for (const track of stream?.getTracks() ?? []) track.stop();
    stream = null;
    if (parts) parts.video.srcObject = null;
  }

  function close() {
    stop();
    if (parts?.dialog.open) parts.dialog.close();
  }

  // Hands a decoded text on; answers whether it was one of our addresses.
  function take(text) {
    try {
      parse(text);
    } catch (error) {
      say(error.message);
      return false;
    }
    close();
    done(text);
    return true;
  }

  function scanFrames(own, decoder) {
    timer = setTimeout(() => {
      if (own !== epoch) return;
      const { video } = parts;
      const text = video.videoWidth > 0 ? decodePicture(decoder, video, video.videoWidth, video.videoHeight) : null;
      if (own === epoch && !(text !== null && take(text))) scanFrames(own, decoder);
    }, frameSpacingMs);
  }

  async function camera(own, decoder) {
    let media;
    try {
      media = await navigator.mediaDevices.getUserMedia({ video: { facingMode: { ideal: 'environment' } }, audio: false });
      if (own !== epoch) return media.getTracks().forEach((track) => track.stop());
      stream = media;
      parts.video.srcObject = media;
      await parts.video.play();
    } catch {
      if (own !== epoch) return;
      stop();
      return say(texts.noCamera);
    }
    if (own !== epoch) return;
    say(texts.aim);
    scanFrames(own, decoder);
  }

  async function photo() {
    const file = parts.photo.files?.[0];
    parts.photo.value = '';
    if (!file) return;
    stop();
    const own = epoch;
    if (file.size > photoMostBytes) return say(texts.photoTooLarge);
    let picture;
    try {
      picture = await createImageBitmap(file);
    } catch {
      return own === epoch && say(texts.photoUnreadable);
    }
    let decoder;
    try {
      decoder = await loadDecoder();
    } catch (error) {
      return own === epoch && say(error.message);
    }
    if (own !== epoch) return;
    const text = decodePicture(decoder, picture, picture.width, picture.height);
    picture.close();
    if (text === null) return say(texts.photoNoCode);
    take(text);
  }

  // Tab and Shift+Tab stay between the close button and the photo input.
  function keepFocus(event) {
    if (event.key !== 'Tab') return;
    event.preventDefault();
    (document.activeElement === parts.close ? parts.photo : parts.close).focus();
  }

  function wire() {
    parts = buildDialog();
    parts.close.addEventListener('click', close);
    parts.dialog.addEventListener('close', stop);
    parts.dialog.addEventListener('keydown', keepFocus);
    parts.photo.addEventListener('change', photo);
    document.addEventListener('visibilitychange', () => {
      if (document.hidden) close();
    });
    window.addEventListener('pagehide', close);
  }

  async function open() {
    if (!parts) wire();
    stop();
    const own = epoch;
    say(texts.opening);
    if (!parts.dialog.open) parts.dialog.showModal();
    parts.close.focus();
    let decoder;
    try {
      decoder = await loadDecoder();
    } catch (error) {
      return own === epoch && say(error.message);
    }
    if (own !== epoch) return;
    if (!navigator.mediaDevices?.getUserMedia) return say(texts.noCamera);
    await camera(own, decoder);
  }

  return { open };
}
