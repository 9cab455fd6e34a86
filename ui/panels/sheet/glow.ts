// The glow backdrop behind the sources panel and the panel sheet: four soft discs of light that
// drift over a small drawing surface for a few seconds after a panel opens.

export const GLOW_WIDTH = 420;
export const GLOW_HEIGHT = 260;
/** When the backdrop starts fading, how long the fade takes, and when the drawing stops. */
export const GLOW_FADE_AT_MS = 2500;
export const GLOW_FADE_MS = 2000;
export const GLOW_STOP_AT_MS = 4800;

const MARGIN = 40;
const CENTRE_OPACITY = 0.34;

export interface GlowDisc {
  x: number;
  y: number;
  radius: number;
  stepX: number;
  stepY: number;
  rgb: string;
}

const START: readonly Readonly<GlowDisc>[] = [
  { x: 80, y: 70, radius: 120, stepX: 0.14, stepY: 0.1, rgb: '94, 134, 232' },
  { x: 330, y: 190, radius: 130, stepX: -0.11, stepY: -0.08, rgb: '127, 227, 182' },
  { x: 230, y: 60, radius: 90, stepX: -0.08, stepY: 0.12, rgb: '156, 195, 255' },
  { x: 120, y: 210, radius: 100, stepX: 0.09, stepY: -0.1, rgb: '94, 134, 232' },
];

/** Fresh discs at their start places; they move in place every frame. */
export function startGlow(): GlowDisc[] {
  return START.map((disc) => ({ ...disc }));
}

/** The canvas calls one frame makes; a recording stand-in replaces it in tests. */
export type GlowSurface = Pick<
  CanvasRenderingContext2D,
  'clearRect' | 'fillRect' | 'beginPath' | 'arc' | 'fill' | 'createRadialGradient'
> & { fillStyle: CanvasRenderingContext2D['fillStyle']; globalCompositeOperation: GlobalCompositeOperation };

function moveDisc(disc: GlowDisc): void {
  disc.x += disc.stepX;
  disc.y += disc.stepY;
  if (disc.x < -MARGIN || disc.x > GLOW_WIDTH + MARGIN) disc.stepX = -disc.stepX;
  if (disc.y < -MARGIN || disc.y > GLOW_HEIGHT + MARGIN) disc.stepY = -disc.stepY;
}

export function drawGlowFrame(surface: GlowSurface, discs: GlowDisc[]): void {
  surface.clearRect(0, 0, GLOW_WIDTH, GLOW_HEIGHT);
  surface.fillStyle = 'rgba(7, 8, 11, 0.38)';
  surface.fillRect(0, 0, GLOW_WIDTH, GLOW_HEIGHT);
  surface.globalCompositeOperation = 'lighter';
  for (const disc of discs) {
    moveDisc(disc);
    const gradient = surface.createRadialGradient(disc.x, disc.y, 0, disc.x, disc.y, disc.radius);
    gradient.addColorStop(0, `rgba(${disc.rgb}, ${CENTRE_OPACITY})`);
    gradient.addColorStop(1, `rgba(${disc.rgb}, 0)`);
    surface.fillStyle = gradient;
    surface.beginPath();
    surface.arc(disc.x, disc.y, disc.radius, 0, Math.PI * 2);
    surface.fill();
  }
  surface.globalCompositeOperation = 'source-over';
}
