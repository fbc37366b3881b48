// Runs before the game starts: the data directory lives in the browser's persistent storage
// (IndexedDB), loaded into the page's file system before main() reads anything from it.
Module.flossDataDir = '/data';
Module['arguments'] = ['--data-dir', Module.flossDataDir];
// Switches the page's address may turn on (e.g. index.html?autoplay): only the names listed here,
// each mapped to a fixed argument; anything else in the query is left alone and never reaches
// the program.
(function() {
  var allowed = {'autoplay': '--autoplay', 'autoplay=careless': '--autoplay=careless'};
  var query = (typeof location !== 'undefined' && location.search) ? location.search.substring(1) : '';
  var seen = {};
  query.split('&').forEach(function(part) {
    var flag = Object.prototype.hasOwnProperty.call(allowed, part) ? allowed[part] : null;
    if (flag && !seen[flag]) {
      seen[flag] = true;
      Module['arguments'].push(flag);
    }
  });
})();
Module['preRun'] = (Module['preRun'] || []).concat([function() {
  FS.mkdirTree(Module.flossDataDir);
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
