// The page side of window_channel_probe.cpp: each step is a call of the
// probe's command table; the probe checks what the page reports. The hash
// survives the reload and tells the second load from the first.
(function () {
  const native = window.DivadiNative;
  const reportError = (text) => native.invoke('page_error', { text: String(text) });
  window.addEventListener('error', (event) => reportError(event.message));
  window.addEventListener('unhandledrejection', (event) => reportError((event.reason && event.reason.message) || event.reason));

  async function firstLoad() {
    const seen = [];
    const reply = await native.invoke('stream', { onEvent: new native.Channel((message) => seen.push(message.n)) });
    seen.push('reply');
    await native.invoke('after_reply', { seen, reply });
    // Left unanswered: the page reloads on the call's one message.
    native.invoke('hold', {
      onEvent: new native.Channel(() => {
        history.replaceState(null, '', '#reloaded');
        setTimeout(() => location.reload());
      }),
    });
  }

  // The page's channel numbers start again after the reload: the second
  // call here has the number of the held call of the first load.
  async function reloaded() {
    await native.invoke('again', { onEvent: new native.Channel(() => {}) });
    native.invoke('reloaded', { onEvent: new native.Channel(() => {}) });
  }

  if (location.hash === '#reloaded') reloaded();
  else firstLoad();
})();
