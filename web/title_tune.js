// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the name the game plays the title's tune by, asked of the built
// game itself under node (scripts/web.sh marks that file in the page's
// list, which asks for it first):  node title_tune.js BUILD/sorvelin.js
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const loader = path.resolve(process.argv[2]);
// The loader finds its files beside itself and reads its Module from the
// global scope, as in a page.
globalThis.__dirname = path.dirname(loader);
globalThis.require = require;
globalThis.Module = {
  noInitialRun: true,
  print: () => {},
  onRuntimeInitialized() {
    const name = Module.UTF8ToString(Module._SorvelinTitleTune());
    if (!name) process.exit(1);
    console.log(name);
  },
};
vm.runInThisContext(fs.readFileSync(loader, 'utf8'), { filename: loader });
