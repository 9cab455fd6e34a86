// What a heard wake word does on the main screen: stop the speech, record the command, send its
// words. Part of the microphone's code, fetched with it.
import { createWakeHandler } from '../conversation/wake';
import { transcribeAudio } from '../services/bridge';
import { reportMicLevel, resetLevel } from '../voice/level';
import { recordUtterance } from '../voice/recordUtterance';
import type { MainScreenApp } from './mainScreenApp';

export function createScreenWakeHandler(app: MainScreenApp) {
  const { conversation, speech, lifetime } = app;
  const current = () => conversation.snapshot().settings;
  return createWakeHandler({
    isConnected: () => conversation.snapshot().connection.ok,
    stopSpeech: speech.stopSpeech,
    isSpeechPlaying: speech.isPlaying,
    async recordCommand() {
      conversation.setKestoState('listening');
      conversation.setRecording(true);
      const transcribe = (audio: Blob) => transcribeAudio(current(), audio, lifetime);
      try {
        const utterance = await recordUtterance({
          micId: current().micId,
          onLevel: reportMicLevel,
          transcribe,
          onEndpoint() {
            resetLevel();
            conversation.setRecording(false);
            conversation.setKestoState('thinking');
          },
          signal: lifetime,
        });
        return utterance.text ?? (await transcribe(utterance.blob));
      } finally {
        conversation.setRecording(false);
      }
    },
    sendMessage: (text) => conversation.sendMessage(text),
    setIdle: () => conversation.setKestoState('idle'),
    setNotice: conversation.setNotice,
    sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
    now: () => performance.now(),
  });
}
