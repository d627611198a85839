/* -- GPX -- */

// A small streaming XML reader, strict enough to find a damaged or cut file: tags must nest,
// attributes be quoted, references be well formed, and nothing but white space stand outside
// the root. Only a track's points (trk/trkseg/trkpt) with their time are taken; waypoints and
// route points are not a track. Prefixed names are taken by their local part.
const XML_START_TAG = /^<([^\s/>=<"'&!?]+)((?:\s+[^\s/>=<"'&]+\s*=\s*(?:"[^<"]*"|'[^<']*'))*)\s*(\/?)>$/;
const XML_ATTRIBUTE = /([^\s/>=<"'&]+)\s*=\s*(?:"([^<"]*)"|'([^<']*)')/g;
const XML_END_TAG = /^<\/([^\s/>=<"'&!?]+)\s*>$/;
const XML_REFERENCE = /&(?:#\d+|#x[0-9a-fA-F]+|[^\s&;<>#]+);/g;
const XML_ENTITIES = { lt: '<', gt: '>', amp: '&', quot: '"', apos: "'" };

function xmlState(sink) {
  return {
    kind: 'xml', sink, at: 0, rest: '', stack: [], rooted: false, ended: false,
    point: null,   // the track point being read: { depth, lat, lon, time }
    time: null,    // the text of its <time>, while inside it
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
    if (name !== 'gpx') throw new Error(UNKNOWN_KIND);
    r.rooted = true;
  }
  const parent = r.stack.length ? localName(r.stack[r.stack.length - 1]) : '';
  if (name === 'trkpt' && parent === 'trkseg') {
    const attributes = attributesOf(tag[2], where);
    r.point = { depth: r.stack.length, lat: numberOf(attributes.lat), lon: numberOf(attributes.lon), time: null };
  } else if (name === 'time' && r.point && r.point.depth + 1 === r.stack.length) {
    r.time = '';
  }
  r.stack.push(tag[1]);
  if (tag[3]) xmlEndTag(r, '</' + tag[1] + '>', where);
}

function xmlEndTag(r, markup, where) {
  const tag = XML_END_TAG.exec(markup);
  if (!tag || tag[1] !== r.stack[r.stack.length - 1]) xmlFault(where);
  r.stack.pop();
  const point = r.point;
  if (point && r.time !== null && point.depth + 1 === r.stack.length) {
    point.time = instantOf(r.time.trim());
    r.time = null;
  } else if (point && point.depth === r.stack.length) {
    if (point.time === null) r.sink.skip();
    else emitPoint(r, point.lat, point.lon, point.time, null);
    r.point = null;
  }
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
  if (r.time !== null) r.time += unescapeXml(text, where);
  else if (!r.stack.length && /\S/.test(text)) xmlFault(where);
  else if (text.includes('&')) unescapeXml(text, where);
}

function xmlCdata(r, text, where) {
  if (!r.stack.length) xmlFault(where);
  if (r.time !== null) r.time += text;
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

function xmlFault(where) {
  throw new Error('XML 형식이 올바르지 않습니다. ' + positionText(where));
}

// A file cut before its root is known is GPX only if what is left begins the root's tag.
function endXml(r) {
  if (!r.rooted && !/^<(?:[^\s/>:]+:)?gpx(?:[\s/>]|$)/.test(r.rest)) throw new Error(UNKNOWN_KIND);
  if (r.rest.includes('<') || !r.ended) throw new Error(CUT_SHORT);
  if (r.rest.trim()) xmlFault(r.at - r.rest.length);
  return 'gpx';
}
