// The page's browser core: the program's own library logic built for the
// browser, behind the class `BrowserCore`. A core lives for one operation
// (create, call, free): every call takes the snapshot the core was made
// from, and a changing call leaves the new snapshot in the core for the page
// to store. Failing calls throw the core's user message unchanged.
//
// The default export loads the module (once; later calls answer the same
// load); `initSync` takes a compiled WebAssembly.Module.

import { CoreModule, Status } from '../../core/calls.mjs';
import { Wasi, instantiate } from '../../core/wasi.mjs';

const encoder = new TextEncoder();
// A snapshot and an answer, or the parts of an input, are joined by one NUL.
const joint = '\0';

let core = null;
let loading = null;

function ready() {
  if (!core) throw new Error('Browserkern is nog niet geladen.');
  return core;
}

function run(operation, input) {
  const { status, output } = ready().callText(operation, input);
  if (status === Status.ok) return output;
  if (status === Status.failed) throw new Error(output);
  throw new Error(`Browserkern kent ${operation} niet.`);
}

// A text or bytes, as a call's input takes it.
function input(value) {
  return value instanceof Uint8Array ? value : String(value);
}

// The parts joined by NUL: a text, or bytes once any part is bytes (a large
// package is then copied once, not decoded and encoded again).
function joined(parts) {
  if (parts.every((part) => typeof part === 'string')) return parts.join(joint);
  const pieces = parts.map((part) => (typeof part === 'string' ? encoder.encode(part) : part));
  const out = new Uint8Array(pieces.reduce((sum, piece) => sum + piece.length + 1, -1));
  let at = 0;
  pieces.forEach((piece, index) => {
    // The joint is the zero the new array already holds.
    if (index > 0) at += 1;
    out.set(piece, at);
    at += piece.length;
  });
  return out;
}

function split(text) {
  const at = text.indexOf(joint);
  return [text.slice(0, at), text.slice(at + 1)];
}

export class BrowserCore {
  #snapshot;

  // `snapshot` as stored, or "" for a new library.
  constructor(snapshot) {
    if (typeof snapshot !== 'string') throw new TypeError('Browserkern: snapshot ontbreekt.');
    this.#snapshot = snapshot === '' ? run('library/new', '') : snapshot;
  }

  // An empty snapshot part: the call left the snapshot as this core holds it.
  #change(operation, ...parts) {
    const [snapshot, answer] = split(run(operation, joined([this.#live(), ...parts])));
    if (snapshot !== '') this.#snapshot = snapshot;
    return answer;
  }

  #live() {
    if (this.#snapshot === null) throw new Error('Browserkern is al vrijgegeven.');
    return this.#snapshot;
  }

  request(path, body) {
    return this.#change('library/request_lean', String(path), String(body));
  }

  snapshot() {
    return this.#live();
  }

  digest() {
    return run('library/digest', this.#live());
  }

  follow(position) {
    return this.#change('library/follow', String(position)) === 'true';
  }

  raw_store() {
    return run('library/raw_store', this.#live());
  }

  // `store`: the package's text or its UTF-8 bytes.
  import_store(store) {
    return this.#change('library/import_store', input(store));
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

export function initSync(module) {
  if (core) return;
  if (!(module instanceof WebAssembly.Module)) throw new TypeError('Browserkern: initSync neemt een WebAssembly.Module.');
  const wasi = new Wasi();
  const instance = new WebAssembly.Instance(module, wasi.importsFor(module));
  wasi.initialize(instance);
  core = new CoreModule(instance);
}
