// Importing songs from chosen .txt and .json files: all files are checked
// and read before anything is sent, so one bad file sends nothing.

import { $ } from '../lib/dom.js';
import { sizeProblem, songsOfFile, typeProblem } from './song-import.js';

const texts = {
  noFile: 'Kies een tekstbestand of een JSON-bestand met nummers.',
  imported: ' nummers overgenomen.',
};

export function createImport(library) {
  async function importSongFiles(fileList) {
    const files = Array.from(fileList || []);
    if (!files.length) return library.result(texts.noFile);
    const problem = sizeProblem(files);
    if (problem) return library.result(problem);
    let songs = [];
    for (const file of files) {
      const wrongType = typeProblem(file.name);
      if (wrongType) return library.result(wrongType);
      const found = songsOfFile(file.name, await file.text());
      if (found.error) return library.result(found.error);
      songs = songs.concat(found.songs);
    }
    const reply = await library.action('library/import_songs', { songs });
    if (!reply) return library.result(library.noticeText());
    library.result(songs.length + texts.imported);
    $('songImportFiles').value = '';
  }

  return { importSongFiles };
}
