// Runs before the page's own scripts in the test flavour: notes the values the orb's shader
// receives as its sound level ("uLevel"), the largest and the latest, in window.kestoProbeLevels,
// and how audio elements fared in window.kestoProbeMedia.
(() => {
  const media = { plays: 0, refused: [], errors: 0 };
  window.kestoProbeMedia = media;
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function () {
    media.plays += 1;
    this.addEventListener('error', () => { media.errors += 1; }, { once: true });
    return play.call(this).catch((error) => {
      media.refused.push(String(error));
      throw error;
    });
  };
  const levels = { peak: 0, last: 0 };
  window.kestoProbeLevels = levels;
  // The world writes every orb's uniforms as one block per orb into a uniform buffer, the main
  // orb's first; its sound level sits at float 73 of that block (ORB_UNIFORMS.uLevel in ui/world/orb.ts).
  const LEVEL_FLOAT = 73;
  const upload = WebGL2RenderingContext.prototype.bufferSubData;
  WebGL2RenderingContext.prototype.bufferSubData = function (target, offset, data, ...rest) {
    if (target === this.UNIFORM_BUFFER && offset === 0 && data instanceof Float32Array && data.length > LEVEL_FLOAT) {
      levels.last = data[LEVEL_FLOAT];
      levels.peak = Math.max(levels.peak, levels.last);
    }
    return upload.call(this, target, offset, data, ...rest);
  };
})();
