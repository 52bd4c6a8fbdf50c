// The web page in a real headless Chromium: tm4's screens in the terminal
// widget, cell by cell (characters and colours), against what the native
// build shows for the same keys on its in-memory console; raysweep's canvas
// against the wipes' own picture; the page's size, the time to the title,
// the idle loop and a key's time to the screen printed as figures.
//   WEB_REFERENCE=build/web_reference node --test tests/web/browser_test.mjs
// WEB_REFERENCE: the native helper (default build/web_reference); RENDER_ICON:
// the native build's icon drawer (default build/render_icon). The page is read
// from out/web/ (scripts/web.sh). TM_WEB_SCREENSHOT_DIR: where to put the
// screenshots (the README's).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const webDirectory = path.join(root, 'out/web');
const reference = path.resolve(process.env.WEB_REFERENCE ?? path.join(root, 'build/web_reference'));
const renderIcon = path.resolve(process.env.RENDER_ICON ?? path.join(root, 'build/render_icon'));
const screenshotDirectory = process.env.TM_WEB_SCREENSHOT_DIR;

// The page's files, gzipped, may come to this much in all.
const largestPageBytes = 400 * 1000;
// The widget's own bytes for the keys the browser would otherwise take
// (xterm's documented sequences): Backspace is DEL, F1 is SS3 P.
const keyBytes = { Backspace: [0x7f], F1: [0x1b, 0x4f, 0x50], Enter: [0x0d], Escape: [0x1b],
                   'Control+C': [0x03], 'Control+G': [0x07], 'Control+W': [0x17] };

let browser;
let server;
let origin;

function contentType(file) {
  return { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.png': 'image/png',
           '.webmanifest': 'application/manifest+json' }[path.extname(file)] ??
         'application/octet-stream';
}

// A static host on this machine: the page's folder and nothing else, or
// in place of some of its files (by name) other bytes.
function pageHost(replaced = {}) {
  const host = http.createServer((request, response) => {
    const name = path.basename(decodeURIComponent(new URL(request.url, 'http://localhost').pathname).slice(1) ||
                               'index.html');
    const file = path.join(webDirectory, name);
    const body = replaced[name] ?? (fs.existsSync(file) ? fs.readFileSync(file) : null);
    if (body === null) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': contentType(file) });
    response.end(body);
  });
  return host;
}

// Listens on 127.0.0.1 (on the port given, or any) and says where.
async function listen(host, port = 0) {
  await new Promise(resolve => host.listen(port, '127.0.0.1', resolve));
  return `http://127.0.0.1:${host.address().port}`;
}

// Stops a host at once, its open connections too.
async function stopHost(host) {
  const closed = new Promise(resolve => host.close(resolve));
  host.closeAllConnections();
  await closed;
}

// Debian's Chromium, headless, on a fresh profile (removed by closeBrowser).
const profiles = new Map();
async function launchBrowser() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tm-web-profile-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                `--user-data-dir=${folder}`];
  // Chromium's sandbox refuses to run as root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const launched = await puppeteer.launch({ executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
                                            headless: true, args });
  profiles.set(launched, folder);
  return launched;
}

async function closeBrowser(launched) {
  await launched.close();
  fs.rmSync(profiles.get(launched), { recursive: true, force: true });
}

before(async () => {
  server = pageHost();
  origin = await listen(server);
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await closeBrowser(browser);
  if (server) server.close();
});

// A fresh tab that records every request it makes and every error it meets.
async function openPage(url, viewport = { width: 1100, height: 760 }, inBrowser = browser) {
  const page = await inBrowser.newPage();
  const requests = [];
  const errors = [];
  page.on('request', request => requests.push(request.url()));
  page.on('pageerror', error => errors.push(error.message));
  page.on('console', message => { if (message.type() === 'error') errors.push(message.text()); });
  await page.setViewport(viewport);
  // Every task that held the page's thread for 50 ms or more, from the start.
  await page.evaluateOnNewDocument(() => {
    window.longTasks = [];
    new PerformanceObserver(list => {
      for (const entry of list.getEntries()) longTasks.push({ start: entry.startTime, duration: entry.duration });
    }).observe({ type: 'longtask', buffered: true });
  });
  await page.goto(url);
  return { page, requests, errors };
}

// Waits until the page says so, or fails naming what never came.
async function waitUntil(page, what, predicate, argument, timeout = 10000) {
  try {
    await page.waitForFunction(predicate, { timeout, polling: 'raf' }, argument);
  } catch (error) {
    if (error.name !== 'TimeoutError') throw error;
    // A page that spins answers nothing at all.
    const state = await Promise.race([
      page.evaluate(() => JSON.stringify({ ...tally.state, typed: tally.state.typed.length })),
      new Promise(resolve => setTimeout(resolve, 2000, 'none: the page does not answer')),
    ]).catch(() => 'none: the page does not answer');
    throw new Error(`${what} did not happen within ${timeout} ms (the page's state: ${state})`);
  }
}

const hex = bytes => bytes.map(byte => byte.toString(16).padStart(2, '0')).join('');

function referenceTm4(typed) {
  return JSON.parse(execFileSync(reference, ['tm4', ...typed.map(hex)], { encoding: 'utf8' }));
}

// The program waits for a key, and the widget has taken in all it was sent.
async function settled(page, typedCount) {
  await waitUntil(page, `the program waiting for key ${typedCount + 1} (or ended)`,
    count => tally.state.pendingWrites === 0 && tally.state.typed.length === count &&
             (tally.state.waitingForKey || tally.state.ended !== null),
    typedCount);
}

// The widget's 25 rows: each cell's character, and its colours as RGB.
async function widgetCells(page) {
  return page.evaluate(() => {
    const terminal = tally.terminal;
    const buffer = terminal.buffer.active;
    const cell = buffer.getNullCell();
    const theme = terminal.options.theme;
    const rgb = (isRgb, isDefault, value, fallback) =>
      isDefault ? parseInt(fallback.slice(1), 16) : isRgb ? value : -1 - value;
    const rows = [];
    for (let y = 0; y < 25; ++y) {
      const line = buffer.getLine(buffer.viewportY + y);
      const row = [];
      for (let x = 0; x < 80; ++x) {
        line.getCell(x, cell);
        row.push([cell.getChars() || ' ',
                  rgb(cell.isFgRGB(), cell.isFgDefault(), cell.getFgColor(), theme.foreground),
                  rgb(cell.isBgRGB(), cell.isBgDefault(), cell.getBgColor(), theme.background),
                  cell.isBlink() ? 1 : 0]);
      }
      rows.push(row);
    }
    return { rows, cursor: { row: buffer.cursorY + 1, column: buffer.cursorX + 1 } };
  });
}

