// Starts web/serve.py (what `scripts/web --serve` runs) for a browser script: `extra` are more of its
// options. Resolves once it prints its address, with the port and a close() that waits for its exit.
const path = require('path');
const { spawn } = require('child_process');

const kServe = path.join(__dirname, '..', 'serve.py');

function servePage(root, port = 0, extra = []) {
  const child = spawn('python3', [kServe, '--root', root, '--listen', `127.0.0.1:${port}`, '--quiet', ...extra],
                      { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((ok, fail) => {
    let text = '';
    child.stdout.on('data', (d) => {
      text += d;
      const m = /:(\d+)\/\s*$/m.exec(text);
      if (m) ok({ port: Number(m[1]), close: () => new Promise((done) => { child.once('exit', done); child.kill(); }) });
    });
    child.once('exit', (code) => fail(new Error(`serve.py ended (${code})`)));
  });
}

module.exports = { servePage };
