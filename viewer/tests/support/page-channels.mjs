// The channels between the page's parts, read from its syntax: the news they announce and hear
// (announce(NAME, …), listen(NAME, …)), and what goes through the document: the listeners they
// add to its elements (el('id').addEventListener(type, …)), the events their code makes elements
// fire (dispatchEvent, click(), focus() and their kin) and the controls whose value they set.
// An element is known by the id given to el('…') and followed where the code goes from there
// (querySelector, children, closest, an event's target in a listener, a function that answers an
// element, a constant that holds one); where the syntax loses it, it may be any element at all,
// so that a channel is never missed, only at worst suspected where there is none.
import { children, bindings, varNames } from './page-source.mjs';

// An abstract value is a set of tokens: 's:text' a string; 'at:id' the element of that id;
// 'in:id' an element inside it; 'doc' the document (or the window); 'made:n' an element the
// code made at n and never let out of the one constant that holds it; 'event|token' an event
// heard on the element of that token; 'any' what may be any element at all.
const ANY = 'any';
const DOC = 'doc';

// What a method fires: [type, bubbles, where] with where the element called (by default),
// anywhere (ANY: the element that loses the focus) or inside it (a dialog's first control).
// close() and abort() are methods of many objects besides elements: they count on known
// elements alone.
const FIRES = {
  click: [['click', true], ['input', true], ['change', true], ['submit', true]],
  focus: [['focus', false], ['focusin', true], ['blur', false, ANY], ['focusout', true, ANY]],
  blur: [['blur', false], ['focusout', true], ['focus', false, ANY], ['focusin', true, ANY]],
  showModal: [['focus', false, 'inside'], ['focusin', true, 'inside'], ['blur', false, ANY], ['focusout', true, ANY],
    ['toggle', false]],
  show: [['toggle', false]],
  requestSubmit: [['submit', true]],
  reset: [['reset', true]],
  select: [['select', true]],
  scrollIntoView: [['scroll', true]],
  scrollTo: [['scroll', false]],
  scrollBy: [['scroll', false]],
  close: [['close', false], ['toggle', false]],
};
const ELEMENTS_ONLY = new Set(['close']);
const FIRING_PROPERTIES = { scrollTop: 'scroll', scrollLeft: 'scroll' };
// What a control holds: setting it fires nothing, so a part that hears the control change (CHANGES)
// is not told.
const CHANGES = ['input', 'change'];
const VALUES = new Set(['value', 'checked', 'valueAsDate', 'valueAsNumber', 'selectedIndex', 'files']);
// Ways from an element to others: down (what they give lies inside it), sideways, up.
const DOWN = new Set(['querySelector', 'querySelectorAll', 'getElementsByTagName', 'getElementsByClassName', 'children',
  'childNodes', 'firstChild', 'firstElementChild', 'lastChild', 'lastElementChild', 'cells', 'rows', 'tBodies', 'tHead',
  'tFoot', 'options', 'elements']);
const SIDEWAYS = new Set(['nextElementSibling', 'previousElementSibling', 'nextSibling', 'previousSibling']);
const UP = new Set(['parentNode', 'parentElement']);

const union = (...sets) => new Set(sets.flatMap((set) => [...set]));

// For every identifier of the script, the declaration that binds it (a top-level name, a
// parameter, a local, a loop's variable): { kind, node, fn, index }, none for the browser's
// globals; and for every binding, the values assigned to it after its declaration.
function bindScopes(tree) {
  const bound = new Map();
  const assigned = new Map();
  const visit = (node, scopes) => {
    if (node.type === 'Identifier') {
      const scope = scopes.findLast((s) => s.has(node.name));
      if (scope) bound.set(node, scope.get(node.name));
      return;
    }
    const own = scopeOf(node);
    const inner = own ? [...scopes, own] : scopes;
    for (const child of children(node)) visit(child, inner);
    if (node.type === 'AssignmentExpression' && node.left.type === 'Identifier' && bound.has(node.left)) {
      const binding = bound.get(node.left);
      assigned.set(binding, [...(assigned.get(binding) ?? []), node.right]);
    }
  };
  visit(tree, []);
  return { bound, assigned };
}

