// Builds both copies of the front end into <out>/web and <out>/desktop:
//   node ui/build.mjs <out> [<browser core .wasm>]
// Without the WebAssembly file the LAN copy goes without the browser core's
// module (a tree built without the wasm tree).
// Our own scripts are ES modules: esbuild builds each shipped script from its
// entry in src/ into a classic script (shared modules bundled in, see
// own-files.mjs). Styles are copied as they are; npm packages are bundled by
// esbuild.

import { build } from 'esbuild';
import { mkdir, readFile, rm, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { browserCore, copyFiles, desktopOnly, ownFiles, vendorBundles } from './files.mjs';
import { ownFile, ownModule } from './own-files.mjs';
import { readPage } from './page.mjs';

const here = dirname(fileURLToPath(import.meta.url));

// A package's licence: its LICENSE file, else the comment block that opens
// the file `notice`.
async function licenceText(pkg, notice) {
  const folder = join(here, '..', 'node_modules', pkg);
  for (const name of ['LICENSE', 'LICENSE.txt', 'LICENSE.md']) {
    try {
      return await readFile(join(folder, name));
    } catch {}
  }
  if (notice) {
    const lines = (await readFile(join(folder, notice), 'utf8')).split('\n');
    const end = lines.findIndex((line) => !line.startsWith('//'));
    if (end > 0) return lines.slice(0, end).join('\n') + '\n';
  }
  throw new Error(`no licence text in ${pkg}`);
}

async function packageVersion(pkg) {
  return JSON.parse(await readFile(join(here, '..', 'node_modules', pkg, 'package.json'), 'utf8')).version;
}

// Several packages' licences in one text, each under its name and version.
async function licencesOf(packages) {
  const parts = [];
  for (const pkg of packages) {
    const heading = `${pkg} ${await packageVersion(pkg)}`;
    parts.push(`${heading}\n${'='.repeat(heading.length)}\n\n${await licenceText(pkg)}`);
  }
  return parts.join('\n\n');
}

// The packages whose files went into a bundle, from esbuild's list of inputs.
function bundledPackages(metafile) {
  const names = Object.keys(metafile.inputs).map((input) => {
    const match = /(?:^|\/)node_modules\/((?:@[^/]+\/)?[^/]+)\//.exec(input);
    return match ? match[1] : null;
  });
  return [...new Set(names.filter(Boolean))];
}

async function licenceFile(vendor, metafile) {
  const [, named] = vendor.licence;
  if (!Array.isArray(named)) return licenceText(named, vendor.notice);
  const unnamed = bundledPackages(metafile).filter((pkg) => !named.includes(pkg));
  if (unnamed.length) throw new Error(`${vendor.file} bundles ${unnamed.join(', ')} without its licence`);
  return Buffer.from(await licencesOf(named));
}

async function sourceFile({ package: pkg, path, offer }) {
  const version = await packageVersion(pkg);
  const head = (await readFile(join(here, offer), 'utf8')).replaceAll('@VERSION@', version);
  return Buffer.concat([Buffer.from(head), await readFile(join(here, '..', 'node_modules', pkg, path))]);
}

async function bundle({ entry, global }) {
  const result = await build({
    entryPoints: [join(here, entry)],
    bundle: true,
    format: 'iife',
    globalName: global,
    footer: { js: `${global} = ${global}.default;` },
    minify: true,
    legalComments: 'inline',
    target: 'es2019',
    write: false,
    metafile: true,
  });
  return { contents: result.outputFiles[0].contents, metafile: result.metafile };
}

// Every file of both copies: name -> bytes.
async function allFiles(coreModule) {
  const files = new Map();
  files.set(browserCore.glue, await ownModule(browserCore.glue));
  files.set(browserCore.worker, await ownFile(browserCore.worker));
  if (coreModule) files.set(browserCore.module, await readFile(coreModule));
  for (const name of [...ownFiles, ...desktopOnly]) files.set(name, await ownFile(name));
  for (const vendor of vendorBundles) {
    const { contents, metafile } = await bundle(vendor);
    files.set(vendor.file, contents);
    files.set(vendor.licence[0], await licenceFile(vendor, metafile));
    if (vendor.source) files.set(vendor.source.file, await sourceFile(vendor.source));
  }
  return files;
}

async function writeCopy(folder, copy, files, names) {
  await rm(folder, { recursive: true, force: true });
  await mkdir(folder, { recursive: true });
  await writeFile(join(folder, 'index.html'), await readPage(copy));
  for (const name of names) {
    await mkdir(dirname(join(folder, name)), { recursive: true });
    await writeFile(join(folder, name), files.get(name));
  }
}

const [out, coreModule] = process.argv.slice(2);
if (!out) {
  console.error('usage: node ui/build.mjs <out> [<browser core .wasm>]');
  process.exit(2);
}
const files = await allFiles(coreModule);
await writeCopy(join(out, 'web'), 'web', files, copyFiles('web').filter((name) => files.has(name)));
await writeCopy(join(out, 'desktop'), 'desktop', files, copyFiles('desktop'));
