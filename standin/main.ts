import { DEFAULT_KEY, startStandin } from './server.ts';

const standin = await startStandin();
// A key of one's own stays off the terminal; only the public demo key is shown.
const keyText = standin.key === DEFAULT_KEY ? `"${DEFAULT_KEY}"` : 'the value of KESTO_STANDIN_KEY';
console.log(`Stand-in Bridge at ${standin.url} (Core under ${standin.url}/core)`);
console.log(`API key: ${keyText}. KESTO_STANDIN_PORT and KESTO_STANDIN_KEY change port and key. Ctrl+C stops.`);

const stop = () => {
  void standin.close().then(() => process.exit(0));
};
process.once('SIGINT', stop);
process.once('SIGTERM', stop);
