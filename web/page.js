// The page: one terminal widget for tm4, one canvas for raysweep, and the
// bridge each program's browser device talks to (Module.page). The programs
// are loaded from the page's own folder when chosen; nothing is fetched from
// anywhere else.
'use strict';

(() => {
  const programs = {
    tm4: { script: 'tm4.js', factory: 'createTm4', hint: 'Space begins; A B I R T Q pick a screen.' },
    raysweep: { script: 'raysweep.js', factory: 'createRaysweep', hint: 'The space bar ends it.' },
  };

  const terminalElement = document.getElementById('terminal');
  const canvas = document.getElementById('picture');
  const endedPanel = document.getElementById('ended');
  const hint = document.getElementById('hint');
  const screenBox = document.getElementById('screen');
  const keyBar = document.getElementById('keys');

  // 80 x 25 for good, black with light grey as the PC starts; the box
  // lines drawn by the widget itself so that they join whatever the font.
  const terminal = new Terminal({
    cols: 80,
    rows: 25,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace',
    fontSize: 16,
    lineHeight: 1,
    letterSpacing: 0,
    customGlyphs: true,
    scrollback: 0,
    cursorBlink: false,
    theme: { background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa' },
  });
  terminal.open(terminalElement);

  // What the test and a curious reader can look at.
  const state = {
    program: null,       // the name of the program running or last run
    running: false,
    ended: null,         // { status, stopLine } once it has ended
    inputWaits: 0,       // times the program has waited for a key
    waitingForKey: false, // blocked until a key comes (no time limit)
    pendingWrites: 0,    // bytes handed to the widget, not yet taken in
    typed: [],           // the bytes of each key press sent to the program
    tones: [],           // each tone asked for: [frequency, seconds]
    bells: 0,            // the terminal's bells rung
    linesShown: 0,       // raysweep: the lines drawn in the picture on the canvas
    keyTime: 0,          // when the last key was typed (performance.now())
    keyToScreenMs: [],   // from a key to the widget's drawing of its answer: [bytes, ms]
  };
  window.tally = { terminal, canvas, state, start };

  let session = null;

  // What a screen reader hears: the widget's rows are hidden from it (its
  // own screen-reader mode would stop a phone's keyboard), so each time the
  // program waits for a key, the rows that changed since the last time are
  // read out from a live region, as text without the box lines.
  const spoken = document.getElementById('spoken');
  let spokenRows = [];
  function screenRows() {
    const buffer = terminal.buffer.active;
    const rows = [];
    for (let y = 0; y < 25; ++y)
      rows.push(buffer.getLine(buffer.viewportY + y).translateToString(true)
        .replace(/[\u2500-\u257f]/g, ' ').replace(/\s+/g, ' ').trim());
    return rows;
  }
  function speakChanges() {
    const rows = screenRows();
    const changed = rows.filter((row, y) => row !== '' && row !== spokenRows[y]);
    spokenRows = rows;
    if (changed.length === 0) return;
    spoken.replaceChildren(...changed.map(row => {
      const line = document.createElement('p');
      line.textContent = row;
      return line;
    }));
  }

  // The bell, seen: the terminal's frame flashes.
  function flash() {
    screenBox.classList.add('bell');
    setTimeout(() => screenBox.classList.remove('bell'), 100);
  }

  // One run of one program: its key queue and what it calls on the page.
  function makeSession(name) {
    const input = [];  // the bytes of each key press or paste not yet taken
    let inputWhole = false;
    let wake = null;
    // A program left for another one is parked for good: its waits never
    // end, so it costs nothing and touches the page no more.
    let stopped = false;
    const never = new Promise(() => {});
    const encoder = new TextEncoder();
    let audio = null;
    let toneFree = 0;  // when the last tone asked of audio ends, on its clock
    const page = {
      write(bytes) {
        if (stopped) return;
        const typedAt = state.keyTime;
        ++state.pendingWrites;
        terminal.write(bytes, () => {
          --state.pendingWrites;
          if (typedAt === 0) return;
          // Drawn at the widget's next frame; measured there.
          requestAnimationFrame(() => {
            if (state.keyTime === typedAt) {
              state.keyToScreenMs.push([state.typed.at(-1), performance.now() - typedAt]);
              state.keyTime = 0;
            }
          });
        });
      },
      // One key press (or paste) at a time, as the widget handed it over,
      // so that the device knows where each one ends.
      takeInput(buffer) {
        if (input.length === 0) return 0;
        const first = input[0];
        const count = Math.min(buffer.length, first.length);
        buffer.set(first.subarray(0, count));
        if (count === first.length) input.shift();
        else input[0] = first.subarray(count);
        inputWhole = count === first.length;
        return count;
      },
      inputWhole() { return inputWhole; },
      waitInput(timeoutMs) {
        if (stopped) return never;
        ++state.inputWaits;
        state.waitingForKey = timeoutMs < 0;
        if (timeoutMs < 0 && name === 'tm4') terminal.write('', () => { if (!stopped) speakChanges(); });
        return new Promise(resolve => {
          let timer = null;
          wake = () => {
            wake = null;
            state.waitingForKey = false;
            if (timer !== null) clearTimeout(timer);
            resolve();
          };
          if (timeoutMs >= 0) timer = setTimeout(wake, timeoutMs);
        });
      },
      nextFrame() {
        if (stopped) return never;
        return new Promise(resolve => requestAnimationFrame(resolve));
      },
      // A tone that starts delay seconds from now, behind those asked for
      // before it (the program keeps that queue and its bound); never over
      // the one before on the audio clock.
      tone(frequency, seconds, delay = 0) {
        if (stopped) return;
        state.tones.push([frequency, seconds]);
        try {
          audio = audio || new AudioContext();
          const oscillator = new OscillatorNode(audio, { type: 'square', frequency });
          const gain = new GainNode(audio, { gain: 0.1 });
          oscillator.connect(gain).connect(audio.destination);
          const start = Math.max(audio.currentTime + delay, toneFree);
          oscillator.start(start);
          oscillator.stop(start + seconds);
          toneFree = start + seconds;
        } catch (error) {
          // No audio here: the bell's flash stands in.
          flash();
        }
      },
      bell() {
        ++state.bells;
        flash();
      },
      showCanvas() {
        if (stopped) return;
        screenBox.hidden = true;
        canvas.hidden = false;
        canvas.focus();
      },
      drawPicture(rgba, width, height, lines) {
        if (stopped) return;
        const context = canvas.getContext('2d');
        context.putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
        state.linesShown = lines;
      },
      ended(status, stopLine) {
        if (stopped) return;
        state.running = false;
        state.ended = { status, stopLine };
        canvas.hidden = true;
        screenBox.hidden = name !== 'tm4';
        document.getElementById('ended-text').textContent =
          `${name} ended with exit status ${status}` +
          (status === 0 ? ' (an orderly end).' : stopLine ? ':' : '.');
        document.getElementById('ended-line').textContent = stopLine;
        endedPanel.hidden = false;
        document.getElementById('again').focus();
      },
      stop() {
        stopped = true;
        wake = null;
        // Its sound device let go of at once, not whenever it is collected.
        if (audio) audio.close().catch(() => {});
        audio = null;
      },
      type(text) {
        state.keyTime = performance.now();
        const bytes = encoder.encode(text);
        state.typed.push(Array.from(bytes));
        input.push(bytes);
        if (wake) wake();
      },
    };
    return page;
  }

  const loaded = {};
  function loadScript(name) {
    if (!loaded[name]) {
      loaded[name] = new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = programs[name].script;
        script.onload = resolve;
        script.onerror = () => reject(new Error(`${programs[name].script} could not be loaded`));
        document.body.appendChild(script);
      });
    }
    return loaded[name];
  }

  // Each program's WebAssembly compiled once for the page, and a fresh
  // instance of that module for each start. Compiled anew at every start
  // (as the programs' own loader does), Chromium keeps about 0.3 MB of native
  // memory for each compilation after its instance has gone.
  const compiled = {};
  function compiledProgram(name) {
    if (!(name in compiled)) {
      // The WebAssembly sits inside the program's script as a data: URL.
      const found = /data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)/
        .exec(window[programs[name].factory].toString());
      if (found) {
        const text = atob(found[1]);
        const bytes = new Uint8Array(text.length);
        for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
        compiled[name] = WebAssembly.compile(bytes);
      } else {
        compiled[name] = null;  // the loader's own way, then
      }
    }
    return compiled[name];
  }

  async function start(name) {
    if (!programs[name]) name = 'tm4';
    if (session) session.stop();
    session = makeSession(name);
    const page = session;
    Object.assign(state, { program: name, running: true, ended: null, inputWaits: 0, waitingForKey: false,
                           typed: [], tones: [], bells: 0, linesShown: 0, keyTime: 0 });
    for (const anchor of document.querySelectorAll('nav a')) {
      if (anchor.dataset.program === name) anchor.setAttribute('aria-current', 'page');
      else anchor.removeAttribute('aria-current');
    }
    hint.textContent = programs[name].hint;
    endedPanel.hidden = true;
    canvas.hidden = true;
    screenBox.hidden = false;
    fitScreen();
    terminal.reset();
    spokenRows = [];
    spoken.replaceChildren();
    terminal.focus();
    await loadScript(name);
    if (session !== page) return;
    const settings = { page, print() {}, printErr(text) { console.error(text); } };
    const module = compiledProgram(name);
    if (module) {
      settings.instantiateWasm = (imports, receive) => {
        module.then(compiledModule => WebAssembly.instantiate(compiledModule, imports))
          .then(instance => receive(instance), error => console.error(`${programs[name].script}: ${error}`));
        return {};
      };
    }
    window[programs[name].factory](settings);
  }

  terminal.onData(data => { if (session && state.program === 'tm4') session.type(data); });
  terminal.onBell(() => { if (session) session.bell(); });

  // raysweep's keys: the page's own, as the canvas has no widget.
  document.addEventListener('keydown', event => {
    if (state.program !== 'raysweep' || !state.running || canvas.hidden) return;
    if (event.key.length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey) {
      event.preventDefault();
      session.type(event.key);
    }
  });

  // The selection to the clipboard, as a terminal's copy key does.
  function copySelection() {
    const text = terminal.getSelection();
    if (!text) return;
    const byCommand = () => {
      const put = event => {
        event.clipboardData.setData('text/plain', text);
        event.preventDefault();
      };
      document.addEventListener('copy', put, { once: true });
      document.execCommand('copy');
      document.removeEventListener('copy', put);
    };
    if (navigator.clipboard && navigator.clipboard.writeText) navigator.clipboard.writeText(text).catch(byCommand);
    else byCommand();
  }

  // The keys of a Linux terminal's own: Ctrl+Shift with a key (Ctrl+Shift+V
  // and Shift+Insert paste, Ctrl+Shift+C and Ctrl+Insert copy the
  // selection, the rest are the browser's), never sent to the program.
  // Every other key goes to the program, and those the browser would take
  // for itself (those a page may stop: Backspace, the function keys, Ctrl
  // with a letter) have the browser's action stopped; the widget turns them
  // into the terminal's bytes.
  terminal.attachCustomKeyEventHandler(event => {
    const copy = (event.ctrlKey && event.shiftKey && event.code === 'KeyC') ||
                 (event.ctrlKey && !event.shiftKey && event.key === 'Insert');
    const paste = (event.ctrlKey && event.shiftKey && event.code === 'KeyV') ||
                  (event.shiftKey && !event.ctrlKey && event.key === 'Insert');
    if (copy || paste || (event.ctrlKey && event.shiftKey && event.key.length === 1)) {
      // A paste is the browser's own: the widget takes the pasted text.
      if (copy && event.type === 'keydown') {
        event.preventDefault();
        copySelection();
      }
      return false;
    }
    if (event.type === 'keydown' &&
        (event.key === 'Backspace' || /^F\d+$/.test(event.key) || (event.ctrlKey && event.key.length === 1)))
      event.preventDefault();
    return true;
  });

  // The bar of keys a touch screen's keyboard lacks, where the pointer is a
  // finger; each sends what the widget sends for the real key.
  const touchScreen = matchMedia('(pointer: coarse)');
  function barKeyBytes(key) {
    const cursor = letter => (terminal.modes.applicationCursorKeysMode ? '\x1bO' : '\x1b[') + letter;
    return { Escape: '\x1b', F1: '\x1bOP', ArrowUp: cursor('A'), ArrowDown: cursor('B'), ArrowRight: cursor('C'),
             ArrowLeft: cursor('D'), Home: cursor('H'), End: cursor('F'), Insert: '\x1b[2~', Delete: '\x1b[3~',
             Enter: '\r', Space: ' ' }[key];
  }
  // A tap on a key leaves the focus where it was, so that the phone's own
  // keyboard stays open.
  keyBar.addEventListener('pointerdown', event => event.preventDefault());
  keyBar.addEventListener('click', event => {
    const button = event.target.closest('button[data-key]');
    if (button && session) session.type(barKeyBytes(button.dataset.key));
  });
  // raysweep's space bar, for a finger: a tap on the picture.
  canvas.addEventListener('click', () => {
    if (session && state.program === 'raysweep' && state.running) session.type(' ');
  });

  // The 80 x 25 screen scaled to the room there is where it does not fit at
  // its own size (a phone, a narrow window): to the width, and to the height
  // left above the key bar, each row a whole number of device pixels from a
  // whole pixel on (so that no row's edge is blended into the box lines of
  // the next); then the cells stretched sideways towards the width, never
  // wider than tall. Nothing is made larger than its own size.
  function fitScreen() {
    keyBar.hidden = !touchScreen.matches;
    document.documentElement.style.setProperty('--below', keyBar.hidden ? '0px' : `${keyBar.offsetHeight + 6}px`);
    if (screenBox.hidden) return;
    terminalElement.style.transform = '';
    screenBox.style.width = screenBox.style.height = screenBox.style.paddingTop = '';
    const width = terminalElement.offsetWidth;
    const height = terminalElement.offsetHeight;
    const main = screenBox.parentElement;
    const style = getComputedStyle(main);
    const roomWidth = main.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const roomHeight = window.innerHeight - screenBox.getBoundingClientRect().top - window.scrollY -
                       (keyBar.hidden ? 0 : keyBar.offsetHeight + 6) - parseFloat(style.paddingBottom) - 1;
    const uniform = Math.min(1, roomWidth / width, roomHeight / height);
    if (!(uniform < 1) || width === 0) return;
    const pixel = window.devicePixelRatio || 1;
    const row = height / 25;
    const down = Math.max(1, Math.floor(row * uniform * pixel)) / (row * pixel);
    const sideways = Math.max(down, Math.min(roomWidth / width, (row * down) / (width / 80)));
    const top = screenBox.getBoundingClientRect().top * pixel;
    screenBox.style.paddingTop = `${(Math.ceil(top - 0.001) - top) / pixel}px`;
    terminalElement.style.transform = `scale(${sideways}, ${down})`;
    screenBox.style.width = `${width * sideways}px`;
    screenBox.style.height = `${height * down}px`;
  }
  window.addEventListener('resize', fitScreen);
  touchScreen.addEventListener('change', fitScreen);
  fitScreen();
  if (document.fonts) document.fonts.ready.then(fitScreen);

  // Served over HTTP(S), the page can be installed (its manifest) and keeps
  // a copy of its files for opening it again without the network
  // (service_worker.js). From file:// it has its files at hand and neither:
  // a browser fetches no manifest from a file. No network is no error.
  if (/^https?:$/.test(location.protocol)) {
    const manifest = document.createElement('link');
    manifest.rel = 'manifest';
    manifest.href = 'manifest.webmanifest';
    document.head.appendChild(manifest);
    if ('serviceWorker' in navigator)
      window.addEventListener('load', () => navigator.serviceWorker.register('service_worker.js').catch(() => {}));
  }

  document.getElementById('again').addEventListener('click', () => start(state.program));
  window.addEventListener('hashchange', () => start(location.hash.slice(1)));
  start(location.hash.slice(1) || 'tm4');
})();
