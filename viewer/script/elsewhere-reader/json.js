/* -- JSON, element by element -- */

// A Timeline file is one large array (or a few) of small elements. A quick scan finds where each
// element ends, following only strings and brackets (or the end is guessed, below); the browser's
// own JSON.parse reads each piece's elements at once; the text between elements (commas,
// brackets, the top level's keys) is checked here, so a damaged or cut file is always found out.
const J_ROOT = 0;            // nothing read yet
const J_KEY_OR_END = 1;      // after the top object's '{'
const J_KEY = 2;             // after a ','
const J_IN_KEY = 3;
const J_COLON = 4;
const J_VALUE = 5;
const J_MEMBER_END = 6;      // after a member's value
const J_DONE = 7;            // after the top value
const J_FIRST = 8;           // after an array's '['
const J_ELEMENT = 9;         // after a ',' in an array
const J_NEXT = 10;           // after an element
const J_IN_VALUE = 11;       // inside an element or a skipped member's value

// The top object's members that hold points, and what each of their elements goes to; those
// named null are known and left alone. A member tells the file's kind: Google's, unless it is
// named in JSON_KINDS. A member whose value is one object goes whole to its own (JSON_OBJECTS).
const JSON_MEMBERS = new Map([
  ['semanticSegments', takeAndroidSegment], ['rawSignals', takeRawSignal], ['userLocationProfile', null],
  ['locations', takeRecord], ['timelineObjects', takeSemanticObject], ['features', takeFeature],
]);
const JSON_KINDS = { features: 'geojson' };
const JSON_OBJECTS = new Map([['userLocationProfile', takeProfile]]);

function jsonState(sink) {
  return {
    kind: 'json', sink, known: '', timed: false, at: 0, expect: J_ROOT, rootArray: false, key: '',
    take: null, inArray: false, depth: 0, inString: false, escaped: false, literal: false,
    held: [], heldLength: 0, heldAt: 0,   // the text of the unfinished element from earlier pieces
    from: -1, to: -1, start: -1,          // in this piece: the batch's start and end, the element's start
    parting: null, guessing: false, misses: 0, ending: false,
  };
}

// Once an array's elements are seen parted by the same text (as "},\n    {"), the end of a piece's
// last whole element is guessed from the last such parting in it, and the browser's parser checks
// the guess: the elements before it parse as an array only if it lies between two elements. A
// wrong guess (the array ends, or the parting stands inside a string) sends the piece to the
// scan, which reads every character.
function feedJson(r, s) {
  if (r.guessing) {
    if (guessBatch(r, s)) {
      r.at += s.length;
      return;
    }
    s = leaveGuessing(r, s);
  }
  const n = s.length;
  r.from = r.start = r.held.length ? 0 : -1;
  r.to = -1;
  let i = 0;
  while (i < n) {
    if (r.expect === J_IN_VALUE) {
      const end = valueEnd(r, s, i);
      if (end < 0) break;
      i = r.to = end;
      if (r.inArray) r.expect = J_NEXT;
      else endBatch(r, s, J_MEMBER_END);
      continue;
    }
    const c = s.charCodeAt(i);
    if (c === 32 || c === 10 || c === 13 || c === 9) {
      i++;
    } else if (r.expect === J_ELEMENT && learnParting(r, s, i, c)) {
      startGuessing(r, s, i);
      return;
    } else {
      i = jsonStep(r, s, i, c);
    }
  }
  holdRest(r, s);
  r.at += n;
}

// The text from an element's last character to the next one's first, when both are objects or
// arrays and this array has not fooled the guess too often.
function learnParting(r, s, i, c) {
  if (r.misses > 2 || r.ending || r.to < 1 || i - r.to > 64 || (c !== 123 && c !== 91)) return false;
  const close = s.charCodeAt(r.to - 1);
  if (close !== 125 && close !== 93) return false;
  r.parting = s.slice(r.to - 1, i + 1);
  return true;
}

// The elements before s[i] are handed on; from s[i], an element's first character, text is held.
function startGuessing(r, s, i) {
  if (r.to >= 0) deliver(r, s.slice(r.from, r.to));
  r.held = [s.slice(i)];
  r.heldLength = s.length - i;
  r.heldAt = r.at + i;
  r.guessing = true;
  r.at += s.length;
}

// Whether the piece was taken: its whole elements handed on and the rest held, or all held while
// no parting has come yet.
function guessBatch(r, s) {
  const cut = s.lastIndexOf(r.parting);
  if (cut < 0) {
    if (r.heldLength + s.length > GUESS_REACH) return false;
    r.held.push(s);
    r.heldLength += s.length;
    return true;
  }
  const text = (r.held.length === 1 ? r.held[0] : r.held.join('')) + s.slice(0, cut + 1);
  let items;
  try {
    items = JSON.parse('[' + text + ']');
  } catch {
    r.misses++;
    return false;
  }
  const take = r.take;
  if (take) for (let k = 0; k < items.length; k++) take(r, items[k]);
  const next = cut + r.parting.length - 1;
  r.held = [s.slice(next)];
  r.heldLength = s.length - next;
  r.heldAt = r.at + next;
  return true;
}

