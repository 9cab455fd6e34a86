// The built interface's script files: each one's size, and which of them a start of the main
// screen loads before the first world frame (the entry, the main screen, and whatever those import
// without waiting); the rest come on demand. Usage: tsx bench/interface-chunks.ts [DIST]
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';

const dist = process.argv[2] ?? 'ui/dist';
const assets = join(dist, 'assets');
const scripts = readdirSync(assets).filter((name) => name.endsWith('.js'));
const source = (name: string) => readFileSync(join(assets, name), 'utf8');
const size = (name: string) => statSync(join(assets, name)).size;

const entry = /<script type="module"[^>]*src="\/assets\/([^"]+)"/.exec(readFileSync(join(dist, 'index.html'), 'utf8'))?.[1];
const mainScreen = scripts.find((name) => name.startsWith('MainScreen-'));
// Static imports of a chunk are fetched and run before it runs; dynamic ones only when called.
const staticImports = (name: string) =>
  [...source(name).matchAll(/(?:^|[;}\s])import\s*(?:[\w${},\s*]+from\s*)?["']\.\/([^"']+\.js)["']/g)].map((match) => match[1]);

const atStart = new Set<string>();
const visit = (name: string | undefined) => {
  if (!name || atStart.has(name)) return;
  atStart.add(name);
  staticImports(name).forEach(visit);
};
visit(entry);
visit(mainScreen);

const kb = (bytes: number) => `${(bytes / 1024).toFixed(1)} KB`;
const startBytes = [...atStart].reduce((sum, name) => sum + size(name), 0);
const laterBytes = scripts.filter((name) => !atStart.has(name)).reduce((sum, name) => sum + size(name), 0);
console.log(`interface script loaded before the first world frame: ${kb(startBytes)} raw (target <= 100 KB); on demand: ${kb(laterBytes)}`);
for (const name of scripts.sort((a, b) => size(b) - size(a)))
  console.log(`  ${atStart.has(name) ? 'start    ' : 'on demand'} ${kb(size(name)).padStart(9)}  ${name}`);
const fonts = readdirSync(assets).filter((name) => name.endsWith('.woff2'));
const fontBytes = fonts.reduce((sum, name) => sum + size(name), 0);
console.log(`fonts shipped: ${fonts.length} files, ${kb(fontBytes)} (stored as they are: woff2 is compressed already)`);
