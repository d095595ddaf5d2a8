// A QR reader for pairing codes: the camera (a frame every 140 ms while
// the dialog is open) or a chosen photo, decoded by jsQR with inverted
// colours tried too. A hit closes the dialog and hands { onlineCode } or
// the pairing data to `onPair`.

import { button, el } from '../lib/dom.js';
import { loadScript } from '../lib/qr-picture.js';
import { createQrSession } from '../lib/qr-session.js';
import { cameraFailure, frameSpacingMs, photoMostBytes, scannedCode, texts } from './qr-rules.js';

const decoderScript = 'vendor-jsqr.js';

// The page's jsQR, else the script next to the page, else the web app's.
async function loadDecoder() {
  for (const address of [null, new URL(decoderScript, document.baseURI).href, `/apps/zezododa/${decoderScript}`]) {
    if (typeof window.jsQR === 'function') return window.jsQR;
    if (address) await loadScript(address).catch(() => {});
  }
  if (typeof window.jsQR === 'function') return window.jsQR;
  throw new Error(texts.decoderMissing);
}

function buildDialog() {
  const video = el('video', { muted: true, playsInline: true, autoplay: true, className: 'qr-video' });
  video.setAttribute('muted', '');
  const status = el('p', { id: 'qrStatus', className: 'section-status', role: 'status' });
  status.setAttribute('aria-live', 'polite');
  const retry = button('qrRetry', texts.retry, { className: 'wide-button hidden' });
  const photo = el('input', { type: 'file', accept: 'image/*', id: 'qrPhoto' });
  const close = button('qrClose', texts.close);
  const dialog = el('dialog', { id: 'qrScanner', className: 'qr-scanner' }, [
    el('h2', { textContent: texts.heading }),
    close,
    el('p', { textContent: texts.intro }),
    video,
    status,
    retry,
    el('label', { htmlFor: 'qrPhoto', textContent: texts.photo }),
    photo,
  ]);
  document.body.append(dialog);
  return { dialog, video, status, retry, photo, close };
}

// The back camera at a size fit for codes, or any camera where that size
// is refused.
function cameraStream() {
  const preferred = { video: { facingMode: { ideal: 'environment' }, width: { ideal: 1280 }, height: { ideal: 720 } }, audio: false };
  return navigator.mediaDevices.getUserMedia(preferred).catch((error) => {
    if (error?.name !== 'OverconstrainedError') throw error;
    return navigator.mediaDevices.getUserMedia({ video: true, audio: false });
  });
}

// A chosen photo as a picture, or the text of why it is `refused`.
async function photoPicture(file) {
  if (file.size > photoMostBytes) return { refused: texts.photoTooLarge };
  let bytes;
  try {
    bytes = await file.arrayBuffer();
  } catch {
    return { refused: texts.photoUnreadable };
  }
  try {
    return { picture: await createImageBitmap(new Blob([bytes], { type: file.type })) };
  } catch {
    return { refused: texts.photoNotImage };
  }
}

export function createScanner(service, onPair) {
  let parts = null;
  let session = null;
  let decoder = null;

  async function camera(own) {
    if (!navigator.mediaDevices?.getUserMedia) return session.say(texts.noCamera);
    let media;
    try {
      media = await cameraStream();
    } catch (error) {
      if (own !== session.epoch()) return;
      parts.retry.classList.remove('hidden');
      return session.say(cameraFailure(error));
    }
    if (!session.show(own, media)) return;
    try {
      await parts.video.play();
    } catch (error) {
      if (own !== session.epoch()) return;
      session.stop();
      parts.retry.classList.remove('hidden');
      return session.say(cameraFailure(error));
    }
    if (own !== session.epoch()) return;
    session.say(texts.aim);
    session.scanFrames(own, decoder);
  }

  async function photo() {
    const own = session.epoch();
    const file = parts.photo.files?.[0];
    parts.photo.value = '';
    if (!file) return;
    const { picture, refused } = await photoPicture(file);
    if (refused) return own === session.epoch() && session.say(refused);
    try {
      decoder ??= await loadDecoder();
    } catch (error) {
      return own === session.epoch() && session.say(error.message);
    }
    if (own !== session.epoch()) return;
    session.takePhoto(decoder, picture, texts.photoNoCode);
  }

  function wire() {
    parts = buildDialog();
    session = createQrSession(parts, { frameSpacingMs, read: (text) => scannedCode(text, service), hand: onPair });
    parts.close.addEventListener('click', session.close);
    parts.dialog.addEventListener('close', session.stop);
    parts.dialog.addEventListener('cancel', session.stop);
    parts.retry.addEventListener('click', () => open());
    parts.photo.addEventListener('change', photo);
    document.addEventListener('visibilitychange', () => {
      if (document.hidden) session.stop();
    });
    window.addEventListener('pagehide', session.stop);
  }

  async function open() {
    if (!parts) wire();
    session.stop();
    const own = session.epoch();
    parts.retry.classList.add('hidden');
    session.say(texts.opening);
    if (!parts.dialog.open) parts.dialog.showModal();
    try {
      decoder = await loadDecoder();
    } catch (error) {
      return own === session.epoch() && session.say(error.message);
    }
    if (own === session.epoch()) await camera(own);
  }

  return { open };
}
