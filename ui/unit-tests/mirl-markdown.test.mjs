import assert from 'node:assert/strict';
import { test } from 'node:test';

import { blocks, cells, inline } from '../src/mirl/markdown.js';

test('inline parts: bold and code, unclosed markers stay text', () => {
  const cases = [
    ['plain', [{ type: 'text', text: 'plain' }]],
    ['a **vet** b', [{ type: 'text', text: 'a ' }, { type: 'bold', text: 'vet' }, { type: 'text', text: ' b' }]],
    ['`x**y**`', [{ type: 'code', text: 'x**y**' }]],
    ['**open', [{ type: 'text', text: '**open' }]],
    ['a ` b', [{ type: 'text', text: 'a ` b' }]],
    ['****', [{ type: 'text', text: '****' }]],
    ['<b>niet</b>', [{ type: 'text', text: '<b>niet</b>' }]],
  ];
  for (const [line, parts] of cases) assert.deepEqual(inline(line), parts, line);
});

test('table cells: bars inside code and escaped bars stay in the cell', () => {
  assert.deepEqual(cells('| a | `b|c` | d\\|e |'), ['a', '`b|c`', 'd|e']);
  assert.deepEqual(cells('a | b'), ['a', 'b']);
});

test('blocks: headings, lists, code, comments and paragraphs', () => {
  const text = [
    '## 7. Storingskaart',
    '<!-- niet tonen -->',
    'eerste regel',
    'tweede regel',
    '',
    '- een',
    '* twee',
    '1. drie',
    '2) vier',
    '```',
    '| geen | tabel |',
    '```',
    '##### vijf hekjes is tekst',
  ].join('\n');
  assert.deepEqual(blocks(text), [
    { type: 'heading', level: 2, text: '7. Storingskaart' },
    { type: 'paragraph', lines: ['eerste regel', 'tweede regel'] },
    { type: 'list', ordered: false, items: ['een', 'twee'] },
    { type: 'list', ordered: true, items: ['drie', 'vier'] },
    { type: 'code', text: '| geen | tabel |' },
    { type: 'paragraph', lines: ['##### vijf hekjes is tekst'] },
  ]);
});

test('tables need a matching separator; rows follow while the cell count matches', () => {
  assert.deepEqual(blocks('| Kanaal | Niveau |\n|---|:---:|\n| 1 | -10 |\n| 2 | 0 |\n| 3 |\nna'), [
    { type: 'table', head: ['Kanaal', 'Niveau'], rows: [['1', '-10'], ['2', '0']] },
    { type: 'paragraph', lines: ['| 3 |', 'na'] },
  ]);
  const cases = ['| a | b |\n|--|--|', '| a | b |\n|---|---|---|', '| a |\n|---|'];
  for (const text of cases) assert.equal(blocks(text)[0].type, 'paragraph', text);
});