// The held text, which begins with an element, and the piece go to the scan.
function leaveGuessing(r, s) {
  const text = r.held.join('') + s;
  r.at = r.heldAt;
  r.held = [];
  r.heldLength = 0;
  r.guessing = false;
  r.parting = null;
  return text;
}

// One step of the grammar around the elements; returns where the next step starts.
function jsonStep(r, s, i, c) {
  switch (r.expect) {
    case J_ROOT:
      if (c === 123) {
        r.expect = J_KEY_OR_END;
      } else {
        r.sink.kind('google');   // the iPhone's export is the one array; it is known by its segments
        startArray(r, takeIosSegment, true);
      }
      return i + 1;
    case J_KEY_OR_END:
      if (c === 125) {
        r.expect = J_DONE;
        return i + 1;
      }
    // falls through: a key
    case J_KEY:
      if (c !== 34) grammarFault(r, s, i);
      r.key = '';
      r.inString = true;
      r.expect = J_IN_KEY;
      return i + 1;
    case J_IN_KEY: return keyStep(r, s, i);
    case J_COLON:
      if (c !== 58) grammarFault(r, s, i);
      r.expect = J_VALUE;
      return i + 1;
    case J_VALUE: return memberStep(r, s, i, c);
    case J_MEMBER_END:
      if (c === 44) r.expect = J_KEY;
      else if (c === 125) r.expect = J_DONE;
      else grammarFault(r, s, i);
      return i + 1;
    case J_FIRST:
      if (c === 93) {
        endBatch(r, s, r.rootArray ? J_DONE : J_MEMBER_END);
        return i + 1;
      }
    // falls through: the first element
    case J_ELEMENT: return startValue(r, s, i, c);
    case J_NEXT:
      if (c === 44) r.expect = J_ELEMENT;
      else if (c === 93) endBatch(r, s, r.rootArray ? J_DONE : J_MEMBER_END);
      else grammarFault(r, s, i);
      return i + 1;
    default: return grammarFault(r, s, i);
  }
}

function keyStep(r, s, i) {
  const end = stringEnd(r, s, i);
  r.key += s.slice(i, end < 0 ? s.length : end - 1);
  if (r.key.length > MAX_ITEM) throw new Error(ITEM_TOO_LARGE);
  if (end < 0) return s.length;
  try {
    r.key = JSON.parse('"' + r.key + '"');
  } catch {
    jsonFault(r, i);
  }
  r.expect = J_COLON;
  return end;
}

// A member named for points is read element by element; any other value is read whole (an array
// element by element, so no member is held at once) and checked, then let go.
function memberStep(r, s, i, c) {
  const take = JSON_MEMBERS.get(r.key);
  if (take !== undefined) know(r, JSON_KINDS[r.key] ?? 'google');
  if (c === 91) {
    startArray(r, take || null, false);
    return i + 1;
  }
  r.inArray = false;
  r.take = c === 123 ? JSON_OBJECTS.get(r.key) ?? null : null;
  return startValue(r, s, i, c);
}

// The sink hears the kind before the first point of it.
function know(r, kind) {
  if (r.known === kind) return;
  r.known = kind;
  r.sink.kind(kind);
}

function startArray(r, take, root) {
  r.take = take;
  r.misses = 0;
  r.inArray = true;
  r.rootArray = root;
  r.expect = J_FIRST;
}

function startValue(r, s, i, c) {
  if (c === 123 || c === 91) r.depth = 1;
  else if (c === 34) r.inString = true;
  else if (c === 45 || (c >= 48 && c <= 57) || c === 116 || c === 102 || c === 110) r.literal = true;
  else jsonFault(r, i);
  r.start = i;
  if (r.from < 0) {
    r.from = i;
    r.heldAt = r.at + i;
  }
  r.expect = J_IN_VALUE;
  return i + 1;
}

// Where the value being read ends (the index after it), or -1 when it goes on past this piece.
function valueEnd(r, s, i) {
  const n = s.length;
  if (r.literal) {
    while (i < n && isLiteralCode(s.charCodeAt(i))) i++;
    if (i === n) return -1;
    r.literal = false;
    return i;
  }
  let depth = r.depth;
  if (r.inString) {
    i = stringEnd(r, s, i);
    if (i < 0 || depth === 0) return i;
  }
  while (i < n) {
    const c = s.charCodeAt(i++);
    if (c === 34) {
      i = stringEnd(r, s, i);
      if (i < 0) break;
    } else if (c === 123 || c === 91) {
      depth++;
    } else if ((c === 125 || c === 93) && --depth === 0) {
      r.depth = 0;
      return i;
    }
  }
  r.depth = depth;
  return -1;
}

