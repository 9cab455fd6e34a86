import { defineConfig } from 'vitest/config';

export default defineConfig({
  define: { __SUPPORT_EMAIL__: JSON.stringify('support@kesto.app') },
  test: {
    projects: [
      {
        extends: true,
        test: { name: 'ui', environment: 'happy-dom', include: ['ui/**/*.test.{ts,tsx}'] },
      },
      {
        extends: true,
        test: { name: 'standin', environment: 'node', include: ['standin/**/*.test.ts'] },
      },
    ],
  },
});
