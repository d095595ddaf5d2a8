// A QR reader for pairing codes: the camera (a frame every 140 ms while
// the dialog is open) or a chosen photo, decoded by jsQR with inverted
// colours tried too. Every stop of the camera raises an epoch, so frames
// and photos that arrive after it are ignored. A hit closes the dialog and
// hands { onlineCode } or the pairing data to `onPair`.

import { button, el } from '../lib/dom.js';
import { decodePicture, loadScript } from '../lib/qr-picture.js';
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

export function createScanner(service, onPair) {
  let parts = null;
  let stream = null;
  let timer = null;
  let epoch = 0;
  let decoder = null;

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

  // Hands a decoded text on; answers whether it was a code of ours.
  function take(text) {
    let found;
    try {
      found = scannedCode(text, service);
    } catch (error) {
      say(error.message);
      return false;
    }
    close();
    onPair(found);
    return true;
  }

  function scanFrames(own) {
    timer = setTimeout(() => {
      if (own !== epoch) return;
      const { video } = parts;
      const text = video.videoWidth > 0 ? decodePicture(decoder, video, video.videoWidth, video.videoHeight) : null;
      if (own === epoch && !(text !== null && take(text))) scanFrames(own);
    }, frameSpacingMs);
  }

  async function camera(own) {
    if (!navigator.mediaDevices?.getUserMedia) return say(texts.noCamera);
    const preferred = { video: { facingMode: { ideal: 'environment' }, width: { ideal: 1280 }, height: { ideal: 720 } }, audio: false };
    let media;
    try {
      media = await navigator.mediaDevices.getUserMedia(preferred).catch((error) => {
        if (error?.name !== 'OverconstrainedError') throw error;
        return navigator.mediaDevices.getUserMedia({ video: true, audio: false });
      });
    } catch (error) {
      if (own !== epoch) return;
      parts.retry.classList.remove('hidden');
      return say(cameraFailure(error));
    }
    if (own !== epoch) {
      for (const track of media.getTracks()) track.stop();
      return;
    }
    stream = media;
    parts.video.srcObject = media;
    try {
      await parts.video.play();
    } catch (error) {
      if (own !== epoch) return;
      stop();
      parts.retry.classList.remove('hidden');
      return say(cameraFailure(error));
    }
    if (own !== epoch) return;
    say(texts.aim);
    scanFrames(own);
  }

  async function photo() {
    const own = epoch;
    const file = parts.photo.files?.[0];
    parts.photo.value = '';
    if (!file) return;
    if (file.size > photoMostBytes) return say(texts.photoTooLarge);
    let bytes;
    try {
      bytes = await file.arrayBuffer();
    } catch {
      return own === epoch && say(texts.photoUnreadable);
    }
    let picture;
    try {
      picture = await createImageBitmap(new Blob([bytes], { type: file.type }));
    } catch {
      return own === epoch && say(texts.photoNotImage);
    }
    try {
      decoder ??= await loadDecoder();
    } catch (error) {
      return own === epoch && say(error.message);
    }
    if (own !== epoch) return;
    const text = decodePicture(decoder, picture, picture.width, picture.height);
    picture.close();
    if (text === null) return say(texts.photoNoCode);
    take(text);
  }

  function wire() {
    parts = buildDialog();
    parts.close.addEventListener('click', close);
    parts.dialog.addEventListener('close', stop);
    parts.dialog.addEventListener('cancel', stop);
    parts.retry.addEventListener('click', () => open());
    parts.photo.addEventListener('change', photo);
    document.addEventListener('visibilitychange', () => {
      if (document.hidden) stop();
    });
    window.addEventListener('pagehide', stop);
  }

  async function open() {
    if (!parts) wire();
    stop();
    const own = epoch;
    parts.retry.classList.add('hidden');
    say(texts.opening);
    if (!parts.dialog.open) parts.dialog.showModal();
    try {
      decoder = await loadDecoder();
    } catch (error) {
      return own === epoch && say(error.message);
    }
    if (own === epoch) await camera(own);
  }

  return { open };
}
