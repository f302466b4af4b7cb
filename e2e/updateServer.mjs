// A loopback HTTPS server for update tests and benchmarks, with a
// certificate authority and server certificate made by openssl in `work`
// (ca.pem is the authority the program is told to trust).
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:https';
import { join } from 'node:path';

/** Writes ca.pem, server.pem and server.key into `work`. */
export function makeCertificates(work) {
  const file = (name) => join(work, name);
  writeFileSync(file('server.ext'), 'subjectAltName=IP:127.0.0.1,DNS:localhost\n');
  const openssl = (...args) => execFileSync('openssl', args, { stdio: 'ignore' });
  openssl(
    'req',
    '-x509',
    '-newkey',
    'ec',
    '-pkeyopt',
    'ec_paramgen_curve:prime256v1',
    '-nodes',
    '-days',
    '2',
    '-subj',
    '/CN=Vorlane-E2E-CA',
    '-addext',
    'basicConstraints=critical,CA:TRUE',
    '-addext',
    'keyUsage=critical,keyCertSign,cRLSign',
    '-keyout',
    file('ca.key'),
    '-out',
    file('ca.pem'),
  );
  openssl(
    'req',
    '-newkey',
    'ec',
    '-pkeyopt',
    'ec_paramgen_curve:prime256v1',
    '-nodes',
    '-subj',
    '/CN=127.0.0.1',
    '-keyout',
    file('server.key'),
    '-out',
    file('server.csr'),
  );
  openssl(
    'x509',
    '-req',
    '-days',
    '2',
    '-in',
    file('server.csr'),
    '-CA',
    file('ca.pem'),
    '-CAkey',
    file('ca.key'),
    '-CAcreateserial',
    '-extfile',
    file('server.ext'),
    '-out',
    file('server.pem'),
  );
}

/**
 * The loopback update server: each path answers what `serve` set
 * ({body, announce: false for no Content-Length, cutAfter: bytes before the
 * connection drops}); `requests` lists the paths asked for.
 */
export function startUpdateServer(work) {
  const replies = new Map();
  const requests = [];
  const server = createServer(
    { key: readFileSync(join(work, 'server.key')), cert: readFileSync(join(work, 'server.pem')) },
    (request, response) => {
      requests.push(request.url);
      const reply = replies.get(request.url);
      if (!reply) {
        response.writeHead(404).end('not found');
        return;
      }
      const headers = { 'Content-Type': 'application/octet-stream' };
      if (reply.announce !== false) headers['Content-Length'] = String(reply.body.length);
      response.writeHead(200, headers);
      if (reply.cutAfter !== undefined) {
        response.write(reply.body.subarray(0, reply.cutAfter), () => response.socket.destroy());
      } else {
        response.end(reply.body);
      }
    },
  );
  return new Promise((done) =>
    server.listen(0, '127.0.0.1', () =>
      done({
        server,
        requests,
        url: (path) => `https://127.0.0.1:${server.address().port}${path}`,
        serve: (path, reply) => replies.set(path, reply),
      }),
    ),
  );
}