function isLiteralCode(c) {
  return (c >= 48 && c <= 57) || (c >= 97 && c <= 122) || (c >= 65 && c <= 90) || c === 46 || c === 43 || c === 45;
}

// The index after a string's closing quote, from inside the string; -1 when it goes on past this
// piece (r.escaped then says whether the piece ended inside an escape).
function stringEnd(r, s, i) {
  if (r.escaped) {
    r.escaped = false;
    i++;
  }
  const from = i;
  let quote = s.indexOf('"', i);
  while (quote > from && s.charCodeAt(quote - 1) === 92 && (quote - backslashesFrom(s, quote - 1, from)) % 2 === 1) {
    quote = s.indexOf('"', quote + 1);
  }
  if (quote < 0) {
    r.escaped = (s.length - backslashesFrom(s, s.length - 1, from)) % 2 === 1;
    r.inString = true;
    return -1;
  }
  r.inString = false;
  return quote + 1;
}

// The index of the first of the backslashes running back from `last`, but not before `from`.
function backslashesFrom(s, last, from) {
  let k = last;
  while (k >= from && s.charCodeAt(k) === 92) k--;
  return k + 1;
}

// The batch of elements ends at r.to: they are parsed and handed on, and the grammar goes on.
function endBatch(r, s, next) {
  if (r.to >= 0) deliver(r, s.slice(r.from, r.to));
  r.from = r.to = r.start = -1;
  r.expect = next;
}

// At a piece's end: the whole elements in it are handed on, the unfinished one is kept.
function holdRest(r, s) {
  if (r.to >= 0) {
    deliver(r, s.slice(r.from, r.to));
    if (r.expect === J_IN_VALUE) {
      r.held.push(s.slice(r.start));
      r.heldLength = s.length - r.start;
      r.heldAt = r.at + r.start;
    }
  } else if (r.expect === J_IN_VALUE) {
    const rest = r.start > 0 ? s.slice(r.start) : s;
    r.held.push(rest);
    r.heldLength += rest.length;
  }
  if (r.heldLength > MAX_ITEM) throw new Error(ITEM_TOO_LARGE);
}

function deliver(r, text) {
  if (r.held.length) {
    r.held.push(text);
    text = r.held.join('');
    r.held = [];
    r.heldLength = 0;
  }
  let items;
  try {
    items = JSON.parse('[' + text + ']');
  } catch {
    jsonFault(r, faultIn(text) + r.heldAt - r.at);
  }
  const take = r.take;
  if (take) for (let k = 0; k < items.length; k++) take(r, items[k]);
}

// Where in a batch the browser's parser first stumbles: its elements are found again and parsed
// one by one, and the faulty one's longest prefix that is only unfinished is sought (the parser's
// message does not always say where).
function faultIn(text) {
  const probe = jsonState(null);
  probe.from = 0;
  let i = 0;
  while (i < text.length) {
    const c = text.charCodeAt(i);
    if (c === 32 || c === 10 || c === 13 || c === 9 || c === 44) {
      i++;
      continue;
    }
    startValue(probe, text, i, c);
    const found = valueEnd(probe, text, i + 1);
    const end = found < 0 ? text.length : found;
    const element = text.slice(i, end);
    if (!parsesWhole(element)) return i + faultyCharacter(element);
    i = end;
  }
  return text.length;
}

// A prefix that is only unfinished parses, or fails at its very end.
function faultyCharacter(element) {
  let unfinished = 0;
  let wrong = element.length;
  while (wrong - unfinished > 1) {
    const middle = (unfinished + wrong) >> 1;
    const error = parseError(element.slice(0, middle));
    const at = /at position (\d+)/.exec(error);
    if (!error || /end of JSON input/.test(error) || (at && Number(at[1]) >= middle)) unfinished = middle;
    else wrong = middle;
  }
  return wrong - 1;
}

function parsesWhole(text) {
  return parseError(text) === '';
}

function parseError(text) {
  try {
    JSON.parse(text);
    return '';
  } catch (error) {
    return error.message;
  }
}

// A slip in the grammar around the elements may follow from a fault inside an element before
// it (a bracket too many ends an element early): the elements read so far are parsed first.
function grammarFault(r, s, i) {
  if (r.to >= 0) deliver(r, s.slice(r.from, r.to));
  jsonFault(r, i);
}

function jsonFault(r, i) {
  throw new Error('JSON 형식이 올바르지 않습니다. ' + positionText(r.at + i));
}

// What is held when the text ends is scanned, with no more guessing.
function endJson(r) {
  r.ending = true;
  if (r.guessing) feedJson(r, leaveGuessing(r, ''));
  if (r.expect === J_ROOT) throw new Error(UNKNOWN_KIND);
  if (r.expect !== J_DONE) throw new Error(CUT_SHORT);
  if (!r.known) throw new Error(UNKNOWN_KIND);
  if (r.known === 'geojson' && !r.timed) throw new Error(UNTIMED.geojson);
  return r.known;
}
