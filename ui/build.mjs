// Builds both copies of the front end into <out>/web and <out>/desktop:
//   node ui/build.mjs <out>
// Our own scripts are ES modules: esbuild builds each shipped script from its
// entry in src/ into a classic script (shared modules bundled in). Styles are
// copied as they are; npm packages are bundled by esbuild.

import { build } from 'esbuild';
import { mkdir, readFile, rm, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { copyFiles, desktopOnly, moduleEntries, ownFiles, vendorBundles } from './files.mjs';
import { readPage } from './page.mjs';
import { sampleCatalogScript } from './sample-catalog.mjs';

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

// One of our scripts as the page loads it: a classic script that sets only
// the globals its entry assigns on `window`.
async function ownScript(name) {
  const result = await build({
    entryPoints: [join(here, 'src', name)],
    bundle: true,
    format: 'iife',
    target: 'es2020',
    charset: 'utf8',
    legalComments: 'none',
    write: false,
  });
  return result.outputFiles[0].contents;
}

async function ownFile(name) {
  if (name === 'samples-catalog.js') return sampleCatalogScript();
  return moduleEntries.includes(name) ? ownScript(name) : readFile(join(here, 'src', name));
}

// Every file of both copies: name -> bytes.
async function allFiles() {
  const files = new Map();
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

const out = process.argv[2];
if (!out) {
  console.error('usage: node ui/build.mjs <out>');
  process.exit(2);
}
const files = await allFiles();
await writeCopy(join(out, 'web'), 'web', files, copyFiles('web'));
await writeCopy(join(out, 'desktop'), 'desktop', files, copyFiles('desktop'));
