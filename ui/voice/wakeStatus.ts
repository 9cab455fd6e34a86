// The wake channel's status lines, apart from the channel so the status pill needs no capture code.
export const WAKE_LISTENING = 'listening for wake word';
export const WAKE_LOST = 'wake connection lost';
