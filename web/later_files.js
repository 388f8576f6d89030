// SPDX-License-Identifier: GPL-3.0-or-later
// A page fetches the stages' Material while the title plays (page.js);
// under node every file of it is read from beside this script at the start,
// so the game finds its whole Material as the native game does.
if (typeof process === 'object' && process.versions && process.versions.node) {
  Module['preRun'] = (Module['preRun'] || []).concat(function () {
    var fs = require('fs');
    var path = require('path');
    var list = path.join(__dirname, 'later.json');
    if (!fs.existsSync(list)) return;
    JSON.parse(fs.readFileSync(list, 'utf8')).forEach(function (file) {
      FS.mkdirTree('/' + path.posix.dirname(file.name));
      FS.writeFile('/' + file.name, fs.readFileSync(path.join(__dirname, file.name)));
    });
  });
}
