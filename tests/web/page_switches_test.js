// Which words of the page's address reach the program (app/web/pre.js), without a browser: the
// script runs against a stand-in page and its arguments are read back. The address is anyone's
// to write, so a replay path that could leave the page's origin or folder must never get through.
// Usage: node page_switches_test.js [PRE_JS]
'use strict';

const fs = require('fs');
const path = require('path');
const vm = require('vm');

const script = fs.readFileSync(process.argv[2] || path.join(__dirname, '..', '..', 'app', 'web', 'pre.js'), 'utf8');

function argumentsFor(search) {
  const sandbox = {Module: {}, location: {search}};
  vm.runInNewContext(script, sandbox);
  return sandbox.Module.arguments.slice(2).join(' ');  // after the data directory
}

const cases = [
  ['', ''],
  ['?autoplay', '--autoplay'],
  ['?autoplay&autoplay', '--autoplay'],
  ['?autoplay=careless', '--autoplay=careless'],
  ['?frames=1&--data-dir=/tmp&seed=3', ''],
  ['?replay=level1.rec', '--replay level1.rec'],
  ['?replay=recordings/level1.rec', '--replay recordings/level1.rec'],
  ['?replay=a/b-c/d_e.2.rec&autoplay', '--replay a/b-c/d_e.2.rec --autoplay'],
  ['?replay=one.rec&replay=two.rec', '--replay one.rec'],
  // Leaving the folder, another origin, an absolute path, a hidden name, another kind of file,
  // escapes and words that are not names: all ignored.
  ['?replay=../level1.rec', ''],
  ['?replay=recordings/../../x.rec', ''],
  ['?replay=/etc/x.rec', ''],
  ['?replay=//evil.example/x.rec', ''],
  ['?replay=http://evil.example/x.rec', ''],
  ['?replay=.hidden.rec', ''],
  ['?replay=recordings/.x.rec', ''],
  ['?replay=level1.txt', ''],
  ['?replay=level1.rec.js', ''],
  ['?replay=recordings%2F..%2Fx.rec', ''],
  ['?replay=a b.rec', ''],
  ['?replay=', ''],
  ['?replay', ''],
  ['?replay=a//b.rec', ''],
];

let failed = 0;
for (const [search, want] of cases) {
  let got;
  try {
    got = argumentsFor(search);
  } catch (e) {
    got = `threw ${e}`;
  }
  const ok = got === want;
  if (!ok) failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} '${search}' -> '${got}'${ok ? '' : ` (want '${want}')`}`);
}
process.exitCode = failed > 0 ? 1 : 0;
