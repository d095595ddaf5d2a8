// The lyric editor (ProseMirror with the iro.js colour wheel) as the page's
// global `DivadiLyricEditor`.
import { create } from '../lyric-editor/editor.mjs';
export default { create };
