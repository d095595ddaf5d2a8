// The troubleshooting card as the page's `DivadiMirlStoringskaart`.
import { storingskaart } from './mirl/storingskaart.js';

window.DivadiMirlStoringskaart = storingskaart;
