// The page's script and the tests' sources read as syntax trees (acorn): the parts of the
// script and what each declares, and the page's own names that code run inside the page (the
// functions handed to page.evaluate and its kin) reaches.
import { readFileSync, readdirSync, statSync } from 'node:fs';
import path from 'node:path';
import * as acorn from 'acorn';
import * as walk from 'acorn-walk';
import { PAGE_FILE } from '../../../toolkit/built.mjs';

export const ROOT = path.resolve(import.meta.dirname, '../../..');
const PAGE = PAGE_FILE;

// The page's script, its syntax tree and its comments.
export function pageScript() {
  const html = readFileSync(PAGE, 'utf8');
  const text = html.slice(html.indexOf('<script>') + '<script>'.length, html.lastIndexOf('</script>'));
  const comments = [];
  const tree = acorn.parse(text, { ecmaVersion: 'latest', onComment: comments });
  return { text, tree, comments };
}

function declaredBy(node) {
  if (node.type === 'FunctionDeclaration' || node.type === 'ClassDeclaration') return [node.id.name];
  if (node.type === 'VariableDeclaration') return node.declarations.flatMap((d) => bindings(d.id));
  return [];
}

// The script's source files, in order, each between the markers the assembly puts around it
// ("Begin file script/store/shape.js"), with the top-level statements that fall in each and what
// they declare. A file directly in script/ is a part; a folder of files is one part.
export function pageFiles({ tree, comments }) {
  const files = comments.map((c) => /^\*+ Begin file (script\/\S+) \*+$/.exec(c.value))
    .map((found, k) => found && { file: found[1], at: comments[k].start, body: [] }).filter(Boolean);
  for (const node of tree.body) files.findLast((file) => file.at <= node.start)?.body.push(node);
  return files.map(({ file, body }) => ({
    file, part: file.split('/').slice(0, 2).join('/').replace(/\.js$/, ''), body, names: body.flatMap(declaredBy),
  }));
}

// The script's parts in order, each with the statements of its files and what they declare.
export function pageParts(script) {
  const parts = [];
  for (const file of pageFiles(script)) {
    if (parts.at(-1)?.name !== file.part) parts.push({ name: file.part, body: [], names: [] });
    parts.at(-1).body.push(...file.body);
    parts.at(-1).names.push(...file.names);
  }
  return parts;
}

// The names a list of statements declares for its block: let, const, classes and (the page and
// the tests being strict code) functions.
function lexicalNames(statements) {
  return statements.flatMap((node) => {
    if (node.type === 'VariableDeclaration' && node.kind !== 'var') return node.declarations.flatMap((d) => bindings(d.id));
    if (node.type === 'FunctionDeclaration' || node.type === 'ClassDeclaration') return [node.id.name];
    return [];
  });
}

// The identifiers a pattern binds: `a`, `{ a, b: [c] }`, `...rest`, `d = 1`.
export function bindings(pattern) {
  switch (pattern.type) {
    case 'Identifier': return [pattern.name];
    case 'ObjectPattern': return pattern.properties.flatMap((p) => bindings(p.type === 'RestElement' ? p : p.value));
    case 'ArrayPattern': return pattern.elements.filter(Boolean).flatMap(bindings);
    case 'RestElement': return bindings(pattern.argument);
    case 'AssignmentPattern': return bindings(pattern.left);
    default: return [];
  }
}

// The var declarations of a function's body, wherever they stand in it but inside inner functions.
export function varNames(node) {
  if (!node || typeof node.type !== 'string' || /Function/.test(node.type)) return [];
  const own = node.type === 'VariableDeclaration' && node.kind === 'var' ? node.declarations.flatMap((d) => bindings(d.id)) : [];
  return [...own, ...children(node).flatMap(varNames)];
}

export function children(node) {
  return Object.values(node).flatMap((value) => (Array.isArray(value) ? value : [value]))
    .filter((value) => value && typeof value.type === 'string');
}

// The names a node opens a scope for, or null when it opens none.
function scopeOf(node) {
  switch (node.type) {
    case 'FunctionDeclaration':
    case 'FunctionExpression':
    case 'ArrowFunctionExpression': {
      const names = [...node.params.flatMap(bindings), ...varNames(node.body)];
      if (node.type !== 'ArrowFunctionExpression') names.push('arguments');
      if (node.type === 'FunctionExpression' && node.id) names.push(node.id.name);
      return names;
    }
    case 'ClassExpression': return node.id ? [node.id.name] : [];
    case 'BlockStatement':
    case 'StaticBlock':
    case 'Program': return lexicalNames(node.body);
    case 'SwitchStatement': return lexicalNames(node.cases.flatMap((c) => c.consequent));
    case 'ForStatement': return node.init?.type === 'VariableDeclaration' ? lexicalNames([node.init]) : [];
    case 'ForInStatement':
    case 'ForOfStatement': return node.left.type === 'VariableDeclaration' ? lexicalNames([node.left]) : [];
    case 'CatchClause': return node.param ? bindings(node.param) : [];
    default: return null;
  }
}

