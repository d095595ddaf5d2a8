// Puts the management panel's start on `window` for the page shell.
import { initWorkspaces } from './shell/workspaces.js';

window.initWorkspaces = initWorkspaces;
