import type { IncomingMessage, ServerResponse } from 'node:http';

// The window's pages come from the host's own scheme; tests and the development server serve
// them from loopback addresses. No other web page may read what the stand-in answers.
const APP_SCHEME = 'kesto:';
const LOOPBACK_HOSTS = new Set(['127.0.0.1', 'localhost', '[::1]']);

/** True for an Origin header of the app's own scheme or of a page served on the loopback interface. */
export function isAppOrigin(origin: string | undefined): boolean {
  if (!origin) return false;
  let url: URL;
  try {
    url = new URL(origin);
  } catch {
    return false;
  }
  if (url.protocol === APP_SCHEME) return true;
  return (url.protocol === 'http:' || url.protocol === 'https:') && LOOPBACK_HOSTS.has(url.hostname);
}

const ALLOW_HEADERS: Record<string, string> = {
  'Access-Control-Allow-Methods': 'GET, POST, PUT, DELETE, OPTIONS',
  'Access-Control-Allow-Headers': 'Authorization, Content-Type, Accept',
  'Access-Control-Max-Age': '600',
};

/**
 * Sets the CORS headers on every answer to one of the app's own pages; other origins get none,
 * so the browser keeps the answer from them. Answers whether the origin was allowed.
 */
export function allowAppOrigin(req: IncomingMessage, res: ServerResponse): boolean {
  res.setHeader('Vary', 'Origin');
  const { origin } = req.headers;
  if (!isAppOrigin(origin)) return false;
  res.setHeader('Access-Control-Allow-Origin', origin!);
  for (const [name, value] of Object.entries(ALLOW_HEADERS)) res.setHeader(name, value);
  if (req.headers['access-control-request-private-network']) res.setHeader('Access-Control-Allow-Private-Network', 'true');
  return true;
}
