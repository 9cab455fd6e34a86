// Lint for the interface, the host's page scripts, the stand-in, the browser tests and the
// benchmarks. Besides the usual TypeScript and hooks rules it holds the interface's layer order: a
// folder imports only folders below it, and world, panels and missions never import each other;
// preact/compat stays out.
import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';

/** Each interface folder and the folders it must not import. */
const LAYERS = {
  foundation: ['services', 'voice', 'conversation', 'world', 'panels', 'missions', 'screen'],
  theme: ['services', 'voice', 'conversation', 'world', 'panels', 'missions', 'screen'],
  services: ['voice', 'conversation', 'world', 'panels', 'missions', 'screen'],
  voice: ['conversation', 'world', 'panels', 'missions', 'screen'],
  conversation: ['world', 'panels', 'missions', 'screen'],
  world: ['panels', 'missions', 'screen'],
  panels: ['world', 'missions', 'screen'],
  missions: ['world', 'panels', 'screen'],
  screen: [],
};

const layerRules = Object.entries(LAYERS).map(([folder, forbidden]) => ({
  files: [`ui/${folder}/**/*.{ts,tsx}`],
  rules: {
    'no-restricted-imports': [
      'error',
      {
        paths: [
          {
            name: 'preact/compat',
            message: 'compat weighs on the start and rewrites every element\'s props; ui/foundation/viewHooks has what the views use.',
          },
        ],
        patterns: forbidden.length === 0 ? [] : [
          {
            regex: `^(\\.\\./)+(${forbidden.join('|')})(/|$)`,
            message: `ui/${folder} may import only folders below it (foundation ← services ← voice ← conversation ← world, panels, missions ← screen); hand it what it needs from the screen instead.`,
          },
        ],
      },
    ],
  },
}));

export default tseslint.config(
  { ignores: ['**/node_modules/**', 'ui/dist/**', 'build/**', 'e2e/artifacts/**'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    rules: {
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
    },
  },
  {
    files: ['ui/**/*.{ts,tsx}'],
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
    },
  },
  {
    // Tests read untyped JSON replies and poke at fakes.
    files: ['**/*.test.{ts,tsx}'],
    rules: { '@typescript-eslint/no-explicit-any': 'off' },
  },
  {
    // The host's page scripts run as plain scripts in the window's page, before any module.
    files: ['host/page/**/*.js'],
    languageOptions: {
      sourceType: 'script',
      globals: Object.fromEntries(
        ['window', 'document', 'location', 'CustomEvent', 'Element', 'Node', 'getComputedStyle', 'queueMicrotask']
          .map((name) => [name, 'readonly']),
      ),
    },
  },
  ...layerRules,
);
