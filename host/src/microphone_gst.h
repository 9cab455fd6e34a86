#pragma once
#include <memory>

#include "microphone.h"

namespace kesto {

// The microphone through GStreamer: the desktop's sound server (PulseAudio, or PipeWire's
// PulseAudio service) converted to 16 kHz mono 16-bit. GStreamer's plugin registry is loaded on a
// thread of its own from the start, so the first press does not wait for it.
std::unique_ptr<AudioSource> create_gstreamer_audio_source();

// Runs tasks on GLib's default main loop, the one the window's commands run on.
Schedule main_loop_schedule();

}  // namespace kesto
