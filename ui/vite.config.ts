import { defineConfig, type Plugin } from 'vite';
import { fileURLToPath } from 'node:url';
import { compactShaders } from './world/glslCompact.ts';

// Vite wraps every dynamic import in a helper that adds preload links for the chunk's imports and
// its style sheets. There are no per-chunk style sheets here and the on-demand parts are fetched
// after the first frame anyway, so the helper only runs the import: 3.7 KB less in the entry.
// No option drops the helper (`modulePreload: false` keeps it), and its module id is Vite's own:
// should an upgrade rename it, the build stops rather than ship the helper again unnoticed.
const PRELOAD_HELPER = '\0vite/preload-helper.js';
const plainDynamicImports: Plugin = {
  name: 'plain-dynamic-imports',
  enforce: 'pre',
  apply: 'build',
  load: (id) => (id === PRELOAD_HELPER ? 'export const __vitePreload = (load) => load();' : null),
  generateBundle(_, bundle) {
    for (const file of Object.values(bundle)) {
      if (file.type === 'chunk' && file.code.includes('vite:preloadError'))
        this.error(`Vite's preload helper is in ${file.fileName}: it is no longer loaded as ${PRELOAD_HELPER.slice(1)}`);
    }
  },
};

// The host embeds every file of dist, whatever its name.
export default defineConfig({
  plugins: [plainDynamicImports, compactShaders],
  root: fileURLToPath(new URL('.', import.meta.url)),
  base: '/',
  define: {
    __SUPPORT_EMAIL__: JSON.stringify(process.env.KESTO_SUPPORT_EMAIL ?? 'support@kesto.app'),
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: false,
    cssCodeSplit: false,
  },
  server: { port: 1420, strictPort: true, host: '127.0.0.1' },
});
