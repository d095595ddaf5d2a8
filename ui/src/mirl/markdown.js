// The small Markdown the assistant writes, read into a model the panel
// turns into elements: never into markup, since every word of it comes
// from outside.
//
// `inline(line)`: [{type: "text" | "bold" | "code", text}], bold between two
// asterisks on each side, code between backticks; an unclosed marker stays
// plain text. `blocks(text)`: [{type: "code", text} | {type: "heading",
// level, text} | {type: "table", head, rows} | {type: "list", ordered,
// items} | {type: "paragraph", lines}].

export function inline(line) {
  const parts = [];
  let plain = '';
  let at = 0;
  const flush = () => {
    if (plain) parts.push({ type: 'text', text: plain });
    plain = '';
  };
  while (at < line.length) {
    const marker = line.startsWith('**', at) ? '**' : line[at] === '`' ? '`' : '';
    const end = marker ? line.indexOf(marker, at + marker.length) : -1;
    if (end > at + marker.length) {
      flush();
      parts.push({ type: marker === '`' ? 'code' : 'bold', text: line.slice(at + marker.length, end) });
      at = end + marker.length;
    } else {
      plain += line[at];
      at += 1;
    }
  }
  flush();
  return parts;
}

// Cells of one table line: split at bars outside backticks, "\|" a bar of
// its own, the outer bars dropped.
export function cells(line) {
  let text = line.trim();
  if (text.startsWith('|')) text = text.slice(1);
  if (text.endsWith('|') && !text.endsWith('\\|')) text = text.slice(0, -1);
  const found = [];
  let cell = '';
  let code = false;
  for (let at = 0; at < text.length; at += 1) {
    const c = text[at];
    if (c === '\\' && text[at + 1] === '|') {
      cell += '|';
      at += 1;
    } else if (c === '|' && !code) {
      found.push(cell.trim());
      cell = '';
    } else {
      if (c === '`') code = !code;
      cell += c;
    }
  }
  found.push(cell.trim());
  return found;
}

const separatorCell = /^:?-{3,}:?$/;
const heading = /^(#{1,4})\s+(.*)$/;
const unordered = /^\s*[-*]\s+(.*)$/;
const ordered = /^\s*\d+[.)]\s+(.*)$/;
const comment = /^\s*<!--.*-->\s*$/;

function tableAt(lines, at) {
  if (!lines[at].includes('|') || at + 1 >= lines.length) return null;
  const head = cells(lines[at]);
  const separator = cells(lines[at + 1]);
  if (head.length < 2 || separator.length !== head.length || !separator.every((c) => separatorCell.test(c))) return null;
  const rows = [];
  let next = at + 2;
  while (next < lines.length && lines[next].includes('|')) {
    const row = cells(lines[next]);
    if (row.length !== head.length) break;
    rows.push(row);
    next += 1;
  }
  return { block: { type: 'table', head, rows }, next };
}

export function blocks(text) {
  const lines = String(text).replace(/\r\n?/g, '\n').split('\n');
  const found = [];
  let paragraph = null;
  let list = null;
  const close = () => {
    paragraph = null;
    list = null;
  };
  for (let at = 0; at < lines.length; ) {
    const line = lines[at];
    if (line.startsWith('```')) {
      close();
      const code = [];
      at += 1;
      while (at < lines.length && !lines[at].startsWith('```')) {
        code.push(lines[at]);
        at += 1;
      }
      found.push({ type: 'code', text: code.join('\n') });
      at += 1;
      continue;
    }
    const table = tableAt(lines, at);
    if (table) {
      close();
      found.push(table.block);
      at = table.next;
      continue;
    }
    at += 1;
    if (comment.test(line)) continue;
    if (!line.trim()) {
      close();
      continue;
    }
    const title = heading.exec(line);
    if (title) {
      close();
      found.push({ type: 'heading', level: title[1].length, text: title[2].trim() });
      continue;
    }
    const item = unordered.exec(line) || ordered.exec(line);
    if (item) {
      const isOrdered = !unordered.test(line);
      if (!list || list.ordered !== isOrdered) {
        close();
        list = { type: 'list', ordered: isOrdered, items: [] };
        found.push(list);
      }
      list.items.push(item[1]);
      continue;
    }
    if (!paragraph) {
      close();
      paragraph = { type: 'paragraph', lines: [] };
      found.push(paragraph);
    }
    paragraph.lines.push(line.trim());
  }
  return found;
}
