import { defineConfig } from 'vite';
import { fileURLToPath } from 'node:url';

// The host embeds exactly these three files by name, so the names are fixed.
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
    modulePreload: false,
    cssCodeSplit: false,
    rolldownOptions: {
      output: {
        entryFileNames: 'assets/index-D-gPPcvJ.js',
        chunkFileNames: 'assets/index-D-gPPcvJ.js',
        assetFileNames: 'assets/index-CwcWP4hk.css',
        codeSplitting: false,
      },
    },
  },
  server: { port: 1420, strictPort: true, host: '127.0.0.1' },
});
