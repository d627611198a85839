// What assistive technology gets of the page: the automated audit (axe-core) and the
// accessibility tree, for the page tests.
import { createRequire } from 'node:module';

const AXE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

// Every violation as "rule: target", so a failure names what to mend.
export async function violations(page) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ path: AXE });
  const found = await page.evaluate(async () => (await window.axe.run(document)).violations);
  return found.flatMap((v) => v.nodes.map((n) => `${v.id}: ${n.target.join(' ')}`));
}

// The accessibility tree as the browser gives it to assistive technology.
export async function accessibilityTree(page) {
  const cdp = await page.context().newCDPSession(page);
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  await cdp.detach();
  const byId = new Map(nodes.map((n) => [n.nodeId, n]));
  const role = (n) => n.role?.value;
  const children = (n) => (n.childIds || []).map((id) => byId.get(id));
  const text = (n) => n.name?.value;
  const rows = nodes.filter((n) => role(n) === 'row');
  const cells = (row) => children(row).filter((n) => ['cell', 'columnheader'].includes(role(n)));
  return { tables: nodes.filter((n) => role(n) === 'table').length, rows, cells, role, text };
}
