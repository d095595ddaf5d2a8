// The output screen's texts and status lines as the page's global
// `DivadiOutputTexts`; the screen's own modules import them directly.
import { automaticLine, confirmation, footer, jobLine, roleLine, sessionName, stateLine, texts, titleLine } from './output/texts.js';

window.DivadiOutputTexts = Object.freeze({ texts, jobLine, stateLine, footer, roleLine, titleLine, automaticLine, confirmation, sessionName });
