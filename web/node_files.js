// SPDX-License-Identifier: GPL-3.0-or-later
// Under node the game reads and writes the host's files, as the native game
// does: its file flags name host paths, reached through /host. Its Material
// and fonts still come from the data package.
if (typeof process === 'object' && process.versions && process.versions.node) {
  // The data package lies beside this script, wherever node is started.
  Module['locateFile'] = function (name) {
    return require('path').join(__dirname, name);
  };
  Module['preRun'] = (Module['preRun'] || []).concat(function () {
    FS.mkdir('/host');
    FS.mount(NODEFS, { root: '/' }, '/host');
  });
  // Every flag whose value names a file or folder: the help's FILE and DIR
  // flags (tests/harness/flags_test.sh checks that the two agree).
  var fileFlags = [
    '--capture', '--dump-state', '--export-history', '--history',
    '--import-history', '--keys', '--material', '--record', '--settings',
    '--stats-csv'
  ];
  var args = process.argv.slice(2);
  for (var i = 0; i + 1 < args.length; ++i) {
    if (fileFlags.indexOf(args[i]) >= 0) {
      var path = require('path').resolve(args[i + 1]);
      args[++i] = '/host' + path;
    }
  }
  Module['arguments'] = args;
}
