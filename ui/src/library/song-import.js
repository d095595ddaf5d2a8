// Which songs a set of chosen files holds: a .txt file is one song titled
// after the file, a .json file a list of songs. No page elements here; a
// file is its `name`, its `size` in bytes and its text.

const texts = {
  tooLarge: 'Import is te groot',
  fileTooLarge: 'Bestand is te groot: ',
  notList: 'JSON moet een lijst met nummers zijn',
  wrongType: 'Gebruik .txt of .json',
};

export const importLimits = { files: 2000, total: 6 * 1024 * 1024, file: 1024 * 1024 };

// The file's ending, lower-cased, with its dot: ".txt", ".json" or other.
export function kindOf(name) {
  return name.slice(name.lastIndexOf('.')).toLocaleLowerCase('nl');
}

// '' when the files may be read, else why not.
export function sizeProblem(files) {
  const total = files.reduce((sum, file) => sum + file.size, 0);
  if (files.length > importLimits.files || total > importLimits.total) return texts.tooLarge;
  const large = files.find((file) => file.size > importLimits.file);
  return large ? texts.fileTooLarge + large.name : '';
}

// An error text when the file cannot hold songs, before it is read.
export function typeProblem(name) {
  const kind = kindOf(name);
  return kind === '.txt' || kind === '.json' ? '' : texts.wrongType;
}

function withoutBom(text) {
  return text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
}

// The songs of one file read as `content`, or an error text. The items of
// a list are sent as they are: the library checks each one.
export function songsOfFile(name, content) {
  const text = withoutBom(content);
  if (kindOf(name) === '.txt') return { songs: [{ title: name.slice(0, -4), lyrics: text }] };
  let list = null;
  try {
    list = JSON.parse(text);
  } catch {}
  return Array.isArray(list) ? { songs: list } : { error: texts.notList };
}
