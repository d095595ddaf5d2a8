// One reading at a time in a QR reader's dialog: the camera's stream, the
// frame loop and the epoch that every stop raises, so that frames, photos
// and cameras arriving after it are dropped. Each reader keeps its own
// dialog, timings, texts and camera and photo roads. `parts` holds the
// dialog's `dialog`, `video` and `status`; `read(text)` answers what a
// decoded text stands for or throws the message to show, and `hand` gets
// that once the dialog is closed.

import { decodePicture } from './qr-picture.js';

export function createQrSession(parts, { frameSpacingMs, read, hand }) {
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
    parts.video.srcObject = null;
  }

  function close() {
    stop();
    if (parts.dialog.open) parts.dialog.close();
  }

  // Answers whether the text was taken.
  function take(text) {
    let found;
    try {
      found = read(text);
    } catch (error) {
      say(error.message);
      return false;
    }
    close();
    hand(found);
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

  // A camera that opened after its reading stopped is closed again;
  // answers whether the video shows it.
  function show(own, media) {
    if (own !== epoch) {
      for (const track of media.getTracks()) track.stop();
      return false;
    }
    stream = media;
    parts.video.srcObject = media;
    return true;
  }

  function takePhoto(decoder, picture, noCode) {
    const text = decodePicture(decoder, picture, picture.width, picture.height);
    picture.close();
    if (text === null) return say(noCode);
    take(text);
  }

  return { say, stop, close, scanFrames, show, takePhoto, epoch: () => epoch };
}
