// Under node a program of the web build sees the process's environment, as a native program
// does, instead of the fixed one the runtime gives a page.
if (typeof process === 'object' && process.env) {
  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    for (var name of ['USER', 'LOGNAME', 'PATH', 'PWD', 'HOME', 'LANG', '_']) ENV[name] = undefined;
    Object.assign(ENV, process.env);
  });
}
