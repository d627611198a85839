// Requests on the wire, plain, malformed and hostile, with the replies they
// must get: the black-box suite's one table, and the fuzzer's seed corpus.
// Each row is [name, request, statuses in order, whether the launcher ends the
// connection after them]. Every request is followed on the wire by SENTINEL,
// which is answered (404) exactly when the connection stays open.
import { HOST } from './launcher.mjs';

const host = `Host: ${HOST}\r\n`;
const get = (target, headers = host) => `GET ${target} HTTP/1.1\r\n${headers}\r\n`;
const post = (headers, body) => `POST / HTTP/1.1\r\n${host}${headers}\r\n${body}`;
// A request hidden where a body or a discarded tail would be: never answered.
const smuggled = get('/');
// One chunk holding `data`, then the last chunk.
const chunk = (data) => `${data.length.toString(16)}\r\n${data}\r\n0\r\n\r\n`;

export const SENTINEL = get('/sentinel');
// The plain request for the page.
export const PAGE_REQUEST = get('/');

export const requestTable = [
  // Only GET of / addressed to localhost:8765 gets the page.
  ['GET / with a query string', get('/?date=2024-03-09'), [200], false],
  ['HTTP/1.0 kept alive', `GET / HTTP/1.0\r\n${host}Connection: keep-alive\r\n\r\n`, [200], false],
  ['POST of /', post('Content-Length: 0\r\n', ''), [404], false],
  ['page icon', get('/favicon.ico'), [404], false],
  ['file name', get('/index.html'), [404], false],
  ['double slash', get('//'), [404], false],
  // Absolute-form targets name the host themselves, whatever Host says.
  ['absolute-form for another host', get('http://evil.example/'), [404], false],
  ['absolute-form for another port', get('http://localhost:80/'), [404], false],
  ['absolute-form with userinfo before another host', get('http://localhost:8765@evil.example/'), [404], false],
  ['absolute-form without a path', get('http://localhost:8765'), [404], false],
  ['absolute-form for the loopback address', get('http://127.0.0.1:8765/'), [404], false],
  ['absolute-form with the scheme in upper case', get('HTTP://localhost:8765/', 'Host: evil.example\r\n'), [200], false],
  // DNS rebinding: any other name reached the same socket.
  ['rebound name', get('/', 'Host: evil.example:8765\r\n'), [404], false],
  ['Host as the loopback address', get('/', 'Host: 127.0.0.1:8765\r\n'), [404], false],
  ['Host without the port', get('/', 'Host: localhost\r\n'), [404], false],
  ['rebound name ending in localhost', get('/', 'Host: localhost:8765.evil.example\r\n'), [404], false],
  ['Host with a trailing dot', get('/', 'Host: localhost.:8765\r\n'), [404], false],
  ['Host with a trailing dot after the port', get('/', 'Host: localhost:8765.\r\n'), [404], false],
  ['Host in mixed case', get('/', 'Host: Localhost:8765\r\n'), [404], false],
  ['Host with a zero-padded port', get('/', 'Host: localhost:08765\r\n'), [404], false],
  ['Host as IPv6 loopback', get('/', 'Host: [::1]:8765\r\n'), [404], false],
  ['empty Host', get('/', 'Host:\r\n'), [404], false],
  ['Host header name in odd case, value padded', get('/', 'hOST: \t localhost:8765 \t\r\n'), [200], false],
  ['Host with a NUL byte', get('/', `Host: localhost:8765\0\r\n`), [400], true],
  ['duplicate Host, the foreign one first', get('/', `Host: evil.example\r\n${host}`), [400], true],
  ['duplicate Host, both right', get('/', host + host), [400], true],
  ['HTTP/1.1 without Host', 'GET / HTTP/1.1\r\n\r\n', [400], true],
  // Percent-encoding is decoded before the path is compared; the query is not.
  ['encoded slash as the whole target', get('%2F'), [400], true],
  ['encoded slash after a slash', get('/%2F'), [404], false],
  ['encoded dot', get('/%2e'), [404], false],
  ['dot segments', get('/a/..'), [404], false],
  ['encoded question mark', get('/%3F'), [404], false],
  ['encoded NUL', get('/%00'), [404], false],
  ['truncated escape', get('/%2'), [400], true],
  ['bad escape inside the query', get('/?%zz'), [200], false],
  // Line structure.
  ['no request line', 'GARBAGE\r\n\r\n', [400], true],
  ['header line without a colon', get('/', `${host}Bad Header\r\n`), [400], true],
  ['folded line inside another header', get('/', `${host}X-Note: a\r\n b\r\n`), [200], false],
  ['folded line continuing Host', get('/', 'Host: evil.example\r\n localhost:8765\r\n'), [404], false],
  ['folded line before any header', get('/', ` ${host}`), [400], true],
  ['bare LF line ends', 'GET / HTTP/1.1\nHost: localhost:8765\n\n', [505], true],
  ['bare LF ending the headers', `GET / HTTP/1.1\r\n${host}\n`, [400], true],
  ['space before the colon', get('/', 'Host : localhost:8765\r\n'), [400], true],
  ['two spaces in the request line', `GET  / HTTP/1.1\r\n${host}\r\n`, [400], true],
  ['empty lines before the request line', `\r\n\r\n${get('/')}`, [400], true],
  ['method in lower case', `get / HTTP/1.1\r\n${host}\r\n`, [404], false],
  ['many small headers under the size limit',
    get('/', host + Array.from({ length: 20000 }, (_, i) => `X-${i}: a\r\n`).join('')), [200], false],
  ['header field too long for the parser to store', get('/', `${host}X-Long: ${'a'.repeat(1 << 16)}\r\n`), [431], true],
  ['header name too long for the parser to store', get('/', `${host}X${'a'.repeat(1 << 16)}: b\r\n`), [431], true],
  ['request target over the header size limit', get(`/${'a'.repeat(1 << 20)}`), [431], true],
  ['header fields over the size limit', get('/', `${host}X-Big: ${'a'.repeat(1 << 20)}\r\n`), [431], true],
  // Bodies: read as bodies, never as the next request; framing that disagrees
  // must not let a body pass as a request.
  ['request as the body of a POST', post(`Content-Length: ${smuggled.length}\r\n`, smuggled), [404], false],
  ['request as the chunked body of a POST', post('Transfer-Encoding: chunked\r\n', chunk(smuggled)), [404], false],
  ['body too large to drain', post(`Content-Length: ${1 << 30}\r\n`, 'start of a large body'), [404], true],
  ['Content-Length then Transfer-Encoding', post('Content-Length: 5\r\nTransfer-Encoding: chunked\r\n', `0\r\n\r\n${smuggled}`), [400], true],
  ['Transfer-Encoding then Content-Length', post('Transfer-Encoding: chunked\r\nContent-Length: 5\r\n', `0\r\n\r\n${smuggled}`), [400], true],
  ['two different Content-Lengths', post(`Content-Length: 0\r\nContent-Length: ${smuggled.length}\r\n`, smuggled), [400], true],
  ['Content-Length with a sign', post(`Content-Length: +${smuggled.length}\r\n`, smuggled), [400], true],
  ['negative Content-Length', post('Content-Length: -1\r\n', smuggled), [400], true],
  ['Transfer-Encoding other than chunked', post('Transfer-Encoding: gzip\r\n', smuggled), [501], true],
  ['chunked not the last coding', post('Transfer-Encoding: chunked, gzip\r\n', `0\r\n\r\n${smuggled}`), [501], true],
  ['chunked in upper case', post('Transfer-Encoding: CHUNKED\r\n', chunk(smuggled)), [404], false],
  ['chunk size that is no number', post('Transfer-Encoding: chunked\r\n', `zz\r\n${smuggled}\r\n0\r\n\r\n`), [], true],
  ['chunk extension', post('Transfer-Encoding: chunked\r\n', `3;x=y\r\nabc\r\n0\r\n\r\n`), [404], false],
  ['body announced by Expect', post(`Expect: 100-continue\r\nContent-Length: ${smuggled.length}\r\n`, smuggled), [404], false],
  // Pipelining: each request in turn; nothing after a closing reply.
  ['pipelined GET after a 404', get('/missing') + get('/'), [404, 200], false],
  ['pipelined GET after a 404 that closes', get('/missing', `${host}Connection: close\r\n`) + smuggled, [404], true],
  ['pipelined GET after an HTTP/1.0 404', `GET /missing HTTP/1.0\r\n${host}\r\n${smuggled}`, [404], true],
  ['pipelined GET after a 400', get('/%zz') + smuggled, [400], true],
  ['GET as the body of OPTIONS *', `OPTIONS * HTTP/1.1\r\n${host}Content-Length: ${smuggled.length}\r\n\r\n${smuggled}`, [200], true],
  ['GET as the chunked body of OPTIONS *',
    `OPTIONS * HTTP/1.1\r\n${host}Transfer-Encoding: chunked\r\n\r\n${chunk(smuggled)}`, [200], true],
  ['pipelined GET after OPTIONS *', `OPTIONS * HTTP/1.1\r\n${host}\r\n${get('/')}`, [200, 200], false],
  // Other protocols.
  ['HTTP/2 preface with a SETTINGS frame', Buffer.concat([Buffer.from('PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n'),
    Buffer.from([0, 0, 0, 4, 0, 0, 0, 0, 0])]), [505], true],
  ['HTTP/0.9 request', 'GET /\r\n\r\n', [400], true],
  ['HTTP/1.2', `GET / HTTP/1.2\r\n${host}\r\n`, [505], true],
  ['version in lower case', `GET / http/1.1\r\n${host}\r\n`, [505], true],
  ['CONNECT to the launcher', `CONNECT localhost:8765 HTTP/1.1\r\n${host}\r\n`, [400], true],
  ['TLS ClientHello', Buffer.from([0x16, 0x03, 0x01, 0x00, 0x05, 0x01, 0x00, 0x00, 0x01, 0x00]), [400], true],
];