// Whether an identifier under this parent names a variable (rather than a property, a key or a label).
function isVariable(child, parent) {
  switch (parent?.type) {
    case 'MemberExpression': return parent.object === child || parent.computed;
    case 'Property':
    case 'MethodDefinition':
    case 'PropertyDefinition': return parent.key !== child || parent.computed;
    case 'LabeledStatement':
    case 'BreakStatement':
    case 'ContinueStatement': return false;
    case 'MetaProperty': return false;
    default: return true;
  }
}

// Every identifier a node reads or writes that no scope within it declares, scope by scope as
// JavaScript resolves names: a local of one function hides nothing in another. What the node
// itself declares (a function's own name, a constant) counts as its own.
export function freeNames(node) {
  const free = new Set();
  const visit = (n, parent, scopes) => {
    if (n.type === 'Identifier') {
      if (isVariable(n, parent) && !scopes.some((names) => names.has(n.name))) free.add(n.name);
      return;
    }
    const names = scopeOf(n);
    const inner = names ? [...scopes, new Set(names)] : scopes;
    for (const child of children(n)) {
      // A declared function's or class's own name binds in the scope around it.
      if ((n.type === 'FunctionDeclaration' || n.type === 'ClassDeclaration') && child === n.id) continue;
      visit(child, n, inner);
    }
  };
  visit(node, null, [new Set(declaredBy(node))]);
  return free;
}

// Calls whose function argument runs inside the page: methods of a page, a locator or a handle,
// and the toolkit's look into the page's store (toolkit/day-store.mjs).
const IN_PAGE = new Set(['evaluate', 'evaluateAll', 'evaluateHandle', 'waitForFunction', 'addInitScript', '$eval', '$$eval']);
const IN_PAGE_HELPERS = new Set(['lookInStore']);

function sourceFiles(dir) {
  return readdirSync(dir).flatMap((name) => {
    const full = path.join(dir, name);
    if (name === 'node_modules' || name === 'out') return [];
    return statSync(full).isDirectory() ? sourceFiles(full) : name.endsWith('.mjs') ? [full] : [];
  });
}

function parseFile(file) {
  return acorn.parse(readFileSync(file, 'utf8'), { ecmaVersion: 'latest', sourceType: 'module' });
}

// The function an argument stands for: written in place, declared in the module or imported
// from a file of ours, by name or as a member of a module imported whole.
function functionOf(file, tree, arg) {
  if (/Function/.test(arg.type)) return arg;
  if (arg.type === 'Identifier') return functionNamed(file, tree, arg.name);
  if (arg.type !== 'MemberExpression' || arg.object.type !== 'Identifier' || arg.computed) return null;
  for (const node of tree.body) {
    if (node.type !== 'ImportDeclaration' || !node.source.value.startsWith('.')) continue;
    if (!node.specifiers.some((s) => s.type === 'ImportNamespaceSpecifier' && s.local.name === arg.object.name)) continue;
    const from = path.resolve(path.dirname(file), node.source.value);
    return functionNamed(from, parseFile(from), arg.property.name);
  }
  return null;
}

function functionNamed(file, tree, name, seen = new Set()) {
  for (const node of tree.body) {
    const declared = node.type === 'ExportNamedDeclaration' ? node.declaration : node;
    if (declared?.type === 'FunctionDeclaration' && declared.id.name === name) return declared;
    if (node.type === 'ImportDeclaration' && node.source.value.startsWith('.')
      && node.specifiers.some((s) => s.local.name === name && s.imported)) {
      const from = path.resolve(path.dirname(file), node.source.value);
      const original = node.specifiers.find((s) => s.local.name === name).imported.name;
      if (seen.has(from + original)) return null;
      seen.add(from + original);
      return functionNamed(from, parseFile(from), original, seen);
    }
  }
  return null;
}

// Every name that code handed to the page reads from outside itself (the page's names, the
// browser's), with the files it is read from, across the tests, the benchmarks, the toolkit and
// the scripts.
export function namesReached() {
  const reached = new Map();
  for (const dir of ['viewer/tests', 'bench', 'toolkit', 'scripts']) {
    for (const file of sourceFiles(path.join(ROOT, dir))) {
      const tree = parseFile(file);
      walk.simple(tree, {
        CallExpression(call) {
          const { callee } = call;
          const inPage = callee.type === 'MemberExpression' ? IN_PAGE.has(callee.property.name) : IN_PAGE_HELPERS.has(callee.name);
          if (!inPage) return;
          for (const arg of call.arguments) {
            const fn = functionOf(file, tree, arg);
            if (!fn) continue;
            const where = path.relative(ROOT, file);
            for (const name of freeNames(fn)) reached.set(name, new Set([...(reached.get(name) ?? []), where]));
          }
        },
      });
    }
  }
  return reached;
}
