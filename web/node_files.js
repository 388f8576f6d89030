// SPDX-License-Identifier: GPL-3.0-or-later
// Under node the game reads and writes the host's files, as the native game
// does: its file flags name host paths, reached through /host (the game's
// table of flags says which flags name files). Its Material and fonts still
// come from the data package.
if (typeof process === 'object' && process.versions && process.versions.node) {
  // The data package lies beside this script, wherever node is started.
  Module['locateFile'] = function (name) {
    return require('path').join(__dirname, name);
  };
  Module['preRun'] = (Module['preRun'] || []).concat(function () {
    FS.mkdir('/host');
    FS.mount(NODEFS, { root: '/' }, '/host');
  });
  // The game asks for the name a file flag's value has here: the host's
  // path as node resolves it, under /host.
  Module['sorvelinHostPath'] = function (name) {
    return '/host' + require('path').resolve(name);
  };
  Module['arguments'] = process.argv.slice(2);
}
