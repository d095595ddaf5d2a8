// The page's browser core: the program's own library logic built for the
// browser, behind the class `BrowserCore`. A core lives for one operation
// (create, call, free): every call takes the snapshot the core was made
// from, and a changing call leaves the new snapshot in the core for the page
// to store. Failing calls throw the core's user message unchanged.
//
// The default export loads the module (once; later calls answer the same
// load); `initSync` takes a compiled WebAssembly.Module; `loadedModule`
// answers the module loaded.

import { CoreModule, Status } from '../../core/calls.mjs';
import { Wasi, instantiate } from '../../core/wasi.mjs';

// A snapshot and an answer are joined by one NUL, as are the parts of an
// input (the module's side joins a list of them).
const joint = '\0';

let core = null;
let compiledModule = null;
let loading = null;
// The snapshot whose library the module keeps (the one a call read or
// answered last), null when unsure: a call on it sends an empty part in its
// place, which spares copying megabytes into the module and comparing them.
let held = null;

function ready() {
  if (!core) throw new Error('Browserkern is nog niet geladen.');
  return core;
}

function run(operation, input) {
  const { status, output: text } = ready().callText(operation, input);
  if (status === Status.ok) return text;
  if (status === Status.failed) throw new Error(text);
  throw new Error(`Browserkern kent ${operation} niet.`);
}

// A text or bytes, as a call's input takes it.
function input(value) {
  return value instanceof Uint8Array ? value : String(value);
}

function split(text) {
  const at = text.indexOf(joint);
  return [text.slice(0, at), text.slice(at + 1)];
}

export class BrowserCore {
  #snapshot;
  // The digest of #snapshot, when the change that made it answered one.
  #digest = null;

  // `snapshot` as stored, or "" for a new library.
  constructor(snapshot) {
    if (typeof snapshot !== 'string') throw new TypeError('Browserkern: snapshot ontbreekt.');
    this.#snapshot = snapshot === '' ? run('library/new', '') : snapshot;
  }

  // An empty snapshot part: the call left the snapshot as this core holds
  // it. `newKept`: the module keeps the library after the call, else the
  // one it read.
  #change(operation, parts, newKept = true) {
    const before = this.#live();
    const [snapshot, answer] = split(this.#send(operation, parts));
    if (snapshot !== '') this.#took(snapshot, null);
    held = newKept ? this.#snapshot : before;
    return answer;
  }

  // A change whose answer nobody reads: the core answers the new snapshot's
  // digest in its place, which spares a second call that hands it the
  // snapshot (megabytes at 2,000 songs) again.
  #changeDigested(operation, parts) {
    const [snapshot, digest] = split(this.#send(operation, parts));
    if (snapshot !== '') this.#took(snapshot, digest);
    held = this.#snapshot;
  }

  // A call that leaves the snapshot as it is.
  #read(operation) {
    const snapshot = this.#live();
    const answer = this.#send(operation, []);
    held = snapshot;
    return answer;
  }

  // `run` on this core's snapshot. Until the caller names what the module
  // keeps after it, nothing counts as kept: a failed call may have left
  // either library.
  #send(operation, parts) {
    const snapshot = this.#live();
    const sent = snapshot === held ? '' : snapshot;
    held = null;
    return run(operation, [sent, ...parts]);
  }

  #took(snapshot, digest) {
    this.#snapshot = snapshot;
    this.#digest = digest;
  }

  #live() {
    if (this.#snapshot === null) throw new Error('Browserkern is al vrijgegeven.');
    return this.#snapshot;
  }

  request(path, body) {
    return this.#change('library/request_lean', [String(path), String(body)]);
  }

  // `request` for a caller that does not read the answer: mostly the state
  // view, megabytes of text at 2,000 songs.
  apply(path, body) {
    this.#changeDigested('library/request_digest', [String(path), String(body)]);
  }

  snapshot() {
    return this.#live();
  }

  digest() {
    return this.#digest ?? this.#read('library/digest');
  }

  follow(position) {
    return this.#change('library/follow', [String(position)], false) === 'true';
  }

  raw_store() {
    return this.#read('library/raw_store');
  }

  // `store`: the package's text or its UTF-8 bytes.
  import_store(store) {
    return this.#change('library/import_store', [input(store)]);
  }

  // `import_store` of a package that must first pass `check_store` (failing
  // with its message otherwise), read once for both. No caller reads the
  // import's answer (the counts and the state view): none is answered.
  import_checked(store) {
    this.#changeDigested('library/import_checked_digest', [input(store)]);
  }

  static check_leadership(claim) {
    return run('leadership/check', String(claim));
  }

  // `store`: the package's text or its UTF-8 bytes.
  static check_store(store) {
    return run('store/check', input(store));
  }

  free() {
    this.#snapshot = null;
  }
}

async function compiled(fetching) {
  const answer = await fetching;
  if (!answer.ok) throw new Error(`Browserkern kon niet worden geladen (HTTP ${answer.status}): ${answer.url}`);
  try {
    return await WebAssembly.compileStreaming(answer.clone());
  } catch (error) {
    // A server that names another content type refuses streaming only.
    if (!(error instanceof TypeError)) throw error;
    return WebAssembly.compile(await answer.arrayBuffer());
  }
}

const defaultAddress = () => new URL('wasm/divadi_browser_core_bg.wasm', document.baseURI);
const fetched = (source) => source instanceof Promise || (typeof Response === 'function' && source instanceof Response);

async function load(source) {
  const module =
    source instanceof WebAssembly.Module
      ? source
      : source instanceof ArrayBuffer || ArrayBuffer.isView(source)
        ? await WebAssembly.compile(source)
        : await compiled(fetched(source) ? source : fetch(String(source ?? defaultAddress()), { cache: 'no-cache' }));
  core = new CoreModule(await instantiate(module));
  compiledModule = module;
}

// Loads the module: a compiled module, its bytes, its file's answer (or the
// promise of one, a fetch started early) or its address (by default
// wasm/divadi_browser_core_bg.wasm under the page's base address).
export default function init(source) {
  if (!loading) {
    loading = load(source).catch((error) => {
      loading = null;
      throw error;
    });
  }
  return loading;
}

// The compiled module once loaded (null before): a worker of the page
// shares it rather than compiling its own.
export function loadedModule() {
  return compiledModule;
}

export function initSync(module) {
  if (core) return;
  if (!(module instanceof WebAssembly.Module)) throw new TypeError('Browserkern: initSync neemt een WebAssembly.Module.');
  const wasi = new Wasi();
  const instance = new WebAssembly.Instance(module, wasi.importsFor(module));
  wasi.initialize(instance);
  core = new CoreModule(instance);
  compiledModule = module;
}
