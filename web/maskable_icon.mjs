// Writes the page's maskable icon: raysweep's icon (a PNG that
// tools/render_icon drew at the size given) centred on a square of the
// page's own colour, full bleed, so that a launcher's mask of any shape
// (a circle, a rounded square) cuts only into that colour: the picture and
// its bezel lie within the mask's safe zone, the circle of 40 % of the size
// around the middle.
//   node maskable_icon.mjs ICON.png SIZE OUT.png
// The icon is 8-bit RGBA without interlace, as render_icon writes it.
import fs from 'node:fs';
import zlib from 'node:zlib';

const [iconFile, sizeText, outFile] = process.argv.slice(2);
const size = Number(sizeText);
const background = [0x20, 0x20, 0x20];  // the page's and the manifest's

function readPng(bytes) {
  let at = 8;
  let width = 0;
  let height = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 6 || body[12] !== 0) throw new Error(`${iconFile}: not 8-bit RGBA without interlace`);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  // Each row behind its filter byte (PNG's five filters, undone).
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * 4;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const value = raw[y * (stride + 1) + 1 + x];
      const left = x >= 4 ? pixels[y * stride + x - 4] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const corner = x >= 4 && y > 0 ? pixels[(y - 1) * stride + x - 4] : 0;
      const guess = left + up - corner;
      const predicted = [0, left, up, (left + up) >> 1,
        Math.abs(guess - left) <= Math.abs(guess - up) && Math.abs(guess - left) <= Math.abs(guess - corner) ? left
          : Math.abs(guess - up) <= Math.abs(guess - corner) ? up : corner][filter];
      if (predicted === undefined) throw new Error(`${iconFile}: unknown filter ${filter}`);
      pixels[y * stride + x] = (value + predicted) & 0xff;
    }
  }
  return { width, height, pixels };
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, body) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(body.length, 0);
  head.write(type, 4, 'latin1');
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
  return Buffer.concat([head, body, tail]);
}

const icon = readPng(fs.readFileSync(iconFile));
const pixels = Buffer.alloc(size * size * 4);
const left = Math.floor((size - icon.width) / 2);
const top = Math.floor((size - icon.height) / 2);
for (let y = 0; y < size; ++y) {
  for (let x = 0; x < size; ++x) {
    const out = (y * size + x) * 4;
    const inside = x >= left && x < left + icon.width && y >= top && y < top + icon.height;
    const from = inside ? ((y - top) * icon.width + (x - left)) * 4 : -1;
    const alpha = inside ? icon.pixels[from + 3] / 255 : 0;
    for (let c = 0; c < 3; ++c)
      pixels[out + c] = Math.round(background[c] * (1 - alpha) + (inside ? icon.pixels[from + c] : 0) * alpha);
    pixels[out + 3] = 255;
  }
}
const header = Buffer.alloc(13);
header.writeUInt32BE(size, 0);
header.writeUInt32BE(size, 4);
header.set([8, 6, 0, 0, 0], 8);
const rows = Buffer.alloc(size * (size * 4 + 1));
for (let y = 0; y < size; ++y) pixels.copy(rows, y * (size * 4 + 1) + 1, y * size * 4, (y + 1) * size * 4);
fs.writeFileSync(outFile, Buffer.concat([
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
  chunk('IHDR', header), chunk('IDAT', zlib.deflateSync(rows, { level: 9 })), chunk('IEND', Buffer.alloc(0))]));
