// The wake channel of the main screen: open while the wake word is on and the Core connected,
// rebuilt when the key or an address changes, handing each wake to the conversation.
import { useEffect, useState } from 'preact/hooks';
import { createWakeHandler, startWakeEffect } from '../conversation/wake';
import type { Settings } from '../foundation/settings';
import { transcribeAudio } from '../services/bridge';
import { reportMicLevel, resetLevel } from '../voice/level';
import { recordUtterance } from '../voice/recordUtterance';
import { openWakeChannel } from '../voice/wakeChannel';
import type { MainScreenApp } from './mainScreenApp';

/** Gives the wake status text for the wake pill. */
export function useWake(app: MainScreenApp, settings: Settings, connected: boolean): string {
  const [wakeStatus, setWakeStatus] = useState('');
  const [handleWake] = useState(() => {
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
  });

  const { wakeWord, apiKey, bridgeUrl, baseUrl } = settings;
  // `micId` is left out on purpose: choosing a microphone does not drop a listening channel; the
  // next reopen reads the current settings and picks the new one up.
  useEffect(
    () =>
      startWakeEffect(
        { wakeWord, connected },
        {
          open: (onWake, onStatus) =>
            openWakeChannel(app.conversation.snapshot().settings, onWake, onStatus, reportMicLevel),
          onWake: (channel, command) => void handleWake(channel, command),
          setWakeStatus,
        },
      ),
    [wakeWord, apiKey, bridgeUrl, baseUrl, connected, app.conversation, handleWake],
  );
  return wakeStatus;
}
