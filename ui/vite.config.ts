import { defineConfig } from 'vite';
import { fileURLToPath } from 'node:url';

// The host embeds every file of dist, whatever its name.
export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  base: '/',
  define: {
    __SUPPORT_EMAIL__: JSON.stringify(process.env.KESTO_SUPPORT_EMAIL ?? 'support@kesto.app'),
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    // A chunk's own imports are asked for together with it rather than one after another; the
    // web views in use all know module preloading.
    modulePreload: { polyfill: false },
    cssCodeSplit: false,
  },
  server: { port: 1420, strictPort: true, host: '127.0.0.1' },
});
