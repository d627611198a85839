/* -- XML -- */

// A small streaming XML reader, strict enough to find a damaged or cut file: tags must nest,
// attributes be quoted, references be well formed, and nothing but white space stand outside
// the root. The root's name says which format reads the elements (XML_FORMATS): its start(r,
// name, parent, tag, where) hears each start tag before the element is on the stack, its end(r,
// name) each end tag once it is off; an element whose text a format wants is read into r.text
// (start sets it to '', end takes it). Prefixed names are taken by their local part.
const XML_START_TAG = /^<([^\s/>=<"'&!?]+)((?:\s+[^\s/>=<"'&]+\s*=\s*(?:"[^<"]*"|'[^<']*'))*)\s*(\/?)>$/;
const XML_ATTRIBUTE = /([^\s/>=<"'&]+)\s*=\s*(?:"([^<"]*)"|'([^<']*)')/g;
const XML_END_TAG = /^<\/([^\s/>=<"'&!?]+)\s*>$/;
const XML_REFERENCE = /&(?:#\d+|#x[0-9a-fA-F]+|[^\s&;<>#]+);/g;
const XML_ENTITIES = { lt: '<', gt: '>', amp: '&', quot: '"', apos: "'" };
const XML_FORMATS = { gpx: GPX_XML, kml: KML_XML };
const XML_ROOT = new RegExp('^<(?:[^\\s/>:]+:)?(?:' + Object.keys(XML_FORMATS).join('|') + ')(?:[\\s/>]|$)');

function xmlState(sink) {
  return {
    kind: 'xml', sink, at: 0, rest: '', stack: [], rooted: false, ended: false, timed: false,
    format: null,   // the root's format, once its tag is read
    text: null,     // the text of the element a format reads, while inside it
  };
}

function feedXml(r, s) {
  const text = r.rest ? r.rest + s : s;
  const base = r.at - r.rest.length;   // where text starts in the file
  const n = text.length;
  let i = 0;
  while (i < n) {
    const open = text.indexOf('<', i);
    if (open < 0) {
      i = textEnd(r, text, i, base);
      break;
    }
    if (open > i) xmlCharacters(r, text.slice(i, open), base + i);
    const end = markupEnd(text, open);
    if (end < 0) {
      i = open;
      break;
    }
    xmlMarkup(r, text.slice(open, end), base + open);
    i = end;
  }
  r.rest = i < n ? text.slice(i) : '';
  if (r.rest.length > MAX_ITEM) throw new Error(ITEM_TOO_LARGE);
  r.at += s.length;
}

// Text that runs past the piece is taken up to a reference that may go on in the next one.
function textEnd(r, text, i, base) {
  const amp = text.lastIndexOf('&');
  const cut = amp >= i && text.indexOf(';', amp) < 0 ? amp : text.length;
  if (text.length - cut > 64) xmlFault(base + cut);
  if (cut > i) xmlCharacters(r, text.slice(i, cut), base + i);
  return cut;
}

// The index after the markup that starts at text[open], or -1 when it goes on past this piece.
function markupEnd(text, open) {
  if (text.startsWith('<!--', open)) return endAfter(text, '-->', open + 4);
  if (text.startsWith('<![CDATA[', open)) return endAfter(text, ']]>', open + 9);
  if (text.startsWith('<?', open)) return endAfter(text, '?>', open + 2);
  let quote = 0;
  let bracket = 0;   // a DOCTYPE's internal subset
  for (let i = open + 1; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (quote) {
      if (c === quote) quote = 0;
    } else if (c === 34 || c === 39) {
      quote = c;
    } else if (c === 91 && text.charCodeAt(open + 1) === 33) {
      bracket++;
    } else if (c === 93 && bracket) {
      bracket--;
    } else if (c === 62 && !bracket) {
      return i + 1;
    }
  }
  return -1;
}

function endAfter(text, close, from) {
  const at = text.indexOf(close, from);
  return at < 0 ? -1 : at + close.length;
}

function xmlMarkup(r, markup, where) {
  const c = markup.charCodeAt(1);
  if (c === 33) {
    if (markup.startsWith('<![CDATA[')) return xmlCdata(r, markup.slice(9, -3), where);
    if (markup.startsWith('<!--') || (markup.startsWith('<!DOCTYPE') && !r.rooted)) return;
    xmlFault(where);
  }
  if (c === 63) return;
  if (c === 47) return xmlEndTag(r, markup, where);
  xmlStartTag(r, markup, where);
}

function xmlStartTag(r, markup, where) {
  const tag = XML_START_TAG.exec(markup);
  if (!tag || r.ended) xmlFault(where);
  const name = localName(tag[1]);
  if (!r.rooted) {
    r.format = XML_FORMATS[name] ?? fail(UNKNOWN_KIND);
    r.rooted = true;
    r.sink.kind(r.format.kind);
  }
  r.format.start(r, name, r.stack.length ? localName(r.stack[r.stack.length - 1]) : '', tag, where);
  r.stack.push(tag[1]);
  if (tag[3]) xmlEndTag(r, '</' + tag[1] + '>', where);
}

function xmlEndTag(r, markup, where) {
  const tag = XML_END_TAG.exec(markup);
  if (!tag || tag[1] !== r.stack[r.stack.length - 1]) xmlFault(where);
  r.stack.pop();
  r.format.end(r, localName(tag[1]));
  if (!r.stack.length) r.ended = true;
}

function attributesOf(text, where) {
  const attributes = {};
  for (const [, name, double, single] of text.matchAll(XML_ATTRIBUTE)) {
    attributes[localName(name)] = unescapeXml(double ?? single, where).trim();
  }
  return attributes;
}

function xmlCharacters(r, text, where) {
  if (r.text !== null) {
    r.text += unescapeXml(text, where);
    if (r.text.length > MAX_ITEM) throw new Error(ITEM_TOO_LARGE);
  } else if (!r.stack.length && /\S/.test(text)) {
    xmlFault(where);
  } else if (text.includes('&')) {
    unescapeXml(text, where);
  }
}

function xmlCdata(r, text, where) {
  if (!r.stack.length) xmlFault(where);
  if (r.text !== null) r.text += text;
}

// Text with its references replaced; a bare '&' or an unfinished reference is a fault.
function unescapeXml(text, where) {
  if (!text.includes('&')) return text;
  const out = text.replace(XML_REFERENCE, (reference) => {
    const body = reference.slice(1, -1);
    if (body[0] !== '#') return XML_ENTITIES[body] ?? reference;
    const code = body[1] === 'x' ? parseInt(body.slice(2), 16) : Number(body.slice(1));
    return code > 0 && code <= 0x10ffff ? String.fromCodePoint(code) : reference;
  });
  if (text.replace(XML_REFERENCE, '').includes('&')) xmlFault(where);
  return out;
}

function localName(name) {
  return name.slice(name.indexOf(':') + 1);
}

// The text a format read, let go of.
function takeText(r) {
  const text = r.text;
  r.text = null;
  return text;
}

function xmlFault(where) {
  throw new Error('XML 형식이 올바르지 않습니다. ' + positionText(where));
}

// A file cut before its root is known is of a format only if what is left begins that root's
// tag. A file of a format with no timed point at all is no record of moves.
function endXml(r) {
  if (!r.rooted && !XML_ROOT.test(r.rest)) throw new Error(UNKNOWN_KIND);
  if (r.rest.includes('<') || !r.ended) throw new Error(CUT_SHORT);
  if (r.rest.trim()) xmlFault(r.at - r.rest.length);
  if (!r.timed) throw new Error(UNTIMED[r.format.kind]);
  return r.format.kind;
}
