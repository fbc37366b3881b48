// Runs before the game starts: the data directory lives in the browser's persistent storage
// (IndexedDB), loaded into the page's file system before main() reads anything from it (a
// replay's excepted, below).
Module.flossDataDir = '/data';
Module['arguments'] = ['--data-dir', Module.flossDataDir];
// Switches the page's address may turn on (e.g. index.html?autoplay): only the names listed here,
// each mapped to a fixed argument; anything else in the query is left alone and never reaches
// the program. `replay=PATH` plays a recording fetched from the page's own origin: PATH is
// relative, of plain names (letters, digits, '-', '_', '.') joined by '/', ending in .rec, and
// it reaches the program only as the file the page fetched it into (the same path, from '/').
Module.flossReplay = null;
(function() {
  var allowed = {'autoplay': '--autoplay', 'autoplay=careless': '--autoplay=careless'};
  var replayPath = /^replay=((?:[A-Za-z0-9_-][A-Za-z0-9_.-]*\/)*[A-Za-z0-9_-][A-Za-z0-9_.-]*\.rec)$/;
  var query = (typeof location !== 'undefined' && location.search) ? location.search.substring(1) : '';
  var seen = {};
  query.split('&').forEach(function(part) {
    var flag = Object.prototype.hasOwnProperty.call(allowed, part) ? allowed[part] : null;
    if (flag && !seen[flag]) {
      seen[flag] = true;
      Module['arguments'].push(flag);
    }
    var replay = replayPath.exec(part);
    if (replay && Module.flossReplay === null) {
      Module.flossReplay = replay[1];
      Module['arguments'].push('--replay', Module.flossReplay);
    }
  });
})();
// The recording, fetched before main() reads it. One that cannot be fetched is left out of the
// file system: the program then says it cannot read it, as it says of a missing file.
if (Module.flossReplay !== null) {
  Module['preRun'] = (Module['preRun'] || []).concat([function() {
    var path = Module.flossReplay;
    addRunDependency('flossrun-replay');
    fetch(path, {cache: 'no-store'})
        .then(function(response) {
          if (!response.ok) throw new Error('HTTP ' + response.status);
          return response.arrayBuffer();
        })
        .then(function(data) {
          var slash = path.lastIndexOf('/');
          if (slash > 0) FS.mkdirTree('/' + path.substring(0, slash));
          FS.writeFile('/' + path, new Uint8Array(data));
        })
        .catch(function(e) {
          console.warn("flossrun: the replay '" + path + "' could not be fetched: " + (e.message || e));
        })
        .then(function() { removeRunDependency('flossrun-replay'); });
  }]);
}
// A replay plays in a data directory of its own, in memory: it starts fresh, as a recording made
// with a new data folder does, and the player's saved data is neither read nor changed by it.
Module['preRun'] = (Module['preRun'] || []).concat([function() {
  FS.mkdirTree(Module.flossDataDir);
  if (Module.flossReplay !== null) return;
  FS.mount(IDBFS, {}, Module.flossDataDir);
  addRunDependency('flossrun-storage');
  FS.syncfs(true, function(err) {
    if (err) {
      // Play goes on from defaults; saves still try to write.
      console.warn('flossrun: the saved data could not be read from the browser storage:', err);
    }
    removeRunDependency('flossrun-storage');
  });
}]);
// The game's read-only status for the page: frames, boot progress, input seen, storage.
Module.flossStatus = function() {
  return JSON.parse(Module.ccall('floss_status', 'string', [], []));
};

// One write of the data directory to the browser's storage at a time; a request made while one
// runs starts again when it ends, so the last save always reaches the storage. The outcome goes
// back to the game, which logs a failure and plays on.
(function() {
  var busy = false;
  var again = false;
  Module.flossSync = function() {
    if (busy) {
      again = true;
      return;
    }
    busy = true;
    FS.syncfs(false, function(err) {
      busy = false;
      Module.ccall('floss_storage_synced', null, ['number', 'string'],
                   [err ? 0 : 1, err ? String(err.message || err.errno || err) : '']);
      if (again) {
        again = false;
        Module.flossSync();
      }
    });
  };
})();

// SDL's audio for the browser expects this helper from a newer Emscripten than the archive's:
// browsers start an audio context suspended until a gesture, so resume it on the next one.
function autoResumeAudioContext(ctx, elements) {
  if (!elements) {
    elements = [document, document.getElementById('canvas')];
  }
  ['keydown', 'mousedown', 'touchstart'].forEach(function(event) {
    elements.forEach(function(element) {
      if (element) {
        element.addEventListener(event, function() {
          if (ctx.state === 'suspended') ctx.resume();
        }, {once: true});
      }
    });
  });
}
