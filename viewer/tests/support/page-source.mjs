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
  if (node.type === 'FunctionDeclaration') return [node.id.name];
  if (node.type === 'VariableDeclaration') return node.declarations.map((d) => d.id.name);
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

// Identifiers a function (or any node) reads from outside itself: every name it uses, less
// the names it declares (parameters, variables, inner functions, caught errors) and property keys.
export function freeNames(node) {
  const local = new Set();
  const bind = (pattern) => walk.full(pattern, (n) => n.type === 'Identifier' && local.add(n.name));
  walk.full(node, (n) => {
    if (n.type === 'VariableDeclarator') bind(n.id);
    if (n.type === 'CatchClause' && n.param) bind(n.param);
    if (/Function/.test(n.type)) {
      n.params.forEach(bind);
      if (n.id && n !== node) local.add(n.id.name);
    }
  });
  const used = new Set();
  walk.ancestor(node, {
    Identifier(n, ancestors) {
      const parent = ancestors.at(-2);
      if (parent?.type === 'MemberExpression' && parent.property === n && !parent.computed) return;
      if (parent?.type === 'Property' && parent.key === n && !parent.computed && !parent.shorthand) return;
      if (!local.has(n.name)) used.add(n.name);
    },
  });
  return used;
}

// Calls whose function argument runs inside the page.
const IN_PAGE = new Set(['evaluate', 'evaluateAll', 'evaluateHandle', 'waitForFunction', 'addInitScript', '$eval', '$$eval']);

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
          if (call.callee.type !== 'MemberExpression' || !IN_PAGE.has(call.callee.property.name)) return;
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
