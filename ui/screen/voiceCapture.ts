// The microphone's code: push-to-talk, hands-free recording and the wake channel. It comes in its
// own file, fetched once the world has drawn (or at once when the wake word is on).
export { cancelPushToTalk, startPushToTalk, stopPushToTalk } from '../voice/pushToTalk';
export { startWakeEffect } from '../conversation/wake';
export { openWakeChannel } from '../voice/wakeChannel';
export { createScreenWakeHandler } from './screenWakeHandler';
