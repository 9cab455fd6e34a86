// Test page: the world's veil laid over white, every pixel held against the veil's opacity there,
// the one the labels fade by. window.compareVeil() gives the worst difference (0…255).
import { createGpu } from '../../ui/world/gpu';
import { createVeil, fadeUnderVeil, VEIL } from '../../ui/world/veil';

const WIDTH = 96;
const HEIGHT = 60;

declare global {
  interface Window {
    compareVeil(): { worst: number; darkest: number; additiveAfter: boolean };
  }
}

window.compareVeil = () => {
  const gpu = createGpu({ antialias: false, pixelRatio: 1 });
  const veil = createVeil();
  gpu.replaceObjects((objects) => veil.upload(objects));
  gpu.resize(WIDTH, HEIGHT);
  const { gl } = gpu;
  gl.clearColor(1, 1, 1, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);
  veil.draw();
  const pixels = new Uint8Array(4 * WIDTH * HEIGHT);
  gl.readPixels(0, 0, WIDTH, HEIGHT, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
  let worst = 0;
  let darkest = 255;
  for (let row = 0; row < HEIGHT; row++) {
    // Read from the bottom up; the veil is reckoned from the top left.
    const y = HEIGHT - row - 0.5;
    for (let column = 0; column < WIDTH; column++) {
      const spot = { x: column + 0.5, y, opacity: 1 };
      fadeUnderVeil(spot, WIDTH, HEIGHT);
      const opacity = 1 - spot.opacity;
      for (let channel = 0; channel < 3; channel++) {
        const drawn = pixels[4 * (row * WIDTH + column) + channel];
        const expected = 255 * (1 - opacity) + VEIL.colour[channel] * opacity;
        worst = Math.max(worst, Math.abs(drawn - expected));
        darkest = Math.min(darkest, drawn);
      }
    }
  }
  const additiveAfter = gl.getParameter(gl.BLEND_DST_RGB) === gl.ONE && gl.getParameter(gl.BLEND_SRC_RGB) === gl.SRC_ALPHA;
  gpu.dispose();
  return { worst, darkest, additiveAfter };
};