// Every cell as the native console shows it: the character everywhere, the
// background everywhere, the foreground and blinking where a character
// shows them (a blank's foreground is seen nowhere).
function expectSameCells(widget, native, step) {
  const packed = ([red, green, blue]) => red << 16 | green << 8 | blue;
  const named = colour => colour < 0 ? `ANSI colour ${-1 - colour}` : `#${colour.toString(16).padStart(6, '0')}`;
  const differences = [];
  for (let row = 0; row < 25; ++row) {
    for (let column = 0; column < 80; ++column) {
      const [codePoint, foreground, background, blink] = native.cells[row][column];
      const [chars, widgetForeground, widgetBackground, widgetBlink] = widget.rows[row][column];
      const character = String.fromCodePoint(codePoint);
      const blank = character === ' ' || character === '\u00a0';
      const problems = [];
      if (chars !== character && !(blank && (chars === ' ' || chars === '\u00a0'))) problems.push(`"${chars}" for "${character}"`);
      if (widgetBackground !== packed(native.palette[background])) problems.push(`background ${named(widgetBackground)} for colour ${background}`);
      if (!blank && widgetForeground !== packed(native.palette[foreground])) problems.push(`foreground ${named(widgetForeground)} for colour ${foreground}`);
      if (!blank && widgetBlink !== blink) problems.push(`blink ${widgetBlink} for ${blink}`);
      if (problems.length) differences.push(`(${row + 1}, ${column + 1}): ${problems.join(', ')}`);
    }
  }
  const shown = () => widget.rows.map(row => row.map(cell => cell[0]).join('')).join('\n');
  assert.deepEqual(differences.slice(0, 12), [],
                   `${step}: ${differences.length} cells differ from the native screen; the widget shows\n${differences.length ? shown() : ''}`);
  if (native.cursor.visible)
    assert.deepEqual(widget.cursor, { row: native.cursor.row, column: native.cursor.column }, `${step}: the cursor`);
}

// A key typed on a phone's own keyboard: no key event, the text committed
// into the focused field (an input event), as a soft keyboard does.
async function softType(page, text) {
  const client = await page.createCDPSession();
  await client.send('Input.insertText', { text });
  await client.detach();
}

// A finger's tap on one of the page's on-screen keys.
async function tapKey(page, key) {
  const button = await page.$(`#keys button[data-key="${key}"]`);
  assert.ok(button, `an on-screen ${key} key`);
  await button.tap();
}

// Presses one key on the page: a puppeteer key name, or Modifier+Key; or
// tap:KEY, a tap on the on-screen key; or soft:TEXT, typed on the phone's
// own keyboard.
async function press(page, key) {
  if (key.startsWith('tap:')) return tapKey(page, key.slice(4));
  if (key.startsWith('soft:')) return softType(page, key.slice(5));
  const parts = key.split('+');
  const main = parts.pop();
  for (const modifier of parts) await page.keyboard.down(modifier);
  await page.keyboard.press(main.length === 1 && parts.length ? `Key${main}` : main);
  for (const modifier of parts.reverse()) await page.keyboard.up(modifier);
}

// The keys of one step, each pressed once the program waits for it; then the
// widget's cells against the native screen for every key the page has sent.
async function step(page, name, keys) {
  for (const key of keys) {
    const count = await page.evaluate(() => tally.state.typed.length);
    await settled(page, count);
    await press(page, key);
    await settled(page, count + 1);
    const sent = await page.evaluate(() => tally.state.typed.at(-1));
    if (keyBytes[key]) assert.deepEqual(sent, keyBytes[key], `${name}: the bytes ${key} sends`);
  }
  const typed = await page.evaluate(() => tally.state.typed);
  await settled(page, typed.length);
  const native = referenceTm4(typed);
  expectSameCells(await widgetCells(page), native, name);
  // The tones asked of Web Audio and the bells the widget rang, so far.
  const sounds = await page.evaluate(() => ({ tones: tally.state.tones, bells: tally.state.bells }));
  const rounded = tones => tones.map(([frequency, seconds]) => [frequency, Number(seconds.toFixed(9))]);
  assert.deepEqual(rounded(sounds.tones), rounded(native.tones), `${name}: the tones`);
  assert.equal(sounds.bells, native.bells, `${name}: the bells`);
  const ended = await page.evaluate(() => tally.state.ended);
  assert.equal(ended?.status ?? null, native.status, `${name}: how the program ended`);
  return { native, ended };
}

