import { readFileSync } from 'node:fs';
import * as acorn from 'acorn';
import { freeNames } from './viewer/tests/support/page-source.mjs';
const html = readFileSync('build/viewer/index.html','utf8');
const text = html.slice(html.indexOf('<script>') + 8, html.lastIndexOf('</script>'));
const comments=[]; const tree = acorn.parse(text,{ecmaVersion:'latest',onComment:comments});
const files = comments.filter(c=>/^\*+ Begin file (.+) \*+$/.test(c.value)).map(c=>({name:c.value.match(/Begin file (\S+)/)[1],at:c.start,body:[]}));
for (const n of tree.body) files.findLast(f=>f.at<=n.start)?.body.push(n);
const decl=(n)=>n.type==='FunctionDeclaration'?[n.id.name]:n.type==='VariableDeclaration'?n.declarations.map(d=>d.id.name):[];
const owner=new Map(); files.forEach(f=>f.body.flatMap(decl).forEach(n=>owner.set(n,f.name)));
const folder=process.argv[2];
for (const f of files.filter(f=>f.name.startsWith(folder))) for (const node of f.body) {
  const uses=[...freeNames(node)].map(n=>[n,owner.get(n)]).filter(([n,o])=>o&&o!==f.name&&o.startsWith(folder));
  if (uses.length) console.log(f.name.replace(folder,''), decl(node).join(','), '->', uses.map(([n,o])=>n+'@'+o.replace(folder,'')).join(' '));
}
