// jsQR as the page's global `jsQR` (a function).
import jsQR from 'jsqr';
export default jsQR;
