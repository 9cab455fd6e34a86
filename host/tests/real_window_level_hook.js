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
  const levelLocations = new WeakSet();
  for (const Context of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
    if (!Context) continue;
    const locate = Context.prototype.getUniformLocation;
    Context.prototype.getUniformLocation = function (program, name) {
      const location = locate.call(this, program, name);
      if (location && name === 'uLevel') levelLocations.add(location);
      return location;
    };
    const set = Context.prototype.uniform1f;
    Context.prototype.uniform1f = function (location, value) {
      if (location && levelLocations.has(location)) {
        levels.last = value;
        levels.peak = Math.max(levels.peak, value);
      }
      return set.call(this, location, value);
    };
  }
})();