// The bindings a node declares in the scope it opens, or null when it opens none.
function scopeOf(node) {
  const scope = new Map();
  const declare = (statements) => {
    for (const statement of statements) {
      if (statement.type === 'VariableDeclaration' && statement.kind !== 'var') {
        for (const d of statement.declarations) for (const name of bindings(d.id)) scope.set(name, { kind: statement.kind, node: d });
      } else if (statement.type === 'FunctionDeclaration') {
        scope.set(statement.id.name, { kind: 'function', node: statement });
      }
    }
  };
  switch (node.type) {
    case 'FunctionDeclaration':
    case 'FunctionExpression':
    case 'ArrowFunctionExpression':
      node.params.forEach((param, index) => bindings(param).forEach((name) => scope.set(name, { kind: 'param', fn: node, index })));
      for (const name of varNames(node.body)) scope.set(name, { kind: 'var' });
      return scope;
    case 'Program':
      for (const name of varNames(node)) scope.set(name, { kind: 'var' });
      declare(node.body);
      return scope;
    case 'BlockStatement':
      declare(node.body);
      return scope;
    case 'SwitchStatement':
      declare(node.cases.flatMap((c) => c.consequent));
      return scope;
    case 'ForStatement':
      if (node.init?.type === 'VariableDeclaration') declare([node.init]);
      return scope;
    case 'ForInStatement':
    case 'ForOfStatement':
      if (node.left.type === 'VariableDeclaration') {
        for (const name of bindings(node.left.declarations[0].id)) scope.set(name, { kind: node.type === 'ForOfStatement' ? 'each' : 'key', node });
      }
      return scope;
    case 'CatchClause':
      for (const name of node.param ? bindings(node.param) : []) scope.set(name, { kind: 'caught' });
      return scope;
    default:
      return null;
  }
}

// Every node of a tree with its parent, in source order.
function* nodesOf(node, parent = null) {
  yield [node, parent];
  for (const child of children(node)) yield* nodesOf(child, node);
}

