// The step rules as the page's global `DivadiMidiSteps`; the MIDI screens
// import ./midi/steps.js themselves.
import { delay, describe, fromOne, hint, message, number, rawBytes, texts } from './midi/steps.js';

window.DivadiMidiSteps = Object.freeze({ texts, fromOne, hint, number, delay, rawBytes, message, describe });
