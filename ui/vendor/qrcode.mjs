// qrcode-generator as the page's global `qrcode` (a function).
import qrcode from 'qrcode-generator';
export default qrcode;
