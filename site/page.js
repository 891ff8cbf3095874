// page.js — the page around the show: notices, full screen and the screen kept awake
// there, the message box, pasted tunings, the render mode's result, the bar kept clear of
// the show's close box, and the service worker that keeps the show for use offline. The
// show itself is glimmerset.js/.wasm; it calls window.glimmersetPage for everything it
// wants the page to do.
'use strict';

(function () {
  const canvas = document.getElementById('show');
  const notice = document.getElementById('notice');
  const progress = document.getElementById('progress');
  const result = document.getElementById('render-result');
  const checksum = document.getElementById('checksum');
  const dialog = document.getElementById('message-box');
  const bar = document.getElementById('bar');
  let noticeTimer = 0;
  let framesAsked = 0;
  let renderMs = 0;

  function inFullScreen() {
    return !!(document.fullscreenElement || document.webkitFullscreenElement);
  }

  function enterFullScreen() {
    const root = document.documentElement;
    const request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (!request) {
      showNotice('This browser cannot show the page full screen.');
      return;
    }
    if (inFullScreen()) return;
    const asked = request.call(root);
    if (asked && asked.catch) asked.catch(() => showNotice('This browser did not allow full screen here.'));
  }

  function leaveFullScreen() {
    const exit = document.exitFullscreen || document.webkitExitFullscreen;
    if (!exit || !inFullScreen()) return;
    const left = exit.call(document);
    if (left && left.catch) left.catch(() => {});
  }

  function showNotice(text) {
    notice.textContent = String(text);
    notice.hidden = false;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => { notice.hidden = true; }, 20000);
  }

  function showMessageBox(caption, text, error) {
    const answer = () => {
      if (window.Module && Module._glimmerset_message_box_closed) Module._glimmerset_message_box_closed();
    };
    if (!dialog || typeof dialog.showModal !== 'function') {
      showNotice(caption + ': ' + text);
      answer();
      return;
    }
    document.getElementById('message-caption').textContent = caption;
    document.getElementById('message-text').textContent = text;
    dialog.classList.toggle('error', !!error);
    dialog.addEventListener('close', answer, {once: true});
    if (dialog.open) dialog.close();
    leaveFullScreen();
    dialog.showModal();
  }

  window.glimmersetPage = {
    notice: showNotice,
    messageBox: showMessageBox,
    leaveFullScreen: leaveFullScreen,
    state(state, width, height, frames) {
      document.body.dataset.show = state;
      if (state === 'rendering') {
        document.body.classList.add('render-mode');
        progress.hidden = false;
        framesAsked = frames;
        progress.textContent = 'Rendering ' + frames + ' frames at ' + width + ' × ' + height + '…';
      } else if (state === 'rendered') {
        // Fewer frames than asked: the tuning's EXIT or REPEAT ended the run (as it does
        // the Linux renderer's); the picture is its last frame.
        const took = renderMs > 0 ? ' in ' + (renderMs / 1000).toFixed(2) + ' s' : '';
        progress.textContent = frames < framesAsked
          ? 'The tuning ended the run after ' + frames + ' of ' + framesAsked + ' frames at ' + width + ' × ' +
            height + ', rendered in your browser' + took + '.'
          : frames + ' frames at ' + width + ' × ' + height + ', rendered in your browser' + took + '.';
        result.hidden = false;
      }
    },
    // The live show's runs: a REPEAT, or a show that ended, starts the next in place.
    run(text, number) {
      document.body.dataset.run = String(number);
    },
    progress(text, done, total) {
      progress.textContent = 'Rendering: frame ' + done + ' of ' + total + '…';
    },
    checksum(hex) {
      checksum.textContent = hex;
      checksum.value = hex;
    },
    // The render's own milliseconds at the end of each frame step, the page's turns in
    // between left out: the time of frames a to b is stepEnds[b - 1] - stepEnds[a - 1].
    stepEnds: [],
    timing(text) {
      this.stepEnds = text ? text.split(' ').map(Number) : [];
      renderMs = this.stepEnds.length > 0 ? this.stepEnds[this.stepEnds.length - 1] : 0;
    },
  };

  // The show is built with WebAssembly's 128-bit vector instructions: a browser without
  // them cannot compile it, and is told so rather than that the show stopped. The module
  // tested is (func (result v128) (i8x16.popcnt (i8x16.splat (i32.const 0)))).
  const vectorModule = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0,
    65, 0, 253, 15, 253, 98, 11]);
  const cannotRun = typeof WebAssembly !== 'object' ? 'This browser cannot run WebAssembly, which the show needs.'
    : !WebAssembly.validate(vectorModule)
      ? 'This browser cannot run WebAssembly\'s vector instructions (SIMD), which the show needs; a current browser runs them.'
      : '';

  // The page asks for the files of its own build (tools/site-offline names it), so that no
  // cache can pair it with a .wasm of another.
  const build = (document.querySelector('meta[name="glimmerset-build"]') || {}).content || '';

  // The show's worker starts on its own; a page error becomes a notice, never a blank page.
  window.Module = {
    locateFile(path, prefix) {
      return prefix + path + (build ? '?build=' + encodeURIComponent(build) : '');
    },
    onAbort(what) {
      document.body.dataset.show = 'failed';
      showNotice(cannotRun || 'The show stopped: ' + what + '. Reload the page to start it again.');
    },
  };
  window.addEventListener('error', (event) => {
    if (event.filename && /glimmerset\.(js|wasm)/.test(event.filename)) {
      showNotice('The show could not run in this browser: ' + event.message);
    }
  });
  if (cannotRun) showNotice(cannotRun);

  // Outside full screen a click on the show asks for full screen, and goes no further:
  // inside it, clicks belong to the show (its close box leaves full screen again).
  const outsideFullScreen = (event) => {
    if (event.target === canvas && !inFullScreen() && !document.body.classList.contains('render-mode')) {
      event.stopPropagation();
      if (event.type === 'click') enterFullScreen();
    }
  };
  for (const type of ['mousedown', 'mouseup', 'click']) window.addEventListener(type, outsideFullScreen, true);
  document.getElementById('full-screen').addEventListener('click', enterFullScreen);
  document.addEventListener('fullscreenchange', () => {
    document.body.classList.toggle('full-screen', inFullScreen());
    canvas.focus({preventScroll: true});
    keepAwake();
  });

  // A screen saver on a spare screen must not let that screen sleep: while the show is full
  // screen (or the installed app runs full screen) and in view, the page holds a screen wake
  // lock. The browser lets it go when the page is hidden; it is taken again when the page is
  // back in view, and let go when full screen ends. body[data-wake-lock] says where it is:
  // held, released, refused or missing.
  const appFullScreen = window.matchMedia ? window.matchMedia('(display-mode: fullscreen)') : null;
  let wakeLock = null;
  let askingForWakeLock = false;
  let toldNoWakeLock = false;
  async function keepAwake() {
    const wanted = (inFullScreen() || (appFullScreen !== null && appFullScreen.matches)) &&
      document.visibilityState === 'visible';
    if (!wanted) {
      if (wakeLock) {
        const lock = wakeLock;
        wakeLock = null;
        document.body.dataset.wakeLock = 'released';
        lock.release().catch(() => {});
      }
      return;
    }
    if (wakeLock || askingForWakeLock) return;
    if (!navigator.wakeLock || typeof navigator.wakeLock.request !== 'function') {
      document.body.dataset.wakeLock = 'missing';
      if (!toldNoWakeLock) showNotice('This browser cannot keep the screen awake: it may dim and sleep during the show.');
      toldNoWakeLock = true;
      return;
    }
    askingForWakeLock = true;
    try {
      const lock = await navigator.wakeLock.request('screen');
      askingForWakeLock = false;
      lock.addEventListener('release', () => {
        if (wakeLock !== lock) return;
        wakeLock = null;
        document.body.dataset.wakeLock = 'released';
      });
      wakeLock = lock;
      document.body.dataset.wakeLock = 'held';
      keepAwake();  // full screen may have ended while the browser was asked
    } catch (error) {
      askingForWakeLock = false;
      document.body.dataset.wakeLock = 'refused';
      if (!toldNoWakeLock) {
        showNotice('The screen may dim and sleep during the show: this browser did not let the page keep it awake (' +
          (error && error.message ? error.message : error) + ').');
      }
      toldNoWakeLock = true;
    }
  }
  document.addEventListener('visibilitychange', keepAwake);
  if (appFullScreen !== null && appFullScreen.addEventListener) appFullScreen.addEventListener('change', keepAwake);
  keepAwake();

  // The show, kept for use offline and installable as an app (service-worker.js). Where the
  // browser cannot keep it, the page says so and the show plays as before.
  if (!('serviceWorker' in navigator)) {
    showNotice('This browser cannot keep the show for use offline' +
      (window.isSecureContext ? '.' : ' from an address that is not https.'));
  } else if (build) {
    // Each visit asks for the worker again: a worker of a new build (its script changes
    // with every build) then installs at once, rather than after the browser's own day.
    navigator.serviceWorker.register('service-worker.js')
      .then((registration) => registration.update().catch(() => {}))  // offline: the kept build plays
      .catch((error) => {
        showNotice('The show could not be kept for use offline: ' + (error && error.message ? error.message : error));
      });
  }

  // While the mouse moves, the show draws its close box in the canvas's top right corner,
  // 35 canvas pixels wide and 4 from the edges (the close picture as the controls place it),
  // just as the bar appears: the bar keeps that much of its right end free. A canvas pixel's
  // size on the page follows the pixel ratio and the canvas's size bound; before the show
  // sizes the canvas, it is a device pixel.
  const closeBoxRoom = 4 + 35;
  function keepCloseBoxFree() {
    const cssWidth = canvas.getBoundingClientRect().width;
    const cssPerPixel = canvas.hasAttribute('width') && canvas.width > 0 && cssWidth > 0
      ? cssWidth / canvas.width : 1 / (window.devicePixelRatio || 1);
    document.documentElement.style.setProperty('--close-box-room', (closeBoxRoom * cssPerPixel).toFixed(2) + 'px');
  }
  if (window.ResizeObserver) new ResizeObserver(keepCloseBoxFree).observe(canvas);
  new MutationObserver(keepCloseBoxFree).observe(canvas, {attributes: true, attributeFilter: ['width', 'height']});
  keepCloseBoxFree();

  // The bar fades while the mouse rests over the show.
  let idleTimer = 0;
  const wake = () => {
    bar.classList.remove('idle');
    clearTimeout(idleTimer);
    idleTimer = setTimeout(() => bar.classList.add('idle'), 3000);
  };
  window.addEventListener('mousemove', wake);
  wake();

  // A tuning pasted into the page plays at once, and its address can be shared. The text
  // goes into the address as it was pasted: the show reads it as every tuning from outside
  // (line feeds and tabs separate words, a byte-order mark at the start is dropped), once.
  // The desktop's clipboard tunings begin with the program's name, a word that is not part
  // of the tuning: only that word is taken out.
  document.addEventListener('paste', (event) => {
    if (document.body.classList.contains('render-mode')) return;
    const text = (event.clipboardData && event.clipboardData.getData('text/plain')) || '';
    const tuning = text.replace(/^(\uFEFF?[ \t\r\n]*)glimmerset(?=[ \t\r\n]|$)/i, '$1');
    if (!/\S/.test(tuning)) return;
    event.preventDefault();
    const address = new URL(window.location.href);
    address.search = '';
    address.searchParams.set('tuning', tuning);
    window.location.assign(address.toString());
  });
})();
