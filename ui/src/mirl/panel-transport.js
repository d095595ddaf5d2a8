// The assistant panel's command bridge: the browser's `DivadiWeb.mirl`, or
// the desktop's streaming `DivadiNative`; null when neither can stream.

export function transport() {
  const web = window.DivadiWeb?.mirl;
  if (web) return { web, browser: true, invoke: (command, args) => web.invoke(command, args), channel: (fn) => ({ onmessage: fn }) };
  const native = window.DivadiNative;
  if (native?.invoke && native.Channel)
    return { web: null, browser: false, invoke: (command, args) => native.invoke(command, args), channel: (fn) => new native.Channel(fn) };
  return null;
}

// Each side keeps its own conversation.
export const conversationKey = (browser) => (browser ? 'mirl.web.conversation.v1' : 'mirl.conversation.v1');