// The channels of the page's script ({ tree } of pageScript, its parts of pageParts): what each
// part announces and hears, the listeners its code adds, the events it fires and the controls it
// sets, each with the part it stands in and the abstract element it is about.
export function pageChannels(script, parts) {
  const { tree } = script;
  const { bound, assigned } = bindScopes(tree);
  const bindingOf = (identifier) => bound.get(identifier) ?? null;
  // Whether a call calls the page's own top-level function of that name (el, announce, listen).
  const callsPage = (call, names) => call.callee.type === 'Identifier' && names.includes(call.callee.name)
    && tree.body.includes(bindingOf(call.callee)?.node);
  const spans = parts.flatMap((part, index) => part.body.map((node) => [node.start, node.end, index]));
  const partAt = (node) => spans.find(([start, end]) => node.start >= start && node.end <= end)[2];
  const all = [...nodesOf(tree)];

  // Whether a binding's value can only be reached through it, as the object of its properties:
  // then an element made into it stays one of its own.
  const heldAlone = (declarator) => {
    const name = declarator.id.name;
    return all.every(([node, parent]) => node.type !== 'Identifier' || node.name !== name || node === declarator.id
      || bindingOf(node)?.node !== declarator
      || (parent.type === 'MemberExpression' && parent.object === node && !parent.computed));
  };

  // A function's listeners are found once the values are; a handler's event is what they hear.
  const heardBy = new Map();
  const memo = new Map();
  const value = (node) => {
    if (memo.has(node)) return memo.get(node);
    memo.set(node, new Set([ANY]));  // a value that depends on itself may be anything
    const found = valueOf(node);
    memo.set(node, found);
    return found;
  };
  const stringsOf = (node) => {
    const found = value(node);
    return [...found].every((token) => token.startsWith('s:')) && found.size ? [...found].map((token) => token.slice(2)) : null;
  };

  // What a variable may hold.
  const bindingValue = (binding) => {
    switch (binding?.kind) {
      case 'const':
      case 'let': {
        const { node } = binding;
        const made = node.init && (isMaking(node.init)) && node.id.type === 'Identifier' && heldAlone(node);
        const initial = made ? new Set(['made:' + node.start]) : node.init ? value(node.init) : new Set();
        return union(initial, ...(assigned.get(binding) ?? []).map(value), node.id.type === 'Identifier' ? [] : [ANY]);
      }
      case 'each': return value(binding.node.right);
      case 'param': return eventOf(binding.fn, binding.index);
      case 'function': return new Set();
      default: return new Set([ANY]);
    }
  };

  // A handler's first parameter is the event it hears, when the function is used as a
  // listener and nowhere else but in calls without arguments.
  const eventOf = (fn, index) => {
    if (index !== 0) return new Set([ANY]);
    const uses = handlerUses(fn);
    if (!uses) return new Set([ANY]);
    return new Set(uses.flatMap((listener) => [...listener.on].map((token) => 'event|' + token)));
  };
  const handlerUses = (fn) => {
    if (heardBy.has(fn)) return heardBy.get(fn);
    heardBy.set(fn, null);
    const registered = registrations().filter(({ handler }) => handler === fn);
    let uses = registered.length ? registered : null;
    if (uses && fn.type === 'FunctionDeclaration') {
      const elsewhere = all.some(([node, parent]) => node.type === 'Identifier' && node.name === fn.id.name && node !== fn.id
        && bindingOf(node)?.node === fn && !registered.some(({ arg }) => arg === node)
        && !(parent.type === 'CallExpression' && parent.callee === node && !parent.arguments.length));
      if (elsewhere) uses = null;
    }
    const answer = uses && uses.map(({ target }) => ({ on: value(target) }));
    heardBy.set(fn, answer);
    return answer;
  };
  const handlerNode = (handler) => {
    if (handler.type === 'Identifier') return bindingOf(handler)?.node ?? handler;
    return handler;
  };

  const isMaking = (node) => node.type === 'NewExpression' || (node.type === 'CallExpression'
    && node.callee.type === 'MemberExpression' && node.callee.property.name === 'createElement');

  const valueOf = (node) => {
    switch (node.type) {
      case 'Literal': return new Set(typeof node.value === 'string' ? ['s:' + node.value] : []);
      case 'Identifier': {
        const binding = bindingOf(node);
        if (binding) return bindingValue(binding);
        return new Set([node.name === 'document' || node.name === 'window' ? DOC : ANY]);
      }
      case 'ArrayExpression': return union(...node.elements.filter(Boolean).map((e) => value(e.type === 'SpreadElement' ? e.argument : e)));
      case 'ConditionalExpression': return union(value(node.consequent), value(node.alternate));
      // An element is never falsy: `a && b` is an element only as b.
      case 'LogicalExpression': return node.operator === '&&' ? value(node.right) : union(value(node.left), value(node.right));
      case 'ChainExpression': return value(node.expression);
      case 'AwaitExpression': return value(node.argument);
      case 'AssignmentExpression': return value(node.right);
      case 'SequenceExpression': return value(node.expressions.at(-1));
      case 'MemberExpression': return memberValue(node);
      case 'CallExpression': return callValue(node);
      case 'FunctionExpression':
      case 'ArrowFunctionExpression':
      case 'ObjectExpression':
      case 'UnaryExpression':
      case 'UpdateExpression':
        return new Set();
      default: return new Set([ANY]);
    }
  };

  const memberValue = (node) => {
    const name = node.computed ? null : node.property.name;
    if (node.computed) return value(node.object);  // an element of a list: what the list holds
    return step(value(node.object), name);
  };

  // Where a property or method of these elements leads (of something else, anywhere).
  const step = (from, name) => {
    const out = new Set(from.size ? [] : [ANY]);
    for (const token of from) {
      if (token.startsWith('event|')) {
        const on = token.slice(6);
        if (name === 'currentTarget') out.add(on);
        else if (name === 'target') for (const t of on.startsWith('at:') ? [on, 'in:' + on.slice(3)] : [on === DOC ? ANY : on]) out.add(t);
        else out.add(ANY);
      } else if (DOWN.has(name)) {
        out.add(/^(at|in):/.test(token) ? 'in:' + token.slice(3) : ANY);
      } else if (SIDEWAYS.has(name)) {
        out.add(token.startsWith('in:') ? token : ANY);
      } else if (UP.has(name)) {
        if (token.startsWith('in:')) out.add(token).add('at:' + token.slice(3));
        else out.add(ANY);
      } else {
        out.add(ANY);
      }
    }
    return out;
  };

  const callValue = (node) => {
    const { callee } = node;
    if (callsPage(node, ['el'])) return elementsOf(node.arguments[0]);
    if (callee.type === 'MemberExpression' && !callee.computed) {
      const method = callee.property.name;
      const object = value(callee.object);
      if (method === 'getElementById' && object.has(DOC)) return elementsOf(node.arguments[0]);
      if (method === 'closest') return closestOf(object, node.arguments[0]);
      if (DOWN.has(method)) return step(object, method);
      return new Set([ANY]);
    }
    if (callee.type === 'Identifier') {
      const binding = bindingOf(callee);
      const fn = binding?.node;
      if (fn && /Function/.test(fn.type)) return returnsOf(fn);
      if (fn?.init && /Function/.test(fn.init.type)) return returnsOf(fn.init);
    }
    return new Set([ANY]);
  };

  const elementsOf = (arg) => {
    const ids = arg && stringsOf(arg);
    return new Set(ids ? ids.map((id) => 'at:' + id) : [ANY]);
  };

  // What a function answers: its returns' values (the function's own, not those of functions in it).
  const returnsOf = (fn) => {
    if (fn.body.type !== 'BlockStatement') return value(fn.body);
    const found = [];
    const look = (node) => {
      if (node !== fn && /Function/.test(node.type)) return;
      if (node.type === 'ReturnStatement') found.push(node.argument ? value(node.argument) : new Set());
      children(node).forEach(look);
    };
    look(fn);
    return union(...found);
  };

  const closest = [];  // the selectors asked: their answers come from the document (closestFacts)
  let facts = null;
  const closestOf = (from, selector) => {
    const [sel] = selector?.type === 'Literal' ? [selector.value] : [null];
    const out = new Set();
    for (const token of from) {
      const match = /^(at|in):(.*)$/.exec(token);
      if (!match || sel === null) {
        out.add(ANY);
        continue;
      }
      const [, where, id] = match;
      const fact = facts.closest(id, sel);
      // Nothing above the element matches: the answer lies within it (or is the element itself).
      if (fact.above) out.add(ANY);
      else {
        if (fact.self) out.add('at:' + id);
        if (where === 'in') out.add(token);
      }
    }
    return out;
  };

  let listed = null;
  const registrations = () => {
    if (listed) return listed;
    listed = [];
    for (const [node] of all) {
      if (node.type === 'CallExpression' && node.callee.type === 'MemberExpression' && node.callee.property.name === 'addEventListener') {
        listed.push({ node, target: node.callee.object, type: node.arguments[0], arg: node.arguments[1], handler: handlerNode(node.arguments[1]) });
      }
      if (node.type === 'AssignmentExpression' && node.left.type === 'MemberExpression' && !node.left.computed
        && /^on[a-z]+$/.test(node.left.property.name)) {
        listed.push({ node, target: node.left.object, type: { type: 'Literal', value: node.left.property.name.slice(2) }, arg: node.right,
          handler: handlerNode(node.right) });
      }
    }
    return listed;
  };

  return {
    // The selectors given to closest(), which the document must answer before anything is read.
    selectors() {
      return [...new Set(all.flatMap(([node]) => (node.type === 'CallExpression' && node.callee.type === 'MemberExpression'
        && node.callee.property.name === 'closest' && node.arguments[0]?.type === 'Literal' ? [node.arguments[0].value] : [])))];
    },
    // The channels, with the document's answers: { contains(outer, inner), closest(id, selector) }.
    read(documentFacts) {
      facts = documentFacts;
      const news = { announced: [], heard: [] };
      const heard = [];
      const fired = [];
      const set = [];
      for (const [node, parent] of all) {
        if (node.type === 'CallExpression' && callsPage(node, ['announce', 'listen'])) {
          const list = node.callee.name === 'announce' ? news.announced : news.heard;
          list.push({ part: partAt(node), names: stringsOf(node.arguments[0]) ?? [ANY] });
        }
        if (node.type === 'CallExpression' && node.callee.type === 'MemberExpression' && !node.callee.computed) {
          const method = node.callee.property.name;
          const on = value(node.callee.object);
          if (method === 'dispatchEvent') {
            const event = node.arguments[0];
            const literal = event?.type === 'NewExpression' && event.arguments[0]?.type === 'Literal';
            const bubbles = !literal || (event.arguments[1]?.properties ?? []).some((p) => p.key?.name === 'bubbles' && p.value.value !== false);
            fired.push({ part: partAt(node), on, type: literal ? event.arguments[0].value : ANY, bubbles, node });
          }
          if (Object.hasOwn(FIRES, method) && !(ELEMENTS_ONLY.has(method) && on.has(ANY))) {
            for (const [type, bubbles, where] of FIRES[method]) {
              const at = where === ANY ? new Set([ANY]) : where === 'inside' ? step(on, 'children') : on;
              fired.push({ part: partAt(node), on: at, type, bubbles, node });
            }
          }
        }
        if (node.type === 'AssignmentExpression' && node.left.type === 'MemberExpression' && !node.left.computed) {
          const property = node.left.property.name;
          if (Object.hasOwn(FIRING_PROPERTIES, property)) {
            fired.push({ part: partAt(node), on: value(node.left.object), type: FIRING_PROPERTIES[property], bubbles: false, node });
          }
          if (VALUES.has(property)) set.push({ part: partAt(node), on: value(node.left.object), property, node });
        }
      }
      for (const { node, target, type } of registrations()) {
        heard.push({ part: partAt(node), on: value(target), types: stringsOf(type) ?? [ANY], node });
      }
      return { news, heard, fired, set };
    },
  };
}

// Whether an event fired at an element of `from` can reach a listener on an element of `to`:
// on the same element, or (when it bubbles) on one around it.
export { CHANGES };

export function reaches(from, to, bubbles, contains) {
  for (const a of from) {
    for (const b of to) if (reachesOne(a, b, bubbles, contains)) return true;
  }
  return false;
}

function reachesOne(a, b, bubbles, contains) {
  if (a.startsWith('made:') || b.startsWith('made:')) return a === b;
  if (a === ANY || b === ANY) return true;
  if (b === DOC) return a === DOC || bubbles;
  if (a === DOC) return false;
  const [whereA, idA] = [a.slice(0, 2), a.slice(3)];
  const [whereB, idB] = [b.slice(0, 2), b.slice(3)];
  if (whereB === 'at') {
    if (whereA === 'at') return idA === idB || (bubbles && contains(idB, idA));
    return bubbles && (idA === idB || contains(idB, idA));
  }
  if (whereA === 'at') return contains(idB, idA);
  return idA === idB || contains(idA, idB) || contains(idB, idA);
}