async function screenshot(page, file) {
  if (!screenshotDirectory) return;
  await page.evaluate(() => new Promise(resolve => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  // The page from its top-left corner to the end of what the program shows.
  const box = await page.evaluate(() => {
    const shown = [...document.querySelectorAll('#screen, #picture')].find(element => !element.hidden);
    const rectangle = shown.getBoundingClientRect();
    return { x: 0, y: 0, width: Math.ceil(rectangle.right + 12), height: Math.ceil(rectangle.bottom + 12) };
  });
  await page.screenshot({ path: path.join(screenshotDirectory, file), clip: box });
}

async function startAgain(page) {
  await page.click('#again');
  await waitUntil(page, 'the program started again', () => tally.state.running && tally.state.typed.length === 0);
}

// Requests that left the page's own place; the programs' WebAssembly sits
// inside their .js files as data: and is no request to anywhere.
function requestsElsewhere(requests, place) {
  return requests.filter(url => !url.startsWith(place) && !url.startsWith('data:'))
                 .map(url => url.slice(0, 120));
}

function gzippedSize(file) {
  return zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
}

test('the page is small and loads nothing from elsewhere', async () => {
  const files = fs.readdirSync(webDirectory).sort();
  for (const needed of ['index.html', 'tm4.js', 'raysweep.js', 'xterm.js', 'xterm.css'])
    assert.ok(files.includes(needed), `out/web/ has ${needed}`);
  let total = 0;
  for (const file of files) {
    const size = gzippedSize(path.join(webDirectory, file));
    total += size;
    console.log(`figure: ${file} ${fs.statSync(path.join(webDirectory, file)).size} bytes, ${size} gzipped`);
  }
  console.log(`figure: the page's files gzipped in all: ${total} bytes (at most ${largestPageBytes})`);
  assert.ok(total <= largestPageBytes, `the page's files come to ${total} bytes gzipped`);
});

// A file's bytes and those of every base64 data: URL inside it (the
// programs' WebAssembly sits in their .js files so).
function shippedBytes(file) {
  const bytes = fs.readFileSync(file);
  const embedded = [...bytes.toString('latin1').matchAll(/;base64,([A-Za-z0-9+/=]+)/g)]
    .map(match => Buffer.from(match[1], 'base64'));
  return [bytes, ...embedded];
}

test('the page is the same bytes whatever folder it is built in', async t => {
  if (!fs.existsSync('/usr/bin/emcmake') && !process.env.PATH.split(':').some(dir => fs.existsSync(`${dir}/emcmake`))) {
    t.skip('no emscripten to build the page with (scripts/setup.sh web)');
    return;
  }
  // The clone's files as they stand, in two folders of different depths;
  // node's packages shared, as npm ci would lay them out the same.
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tm-web-folders-'));
  t.after(() => fs.rmSync(scratch, { recursive: true, force: true }));
  const tracked = execFileSync('git', ['-C', root, 'ls-files', '-z'], { encoding: 'utf8' }).split('\0').filter(Boolean);
  const builds = [path.join(scratch, 'one'), path.join(scratch, 'a', 'second', 'clone')];
  for (const folder of builds) {
    for (const file of tracked) {
      if (!fs.existsSync(path.join(root, file))) continue;
      fs.mkdirSync(path.dirname(path.join(folder, file)), { recursive: true });
      fs.cpSync(path.join(root, file), path.join(folder, file), { preserveTimestamps: true });
    }
    fs.symlinkSync(path.join(root, 'node_modules'), path.join(folder, 'node_modules'));
    execFileSync('sh', ['scripts/web.sh'], { cwd: folder, stdio: ['ignore', 'ignore', 'pipe'] });
  }
  const [first, second] = builds.map(folder => path.join(folder, 'out/web'));
  const files = fs.readdirSync(first).sort();
  assert.deepEqual(fs.readdirSync(second).sort(), files, 'the same files');
  for (const file of files) {
    assert.ok(fs.readFileSync(path.join(first, file)).equals(fs.readFileSync(path.join(second, file))),
              `${file} is the same in both folders`);
    for (const bytes of shippedBytes(path.join(first, file)))
      for (const folder of [builds[0], scratch, root])
        assert.equal(bytes.indexOf(folder), -1, `${file} names the folder it was built in (${folder})`);
  }
});

test('tm4: every screen in the widget is the native screen, and each way it ends', async () => {
  const { page, requests, errors } = await openPage(`${origin}/index.html`);
  // The title, and how soon it is on the screen after the page was opened.
  await waitUntil(page, "tm4's title on the screen", () => {
    const buffer = tally.terminal.buffer.active;
    for (let y = 0; y < 25; ++y)
      if (buffer.getLine(y).translateToString().includes('Press SpaceBar to begin.')) return true;
    return false;
  });
  const titleMs = await page.evaluate(() => performance.now());
  console.log(`figure: tm4's title on the screen ${titleMs.toFixed(0)} ms after the page was opened (goal: 1000 ms)`);
  await step(page, 'the title', []);

  await step(page, 'the layout', ['Space']);
  // The idle menu waits in the event loop: no wake-up, nearly no CPU.
  const client = await page.createCDPSession();
  await client.send('Performance.enable');
  const taskSeconds = async () =>
    (await client.send('Performance.getMetrics')).metrics.find(metric => metric.name === 'TaskDuration').value;
  const waitsBefore = await page.evaluate(() => tally.state.inputWaits);
  const busyBefore = await taskSeconds();
  await new Promise(resolve => setTimeout(resolve, 2000));
  const busy = (await taskSeconds()) - busyBefore;
  const idle = await page.evaluate(() => ({ waits: tally.state.inputWaits, waiting: tally.state.waitingForKey }));
  console.log(`figure: the idle menu for 2 s: ${(busy * 1000).toFixed(1)} ms of the page's main thread (${(busy / 2 * 100).toFixed(2)} % CPU)`);
  assert.equal(idle.waits, waitsBefore, 'the idle menu never wakes up');
  assert.ok(idle.waiting, 'the idle menu waits for a key');

  // An entry with the keys the browser would take for itself on the way.
  await page.evaluate(() => {
    window.keysPrevented = [];
    window.addEventListener('keydown', event =>
      setTimeout(() => keysPrevented.push([event.key, event.defaultPrevented])), true);
  });
  await step(page, 'an entry begun', ['i', '7']);
  // Escape clears the whole line, at once: the widget hands over each key
  // whole, so no wait for the rest of a sequence comes first.
  const waitsBeforeEscape = await page.evaluate(() => tally.state.inputWaits);
  await step(page, 'the entry cleared by Escape', ['Escape']);
  assert.equal(await page.evaluate(() => tally.state.inputWaits), waitsBeforeEscape + 1,
               'Escape is taken with no wait but the one for the next key (none for the rest of a sequence)');
  const typing = await step(page, 'an entry being typed',
                            ['9', 'Backspace', '8', 'F1', 'Control+W', 'Control+G']);
  assert.ok(typing.native.bells >= 1, 'Ctrl+G in the entry rings the bell');
  const prevented = await page.evaluate(() => keysPrevented);
  for (const key of ['Backspace', 'F1'])
    assert.ok(prevented.some(([name, done]) => name === key && done), `the browser does not act on ${key}`);
  assert.equal(page.url(), `${origin}/index.html`, 'the page stayed where it was');
  await step(page, 'the entry taken', ['Enter']);
  await step(page, 'the Algebra screen', ['a']);
  await step(page, 'the Bases screen', ['b']);
  await step(page, 'the Roots screen', ['r']);
  await screenshot(page, 'tm4-browser.png');
  await step(page, 'the Trig screen', ['t']);
  await step(page, 'the highlight moved', ['6', '6', '4']);
  await step(page, 'the quit prompt', ['q']);
  const refused = await step(page, 'another key at the quit prompt', ['x']);
  assert.equal(refused.native.tones.length, 1, 'another key at the quit prompt sounds a tone');
  await step(page, 'the quit refused', ['n']);

  // An error stop: a number too large for single precision.
  await step(page, 'an entry of 1E39', ['i', '1', 'E', '3', '9', 'Enter']);
  const overflow = await step(page, 'the error stop ended', ['x']);
  assert.equal(overflow.ended.status, 6, 'Overflow is exit status 6');
  // "Overflow", " in ", "module ", "TM4" in its 8 columns, " at address ", the place.
  assert.match(overflow.ended.stopLine, /^Overflow in module TM4 {6}at address [0-9A-F]{4}:[0-9A-F]{4}$/,
               'the stop line the page shows');
  const endedText = await page.$eval('#ended', panel => panel.hidden ? '' : panel.textContent);
  assert.match(endedText, /exit status 6/, 'the page says how tm4 ended');
  assert.ok(endedText.includes(overflow.ended.stopLine), 'the page shows the stop line');

  // A break in the entry, after starting again.
  await startAgain(page);
  await step(page, 'the title again', []);
  await step(page, 'the entry before the break', ['Space', 'i', '5']);
  await step(page, 'the break', ['Control+C']);
  const broken = await step(page, 'the break ended', ['Enter']);
  assert.equal(broken.ended.status, 130, 'a break is exit status 130');
  assert.equal(broken.ended.stopLine, '*Break*');

  // The quit accepted.
  await startAgain(page);
  await step(page, 'the menu once more', ['Space']);
  const quit = await step(page, 'the quit accepted', ['q', 'y']);
  assert.equal(quit.ended.status, 0, 'Quit is exit status 0');

  // Once the title is up, no wait of the program's holds the page up.
  const longest = await page.evaluate(after => Math.max(0, ...longTasks.filter(task => task.start > after)
                                                                    .map(task => task.duration)), titleMs);
  console.log(`figure: the longest task on the page's thread after the title: ${longest.toFixed(0)} ms ` +
              '(none under 50 ms is counted)');
  const keyTimes = await page.evaluate(() => tally.state.keyToScreenMs);
  keyTimes.sort((a, b) => a[1] - b[1]);
  const within = keyTimes.filter(([, ms]) => ms <= 1000 / 60).length;
  const slowest = keyTimes.slice(-3).reverse()
    .map(([bytes, ms]) => `${JSON.stringify(String.fromCharCode(...bytes))} ${ms.toFixed(1)} ms`).join(', ');
  if (keyTimes.length)
    console.log(`figure: a key to its update drawn: median ${keyTimes[keyTimes.length >> 1][1].toFixed(1)} ms, ` +
                `${within} of ${keyTimes.length} keys within a frame (16.7 ms); the slowest: ${slowest}`);
  assert.deepEqual(requestsElsewhere(requests, `${origin}/`), [], 'requests to anywhere else');
  assert.deepEqual(errors, [], 'errors on the page');
  await page.close();
});

// The clipboard of the page's origin, readable and writable by the test.
// The quit prompt's tones queue as the native ones do: a burst of wrong keys
// leaves at most 15 waiting behind the one sounding (the rest dropped, as a
// PC's full keyboard buffer dropped keys), and the call returns at once, so
// the N typed after them is answered within a second.
test('tm4: a burst of wrong keys at the quit prompt queues a bounded run of tones, and N is answered at once', async () => {
  const { page, errors } = await openPage(`${origin}/index.html`);
  await waitUntil(page, "tm4's title on the screen", () =>
    tally.terminal.buffer.active.getLine(22).translateToString().includes('Press SpaceBar to begin.'));
  await step(page, 'the layout', ['Space']);
  await step(page, 'the quit prompt', ['q']);
  const promptShown = () => tally.terminal.buffer.active.getLine(22).translateToString().includes('End Program (Y/N)?');
  assert.ok(await page.evaluate(promptShown), 'the quit prompt on row 23');
  const burstAt = await page.evaluate(() => performance.now());
  await softType(page, 'x'.repeat(100));
  const nAt = await page.evaluate(() => performance.now());
  await press(page, 'n');
  await waitUntil(page, 'the menu back after N',
    shown => !(new Function(`return (${shown})()`))() && tally.state.waitingForKey, promptShown.toString(), 20000);
  const { answeredAt, tones } = await page.evaluate(() => ({ answeredAt: performance.now(), tones: tally.state.tones }));
  const answerMs = answeredAt - nAt;
  console.log(`figure: 100 wrong keys at the quit prompt, then N: answered ${answerMs.toFixed(0)} ms after the N, ${tones.length} tones sent to Web Audio`);
  assert.ok(answerMs < 1000, `N answered within a second of being typed (took ${answerMs.toFixed(0)} ms)`);
  assert.ok(tones.length >= 1, 'the wrong keys sound tones');
  // One sounding and 15 waiting when the burst came; more only as the ones
  // before have ended meanwhile.
  const toneMs = tones[0][1] * 1000;
  const mostTones = 16 + Math.floor((answeredAt - burstAt) / toneMs);
  assert.ok(tones.length <= mostTones, `at most ${mostTones} tones for the burst (got ${tones.length})`);
  assert.deepEqual(errors, [], 'no errors on the page');
  await page.close();
});

async function allowClipboard() {
  await browser.defaultBrowserContext().overridePermissions(origin, ['clipboard-read', 'clipboard-write',
                                                                     'clipboard-sanitized-write']);
}

test("tm4: the terminal's paste and copy keys, and a pasted key sequence", async () => {
  await allowClipboard();
  const { page, errors } = await openPage(`${origin}/index.html`);
  const putOnClipboard = text => page.evaluate(text => navigator.clipboard.writeText(text), text);
  // A paste is the program's input as one piece, in place of any key of
  // its own.
  const pasted = async (name, key, text) => {
    await putOnClipboard(text);
    const count = await page.evaluate(() => tally.state.typed.length);
    await settled(page, count);
    await press(page, key);
    await settled(page, count + 1);
    assert.deepEqual(await page.evaluate(() => tally.state.typed.at(-1)), [...Buffer.from(text)],
                     `${name}: ${key} sends the clipboard's text`);
    await step(page, name, []);
  };
  await step(page, 'the layout', ['Space', 'i']);
  await pasted('a number pasted with Ctrl+Shift+V', 'Control+Shift+V', '12');
  await pasted('more pasted with Shift+Insert', 'Shift+Insert', '.5');
  await step(page, 'the pasted number taken', ['Enter']);
  // A key's sequence pasted whole is that key: Down moves the highlight.
  await pasted('the Down key\'s sequence pasted', 'Control+Shift+V', '\x1b[B');

  // The selection copied, with neither key sent to the program (Ctrl+C
  // alone is tm4's break).
  for (const key of ['Control+Shift+C', 'Control+Insert']) {
    await putOnClipboard('nothing yet');
    const count = await page.evaluate(() => tally.state.typed.length);
    const selected = await page.evaluate(() => {
      tally.terminal.selectLines(0, 0);
      return tally.terminal.getSelection();
    });
    assert.ok(selected.trim().length > 0, 'the top row has text to select');
    await press(page, key);
    await waitUntil(page, `the selection copied by ${key}`,
                    text => navigator.clipboard.readText().then(got => got === text), selected);
    assert.equal(await page.evaluate(() => tally.state.typed.length), count, `${key} sends the program nothing`);
    assert.equal(await page.evaluate(() => tally.state.running), true, `${key} leaves tm4 running`);
  }
  await page.evaluate(() => tally.terminal.clearSelection());
  await step(page, 'after the copies', []);
  assert.deepEqual(errors, [], 'errors on the page');
  await page.close();
});

// What a screen reader is given, from Chromium's accessibility tree: the
// text of the live regions (their lines), and every control with its role
// and name.
async function accessibleSpeech(page) {
  const client = await page.createCDPSession();
  const { nodes } = await client.send('Accessibility.getFullAXTree');
  await client.detach();
  const byId = new Map(nodes.map(node => [node.nodeId, node]));
  const property = (node, name) => node.properties?.find(entry => entry.name === name)?.value.value;
  const texts = node => node.role?.value === 'StaticText' ? [node.name.value]
                      : (node.childIds ?? []).flatMap(id => byId.has(id) ? texts(byId.get(id)) : []);
  const live = nodes.filter(node => !node.ignored && ['polite', 'assertive'].includes(property(node, 'live')) &&
                                    property(node, 'atomic') !== undefined || node.role?.value === 'log');
  return {
    live: live.filter(node => !node.ignored).map(node => ({ role: node.role.value, name: node.name?.value ?? '',
                                                            lines: texts(node) })),
    controls: nodes.filter(node => !node.ignored && ['button', 'link', 'textbox', 'img', 'toolbar'].includes(node.role?.value))
                   .map(node => ({ role: node.role.value, name: node.name?.value ?? '' })),
  };
}

test('a screen reader hears what each key changed, and axe finds nothing serious', async () => {
  const { page, errors } = await openPage(`${origin}/index.html`);
  const heard = async what => {
    const { live } = await accessibleSpeech(page);
    const log = live.find(region => region.role === 'log');
    assert.ok(log, `${what}: a live region the screen reader reads (live regions: ${JSON.stringify(live)})`);
    return log.lines;
  };
  await settled(page, 0);
  assert.ok((await heard('the title')).some(line => line.includes('Press SpaceBar to begin.')), 'the title is heard');
  await step(page, 'the entry', ['Space', 'i', '8', 'Enter']);
  // The status line shows the number taken.
  const entered = await heard('the number entered');
  await step(page, 'the Roots screen', ['r']);
  const roots = await heard('the Roots screen');
  for (const row of ['\u221a 8 =', '2 \u221a 2', 'Exact: 2.828427', '8 ^ 5: 32768'])
    assert.ok(roots.includes(row), `the Roots screen's row "${row}" is heard (heard: ${JSON.stringify(roots)})`);
  assert.ok(!roots.some(line => /Tallymancer/.test(line)), 'rows that did not change are not heard again');
  await step(page, 'the quit prompt', ['q']);
  const prompt = await heard('the quit prompt');
  assert.ok(prompt.includes('End Program (Y/N)?'), `the quit prompt is heard (heard: ${JSON.stringify(prompt)})`);
  assert.ok(entered.some(line => line === '8'), `the status line's number is heard (heard: ${JSON.stringify(entered)})`);

  // Every control has a role and a name.
  await page.emulate({ viewport: { width: 800, height: 600, isMobile: true, hasTouch: true }, userAgent: await browser.userAgent() });
  await page.evaluate(() => window.dispatchEvent(new Event('resize')));
  const { controls } = await accessibleSpeech(page);
  for (const control of controls)
    assert.ok(control.name.trim().length > 0, `a ${control.role} without a name`);
  for (const name of ['tm4', 'raysweep', 'Escape', 'F1', 'Up arrow', 'Space'])
    assert.ok(controls.some(control => control.name.includes(name)), `a control named ${name} (${JSON.stringify(controls)})`);

  // axe-core on the page as it stands, with the key bar shown.
  await page.addScriptTag({ path: path.join(root, 'node_modules/axe-core/axe.min.js') });
  const violations = await page.evaluate(async () =>
    (await axe.run(document)).violations.map(({ id, impact, nodes }) => ({ id, impact, count: nodes.length })));
  console.log(`figure: axe-core: ${violations.length} violations (${JSON.stringify(violations)})`);
  assert.deepEqual(violations.filter(violation => ['serious', 'critical'].includes(violation.impact)), [],
                   'serious or critical violations');
  assert.deepEqual(errors, [], 'errors on the page');
  await page.close();
});

// After a garbage collection on the page: the resident memory of the
// browser's renderer processes, in bytes, and the page's JavaScript heap
// (bytes) and DOM (nodes, event listeners).
async function rendererMemory(page) {
  const client = await page.createCDPSession();
  await client.send('HeapProfiler.collectGarbage');
  const heap = (await client.send('Runtime.getHeapUsage')).usedSize;
  const { nodes, jsEventListeners } = await client.send('Memory.getDOMCounters');
  await client.detach();
  const { processInfo } = await (await page.browser().target().createCDPSession()).send('SystemInfo.getProcessInfo');
  let total = 0;
  for (const { type, id } of processInfo) {
    if (type !== 'renderer') continue;
    const status = fs.readFileSync(`/proc/${id}/status`, 'utf8').match(/^VmRSS:\s+(\d+) kB/m);
    if (status) total += Number(status[1]) * 1024;
  }
  return { resident: total, heap, nodes, listeners: jsEventListeners };
}

test('the memory of 200 starts, tm4 and raysweep in turn, is bounded', async t => {
  if (!fs.existsSync('/proc/self/status')) {
    t.skip('no /proc to read the renderer\'s memory from');
    return;
  }
  // A browser of its own, so that no other test's tabs, their processes
  // still going away, count.
  const alone = await launchBrowser();
  t.after(() => closeBrowser(alone));
  const { page, errors } = await openPage(`${origin}/index.html`, undefined, alone);
  const starts = 200;
  const figures = [];
  for (let count = 1; count <= starts; ++count) {
    const name = count % 2 ? 'raysweep' : 'tm4';
    await page.evaluate(name => { tally.start(name); }, name);
    await waitUntil(page, `start ${count} (${name}) running`, name => tally.state.program === name &&
      (name === 'tm4' ? tally.state.inputWaits > 0 : tally.state.linesShown > 0), name);
    if (count === 20 || count % 50 === 0) figures.push([count, await rendererMemory(page)]);
  }
  const mb = bytes => (bytes / 1e6).toFixed(1);
  console.log(`figure: the renderer's memory over ${starts} starts: ` +
              figures.map(([count, { resident }]) => `${mb(resident)} MB after ${count}`).join(', '));
  console.log(`figure: the page's JavaScript heap and DOM over ${starts} starts: ` +
              figures.map(([count, { heap, nodes, listeners }]) =>
                `${mb(heap)} MB, ${nodes} nodes, ${listeners} listeners after ${count}`).join('; '));
  const growth = figures.at(-1)[1].resident - figures[0][1].resident;
  console.log(`figure: from start 20 to start ${starts}: ${mb(growth)} MB (${(growth / (starts - 20) / 1e3).toFixed(0)} kB a start)`);
  // Each program compiled anew at every start, Chromium kept about 0.27 MB
  // a start (544 MB after 20 starts, 594 MB after 200); compiled once for
  // the page, the renderer stays within a few MB of noise either way.
  assert.ok(growth < 0.1e6 * (starts - 20), `the renderer grew ${mb(growth)} MB from start 20 to start ${starts}`);
  assert.deepEqual(errors, [], 'errors on the page');
  await page.close();
});

// The page as a phone shows it: nothing beyond the screen's width or
// height (nothing to pan), the terminal and the key bar inside it, and the
// size of a cell.
async function expectAllVisible(page, what) {
  const shown = await page.evaluate(() => {
    const box = element => {
      const rectangle = element.getBoundingClientRect();
      return { left: rectangle.left, top: rectangle.top, right: rectangle.right, bottom: rectangle.bottom };
    };
    const visible = [...document.querySelectorAll('#terminal, #picture, #keys')]
      .filter(element => element.getClientRects().length > 0);
    return { width: innerWidth, height: innerHeight, scrollWidth: document.documentElement.scrollWidth,
             scrollHeight: document.documentElement.scrollHeight, zoom: visualViewport.scale,
             boxes: Object.fromEntries(visible.map(element => [element.id, box(element)])) };
  });
  assert.ok(shown.scrollWidth <= shown.width && shown.scrollHeight <= shown.height,
            `${what}: the page is ${shown.scrollWidth} x ${shown.scrollHeight} on a ${shown.width} x ${shown.height} screen`);
  assert.equal(shown.zoom, 1, `${what}: not zoomed`);
  for (const [id, box] of Object.entries(shown.boxes))
    assert.ok(box.left >= 0 && box.top >= 0 && box.right <= shown.width + 0.5 && box.bottom <= shown.height + 0.5,
              `${what}: #${id} (${JSON.stringify(box)}) within the ${shown.width} x ${shown.height} screen`);
  return shown.boxes;
}

// The screen's pixels as a phone shows them: the box lines of the frame
// must join, a lit pixel in every device pixel along the frame's top line
// and down its left side (a gap between two cells would be dark).
async function expectBoxLinesJoined(page, what) {
  const frame = await page.evaluate(() => {
    const buffer = tally.terminal.buffer.active;
    const text = row => buffer.getLine(buffer.viewportY + row).translateToString();
    let top = -1;
    for (let row = 0; row < 25 && top < 0; ++row) if (text(row).includes('\u250c\u2500\u2500')) top = row;
    let bottom = top;
    while (bottom + 1 < 25 && text(bottom + 1)[text(top).indexOf('\u250c')] !== ' ') ++bottom;
    const rectangle = document.querySelector('#terminal .xterm-screen').getBoundingClientRect();
    return { top, bottom, left: text(top).indexOf('\u250c'), right: text(top).lastIndexOf('\u2510'),
             screen: { x: rectangle.left, y: rectangle.top, width: rectangle.width, height: rectangle.height } };
  });
  assert.ok(frame.top >= 0 && frame.bottom - frame.top >= 3 && frame.right - frame.left >= 10,
            `${what}: a frame on the screen (${JSON.stringify(frame)})`);
  const shot = await page.screenshot({ encoding: 'base64', clip: frame.screen });
  const gaps = await page.evaluate(async (shot, frame) => {
    const image = new Image();
    image.src = `data:image/png;base64,${shot}`;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    const cellWidth = image.width / 80;
    const cellHeight = image.height / 25;
    const lit = (x, y) => pixels[(y * image.width + x) * 4] + pixels[(y * image.width + x) * 4 + 1] +
                          pixels[(y * image.width + x) * 4 + 2] > 60;
    const found = { across: [], down: [] };
    // Along the top line, from the second cell to the one before the corner.
    const [rowTop, rowBottom] = [Math.floor(frame.top * cellHeight), Math.ceil((frame.top + 1) * cellHeight)];
    for (let x = Math.ceil((frame.left + 1) * cellWidth); x < Math.floor(frame.right * cellWidth); ++x) {
      let any = false;
      for (let y = rowTop; y < rowBottom && !any; ++y) any = lit(x, y);
      if (!any) found.across.push(x);
    }
    // Down the left side, from the row under the corner to the one above the bottom corner.
    const [columnLeft, columnRight] = [Math.floor(frame.left * cellWidth), Math.ceil((frame.left + 1) * cellWidth)];
    for (let y = Math.ceil((frame.top + 1) * cellHeight); y < Math.floor(frame.bottom * cellHeight); ++y) {
      let any = false;
      for (let x = columnLeft; x < columnRight && !any; ++x) any = lit(x, y);
      if (!any) { let m = 0; for (let x = columnLeft; x < columnRight; ++x) m = Math.max(m, pixels[(y * image.width + x) * 4 + 2]); found.down.push(`${y}:${m}`); }
    }
    return { across: found.across.length, down: found.down.length, first: [found.across[0], found.down.join(' ')],
             cell: [cellWidth, cellHeight] };
  }, shot, frame);
  assert.deepEqual([gaps.across, gaps.down], [0, 0],
                   `${what}: dark pixels along the frame's lines (across, down; first at ${gaps.first}; cells ${gaps.cell})`);
}

// The widget's own bytes for each real key the bar stands for, against the
// bar's: typed on the page after tm4 has ended, so that they go nowhere.
async function expectBarSendsRealKeys(page, what) {
  const keys = ['Escape', 'F1', 'ArrowLeft', 'ArrowUp', 'ArrowDown', 'ArrowRight', 'Home', 'End', 'Insert',
                'Delete', 'Enter', 'Space'];
  const real = [];
  await page.evaluate(() => {
    window.widgetBytes = [];
    tally.terminal.onData(data => widgetBytes.push(data));
  });
  for (const key of keys) {
    await page.evaluate(() => tally.terminal.focus());
    await page.keyboard.press(key);
    real.push(await page.evaluate(() => widgetBytes.pop()));
  }
  const barKeys = await page.evaluate(keys => {
    // The bar's keys into a session of their own.
    const sent = [];
    for (const key of keys) {
      const before = tally.state.typed.length;
      document.querySelector(`#keys button[data-key="${key}"]`).click();
      sent.push(tally.state.typed.length > before ? String.fromCharCode(...tally.state.typed.at(-1)) : null);
    }
    return sent;
  }, keys);
  assert.deepEqual(barKeys, real, `${what}: the bar's keys send what the real keys send (${keys.join(', ')})`);
}

for (const [orientation, width, height] of [['portrait', 360, 640], ['landscape', 800, 360]]) {
  test(`a phone, ${orientation} (${width} x ${height}): the whole screen, tm4 by taps alone, raysweep ended by a tap`,
       async () => {
    const { page, errors } = await openPage(`${origin}/index.html`,
                                            { width, height, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
    await settled(page, 0);
    await step(page, 'the title on a phone', []);
    await step(page, 'the layout by a tap', ['tap:Space']);
    const boxes = await expectAllVisible(page, 'the layout');
    const cell = { width: (boxes.terminal.right - boxes.terminal.left) / 80,
                   height: (boxes.terminal.bottom - boxes.terminal.top) / 25 };
    console.log(`figure: ${orientation} ${width} x ${height}: the screen ${(cell.width * 80).toFixed(0)} x ` +
                `${(cell.height * 25).toFixed(0)} px, a cell ${cell.width.toFixed(2)} x ${cell.height.toFixed(2)} px ` +
                `(${(cell.height / cell.width).toFixed(2)} tall for 1 wide)`);
    // A PC's cell on its 4:3 screen is 2.4 times as tall as wide; none wider than tall.
    assert.ok(cell.height / cell.width >= 1 && cell.height / cell.width <= 2.4,
              `cells square enough: ${cell.width} x ${cell.height}`);
    await expectBoxLinesJoined(page, `${orientation}: the layout`);

    // A tap on the screen, for the phone's keyboard; the rest on the bar.
    const screen = await page.$('#terminal');
    await screen.tap();
    await step(page, 'an entry by taps', ['soft:i', 'soft:9', 'tap:Escape', 'soft:1', 'soft:8', 'tap:Home',
                                          'tap:Delete', 'tap:End', 'tap:ArrowLeft', 'tap:ArrowRight']);
    await step(page, 'the entry of 8 taken', ['tap:Enter']);
    await step(page, 'the Algebra screen by a tap', ['soft:a']);
    await step(page, 'the Bases screen by a tap', ['soft:b']);
    await step(page, 'the Roots screen by a tap', ['soft:r']);
    await expectAllVisible(page, 'the Roots screen');
    await step(page, 'the Trig screen by a tap', ['soft:t']);
    await step(page, 'the quit prompt by a tap', ['soft:q']);
    const quit = await step(page, 'the quit accepted by a tap', ['soft:y']);
    assert.equal(quit.ended.status, 0, 'Quit is exit status 0');
    await expectBarSendsRealKeys(page, orientation);

    await page.evaluate(() => { location.hash = '#raysweep'; });
    await waitUntil(page, 'raysweep drawing on a phone',
                    () => tally.state.program === 'raysweep' && tally.state.linesShown >= 20);
    await expectAllVisible(page, 'raysweep');
    await (await page.$('#picture')).tap();
    await waitUntil(page, 'raysweep ended by a tap', () => tally.state.ended !== null);
    assert.deepEqual(await page.evaluate(() => tally.state.ended), { status: 0, stopLine: '' },
                     'a tap ends raysweep in order');
    assert.deepEqual(errors, [], 'errors on the page');
    await page.close();
  });
}

// raysweep's canvas against the wipes drawn natively for as many lines as
// the frame on the canvas holds.
async function expectCanvasIsModel(page, moment) {
  const lines = await page.evaluate(() => {
    const context = tally.canvas.getContext('2d');
    window.canvasShot = context.getImageData(0, 0, 640, 200).data;
    return tally.state.linesShown;
  });
  const native = JSON.parse(execFileSync(reference, ['raysweep', String(lines)], { encoding: 'utf8',
                                                                                    maxBuffer: 1 << 24 }));
  const differences = await page.evaluate((rows, palette) => {
    const found = [];
    for (let y = 0; y < 200; ++y)
      for (let x = 0; x < 640; ++x) {
        const [red, green, blue] = palette[parseInt(rows[y][x], 16)];
        const at = (y * 640 + x) * 4;
        if (canvasShot[at] !== red || canvasShot[at + 1] !== green || canvasShot[at + 2] !== blue)
          found.push(`(${x}, ${y})`);
      }
    return { count: found.length, first: found.slice(0, 5) };
  }, native.rows, native.palette);
  assert.equal(differences.count, 0, `${moment}, after ${lines} lines: pixels differ at ${differences.first}`);
  return lines;
}

test('raysweep: the canvas shows the wipes, 4:3, and the space bar ends it', async () => {
  const { page, requests, errors } = await openPage(`${origin}/index.html#raysweep`);
  await waitUntil(page, 'the first line on the canvas', () => tally.state.linesShown > 0);
  const startedAt = await page.evaluate(() => performance.now());
  const box = await page.$eval('#picture', canvas => {
    const rectangle = canvas.getBoundingClientRect();
    return { width: rectangle.width, height: rectangle.height, rendering: getComputedStyle(canvas).imageRendering };
  });
  assert.ok(Math.abs(box.width * 3 - box.height * 4) <= 4, `the picture is 4:3 (${box.width} x ${box.height})`);
  assert.equal(box.rendering, 'pixelated', 'the picture is scaled nearest-neighbour');

  // In the first sweep (down, 200 rows), then in the second (640 columns).
  await waitUntil(page, 'the first sweep half drawn', () => tally.state.linesShown >= 100);
  await expectCanvasIsModel(page, 'in the first sweep');
  await waitUntil(page, 'the second sweep half drawn', () => tally.state.linesShown >= 200 + 320);
  await expectCanvasIsModel(page, 'in the second sweep');
  await waitUntil(page, 'the third sweep drawn', () => tally.state.linesShown >= 200 + 640 + 200);
  const lines = await expectCanvasIsModel(page, 'after the third sweep');
  const seconds = (await page.evaluate(() => performance.now()) - startedAt) / 1000;
  console.log(`figure: raysweep on the canvas: ${lines} lines (three sweeps and more) in ${seconds.toFixed(2)} s`);
  await screenshot(page, 'raysweep-browser.png');

  await page.keyboard.press('Space');
  await waitUntil(page, 'raysweep ended by the space bar', () => tally.state.ended !== null);
  const ended = await page.evaluate(() => tally.state.ended);
  assert.deepEqual(ended, { status: 0, stopLine: '' }, 'the space bar ends raysweep in order');
  assert.equal(await page.$eval('#picture', canvas => canvas.hidden), true, 'the canvas goes at the end');
  assert.deepEqual(requestsElsewhere(requests, `${origin}/`), [], 'requests to anywhere else');
  assert.deepEqual(errors, [], 'errors on the page');
  await page.close();
});

test('the page runs both programs from the file system', async () => {
  const url = pathToFileURL(path.join(webDirectory, 'index.html')).href;
  const { page, requests, errors } = await openPage(url);
  await settled(page, 0);
  await step(page, 'the title from a file', []);
  await step(page, 'the menu from a file', ['Space']);
  await page.evaluate(() => { location.hash = '#raysweep'; });
  await waitUntil(page, 'raysweep drawing from a file',
                  () => tally.state.program === 'raysweep' && tally.state.linesShown >= 50);
  await expectCanvasIsModel(page, 'from a file');
  // Back to tm4: raysweep, left in the middle of a sweep, draws no more.
  await page.evaluate(() => { location.hash = '#tm4'; });
  await waitUntil(page, 'tm4 started again from a file', () => tally.state.program === 'tm4');
  await settled(page, 0);
  await page.evaluate(() => new Promise(resolve => setTimeout(resolve, 300)));
  assert.equal(await page.evaluate(() => tally.state.linesShown), 0, 'the raysweep left behind still draws');
  await step(page, 'the title after raysweep', []);
  assert.equal(await page.evaluate(() => navigator.serviceWorker?.controller ?? null), null,
               'no service worker from a file');
  const folder = pathToFileURL(webDirectory).href + '/';
  assert.deepEqual(requestsElsewhere(requests, folder), [], 'requests outside the page\'s folder');
  assert.deepEqual(errors, [], 'errors on the page');
  await page.close();
});

// The page's service worker and its caches, as the page sees them.
async function offlineState(page) {
  return page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    const names = await caches.keys();
    const cached = {};
    for (const name of names)
      cached[name] = (await (await caches.open(name)).keys()).map(request => new URL(request.url).pathname.slice(1)).sort();
    return { controlled: navigator.serviceWorker.controller !== null,
             active: registration?.active?.state ?? null, waiting: registration?.waiting?.state ?? null,
             caches: cached };
  });
}

test('served over HTTP the page can be installed, and opens offline after the first visit', async () => {
  // A host of its own: an origin, so a service worker and caches, of its own.
  const host = pageHost();
  const place = await listen(host);
  const port = Number(new URL(place).port);
  let { page, errors } = await openPage(`${place}/index.html`);
  const client = await page.createCDPSession();

  // The manifest and its icons, as Chromium reads them.
  await waitUntil(page, 'the service worker active and the page in its hands',
                  () => navigator.serviceWorker.controller !== null, undefined, 20000);
  const manifest = await client.send('Page.getAppManifest');
  assert.deepEqual(manifest.errors, [], 'errors in the manifest');
  assert.equal(manifest.url, `${place}/manifest.webmanifest`, "the page's manifest");
  const declared = JSON.parse(manifest.data);
  assert.equal(declared.display, 'standalone', 'installed, the page opens in a window of its own');
  const { installabilityErrors } = await client.send('Page.getInstallabilityErrors');
  console.log(`figure: Chromium's installability errors for the page: ${JSON.stringify(installabilityErrors)}`);
  assert.deepEqual(installabilityErrors, [], 'Chromium finds the page installable');
  // The icons raysweep's native build draws, at the sizes installing asks for.
  for (const size of [192, 512]) {
    const icon = declared.icons.find(entry => entry.sizes === `${size}x${size}`);
    assert.ok(icon, `an icon of ${size} x ${size} (${JSON.stringify(declared.icons)})`);
    const drawn = path.join(os.tmpdir(), `tm-web-icon-${process.pid}-${size}.png`);
    execFileSync(renderIcon, [String(size), drawn]);
    const native = fs.readFileSync(drawn);
    fs.rmSync(drawn);
    const served = await page.evaluate(async source => {
      const response = await fetch(source);
      const bytes = new Uint8Array(await response.clone().arrayBuffer());
      const bitmap = await createImageBitmap(await response.blob());
      return { bytes: Array.from(bytes), width: bitmap.width, height: bitmap.height };
    }, icon.src);
    assert.deepEqual([served.width, served.height], [size, size], `${icon.src} is ${size} x ${size}`);
    assert.ok(Buffer.from(served.bytes).equals(native), `${icon.src} is raysweep's icon, as render_icon draws it`);
  }
  // The maskable one: opaque to its edges, and what is not the manifest's
  // background lies within the safe zone (the circle of 40 % of the size
  // around the middle), which a launcher's mask of any shape leaves whole.
  const maskable = declared.icons.find(entry => entry.purpose === 'maskable');
  assert.ok(maskable, `a maskable icon (${JSON.stringify(declared.icons)})`);
  const masked = await page.evaluate(async (source, background) => {
    const bitmap = await createImageBitmap(await (await fetch(source)).blob());
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const { data } = context.getImageData(0, 0, bitmap.width, bitmap.height);
    const wanted = [1, 3, 5].map(at => parseInt(background.slice(at, at + 2), 16));
    const found = { size: [bitmap.width, bitmap.height], translucent: 0, outside: 0, box: null };
    const middle = bitmap.width / 2;
    for (let y = 0; y < bitmap.height; ++y)
      for (let x = 0; x < bitmap.width; ++x) {
        const at = (y * bitmap.width + x) * 4;
        if (data[at + 3] !== 255) ++found.translucent;
        if (data[at] === wanted[0] && data[at + 1] === wanted[1] && data[at + 2] === wanted[2]) continue;
        if (Math.hypot(x + 0.5 - middle, y + 0.5 - middle) > 0.4 * bitmap.width) ++found.outside;
        const box = found.box ?? (found.box = { left: x, top: y, right: x, bottom: y });
        box.left = Math.min(box.left, x); box.right = Math.max(box.right, x);
        box.top = Math.min(box.top, y); box.bottom = Math.max(box.bottom, y);
      }
    return found;
  }, maskable.src, declared.background_color);
  assert.deepEqual(masked.size, [512, 512], 'the maskable icon is 512 x 512');
  assert.equal(masked.translucent, 0, 'the maskable icon is opaque to its edges');
  assert.equal(masked.outside, 0, "the maskable icon's picture lies within the safe zone");
  assert.ok(masked.box && masked.box.right - masked.box.left >= 256,
            `the maskable icon's picture fills the safe zone (${JSON.stringify(masked.box)})`);

  // Every file of the page in one cache, named after the build.
  const shipped = fs.readdirSync(webDirectory).filter(file => file !== 'service_worker.js').sort();
  const first = await offlineState(page);
  const [firstCache] = Object.keys(first.caches);
  assert.deepEqual(Object.values(first.caches), [shipped], "one cache, of the page's files");

  // No network: the host stopped and the tab offline. Opened again, both
  // programs start from the cache.
  await stopHost(host);
  await client.send('Network.emulateNetworkConditions',
                    { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  await page.reload();
  await settled(page, 0);
  await step(page, 'the title offline', []);
  await step(page, 'the menu offline', ['Space']);
  await page.evaluate(() => { location.hash = '#raysweep'; });
  await waitUntil(page, 'raysweep drawing offline',
                  () => tally.state.program === 'raysweep' && tally.state.linesShown >= 50);
  await expectCanvasIsModel(page, 'offline');
  assert.deepEqual(errors, [], 'errors on the page offline');

  // Another build on the same host: a worker of another name, a page with
  // other bytes. Its worker fills a cache of its own while this page runs
  // from the old one; once no page of the old build is open it takes over,
  // and the old build's cache is gone.
  const newer = fs.readFileSync(path.join(webDirectory, 'service_worker.js'), 'latin1')
    .replace(/^const build = '([0-9a-f]+)';$/m, "const build = 'newer$1';");
  assert.match(newer, /const build = 'newer/, "the worker names its build");
  const newerPage = fs.readFileSync(path.join(webDirectory, 'index.html'), 'latin1')
    .replace('</body>', '<!-- the newer build -->\n</body>');
  const newerHost = pageHost({ 'service_worker.js': Buffer.from(newer, 'latin1'),
                               'index.html': Buffer.from(newerPage, 'latin1') });
  await listen(newerHost, port);
  try {
    await client.send('Network.emulateNetworkConditions',
                      { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await page.goto(`${place}/index.html`);
    await settled(page, 0);
    await waitUntil(page, "the newer build's worker installed, waiting",
                    () => navigator.serviceWorker.getRegistration().then(registration => registration?.waiting?.state === 'installed'),
                    undefined, 20000);
    const meanwhile = await offlineState(page);
    assert.ok(!(await page.content()).includes('the newer build'), 'the page still the old build');
    assert.equal(Object.keys(meanwhile.caches).length, 2, "the old build's cache and the newer one's");
    assert.deepEqual(errors, [], 'errors on the page');
    await page.close();

    ({ page, errors } = await openPage(`${place}/index.html`));
    await waitUntil(page, "the newer build's cache alone",
                    first => caches.keys().then(names => names.length === 1 && names[0] !== first),
                    firstCache, 20000);
    const after = await offlineState(page);
    assert.ok(Object.keys(after.caches)[0].endsWith(`newer${firstCache.split('-').at(-1)}`),
              `the newer build's cache (${Object.keys(after.caches)})`);
    assert.deepEqual(Object.values(after.caches), [shipped], "the newer cache has all the page's files");
    assert.ok((await page.content()).includes('the newer build'), 'the page is the newer build');
    await settled(page, 0);
    await step(page, 'the title of the newer build', []);
    assert.deepEqual(errors, [], 'errors on the page');
    await page.close();
  } finally {
    await stopHost(newerHost);
  }
});
