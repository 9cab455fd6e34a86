#include "microphone_gst.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <string>

#include "glib_owned.h"

namespace kesto {
namespace {

// A second of room in the sound server's buffer, against a capture thread kept from running.
constexpr gint64 kBufferMicroseconds = 1'000'000;
constexpr gint64 kSegmentMicroseconds = 20'000;

struct GstObjectUnref {
  void operator()(gpointer object) const { gst_object_unref(object); }
};
using OwnedElement = std::unique_ptr<GstElement, GstObjectUnref>;

// The registry and the elements this capture needs; prepared once, off the main thread.
struct Readiness {
  bool pulse = false;
};

Readiness prepare() {
  gst_init(nullptr, nullptr);
  Readiness ready;
  if (GstElementFactory* pulse = gst_element_factory_find("pulsesrc")) {
    ready.pulse = true;
    gst_object_unref(pulse);
  }
  return ready;
}

class GstAudioSource final : public AudioSource {
public:
  GstAudioSource() : ready_(std::async(std::launch::async, prepare).share()) {}
  ~GstAudioSource() override { GstAudioSource::close(); }

  std::optional<std::string> open(const std::string& device, std::shared_ptr<CaptureListener> listener) override {
    close();
    const Readiness& ready = ready_.get();
    if (!ready.pulse && !device.empty()) return "Choosing a microphone needs GStreamer's PulseAudio elements";
    OwnedElement pipeline(gst_pipeline_new("kesto-microphone"));
    GstElement* source = gst_element_factory_make(ready.pulse ? "pulsesrc" : "autoaudiosrc", nullptr);
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if (!source || !convert || !resample || !sink) {
      for (GstElement* element : {source, convert, resample, sink})
        if (element) gst_object_unref(gst_object_ref_sink(element));
      return "GStreamer's audio elements are not installed";
    }
    if (ready.pulse) {
      g_object_set(source, "buffer-time", kBufferMicroseconds, "latency-time", kSegmentMicroseconds, nullptr);
      if (!device.empty()) g_object_set(source, "device", device.c_str(), nullptr);
    }
    GstCaps* caps =
        gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate", G_TYPE_INT, kMicrophoneRate,
                            "channels", G_TYPE_INT, 1, "layout", G_TYPE_STRING, "interleaved", nullptr);
    g_object_set(sink, "caps", caps, "sync", FALSE, nullptr);
    gst_caps_unref(caps);
    gst_bin_add_many(GST_BIN(pipeline.get()), source, convert, resample, sink, nullptr);
    if (!gst_element_link_many(source, convert, resample, sink, nullptr)) return "The microphone's formats do not link";

    listener_ = std::move(listener);
    first_pts_ = GST_CLOCK_TIME_NONE;
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = on_sample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    GstBus* bus = gst_element_get_bus(pipeline.get());
    bus_watch_ = gst_bus_add_watch(bus, on_bus_message, this);
    gst_object_unref(bus);
    pipeline_ = std::move(pipeline);
    if (gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
      const std::string reason = first_error();
      close();
      return device.empty() ? reason : reason + " (" + device + ")";
    }
    return std::nullopt;
  }

  void close() override {
    if (!pipeline_) return;
    // Stopping joins the streaming thread: no sample arrives after this.
    gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
    if (bus_watch_) g_source_remove(bus_watch_);
    bus_watch_ = 0;
    pipeline_.reset();
    listener_.reset();
  }

  std::vector<AudioDevice> devices() override {
    ready_.wait();
    std::vector<AudioDevice> found;
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Audio/Source", nullptr);
    GList* list = gst_device_monitor_get_devices(monitor);
    for (GList* item = list; item; item = item->next) {
      GstDevice* device = GST_DEVICE(item->data);
      if (auto entry = describe(device)) found.push_back(std::move(*entry));
    }
    g_list_free_full(list, gst_object_unref);
    gst_object_unref(monitor);
    return found;
  }

private:
  // The sound server's name of a microphone, which pulsesrc opens; sink monitors are left out.
  static std::optional<AudioDevice> describe(GstDevice* device) {
    if (!g_object_class_find_property(G_OBJECT_GET_CLASS(device), "internal-name")) return std::nullopt;
    gchar* name = nullptr;
    g_object_get(device, "internal-name", &name, nullptr);
    const OwnedText id(name);
    const OwnedText label(gst_device_get_display_name(device));
    GstStructure* properties = gst_device_get_properties(device);
    const gchar* kind = properties ? gst_structure_get_string(properties, "device.class") : nullptr;
    const bool monitor = kind && std::string_view(kind) == "monitor";
    if (properties) gst_structure_free(properties);
    if (!id || monitor) return std::nullopt;
    return AudioDevice{id.get(), label ? label.get() : id.get()};
  }

  static GstFlowReturn on_sample(GstAppSink* sink, gpointer self) {
    auto* source = static_cast<GstAudioSource*>(self);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample) return GST_FLOW_OK;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
      source->hand_over(GST_BUFFER_PTS(buffer), map.data, map.size);
      gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
  }

  // Runs on the streaming thread, which close() joins before the listener goes.
  void hand_over(GstClockTime pts, const guint8* data, gsize size) {
    std::vector<std::int16_t> pcm(size / 2);
    std::memcpy(pcm.data(), data, pcm.size() * 2);
    std::int64_t position = -1;
    if (GST_CLOCK_TIME_IS_VALID(pts)) {
      if (!GST_CLOCK_TIME_IS_VALID(first_pts_)) first_pts_ = pts;
      position = static_cast<std::int64_t>(
          gst_util_uint64_scale_round(pts - std::min(pts, first_pts_), kMicrophoneRate, GST_SECOND));
    }
    listener_->samples(position < 0 ? next_without_clock_ : position, pcm);
    next_without_clock_ = (position < 0 ? next_without_clock_ : position) + static_cast<std::int64_t>(pcm.size());
  }

  // Why opening failed, as the element said on the bus, which the main loop has not read yet.
  std::string first_error() const {
    GstBus* bus = gst_element_get_bus(pipeline_.get());
    GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    gst_object_unref(bus);
    if (!message) return "The microphone could not be opened";
    std::string reason = error_of(message);
    gst_message_unref(message);
    return reason;
  }

  static std::string error_of(GstMessage* message) {
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    const OwnedError owned(error);
    return error ? error->message : "The microphone capture failed";
  }

  static gboolean on_bus_message(GstBus*, GstMessage* message, gpointer self) {
    auto* source = static_cast<GstAudioSource*>(self);
    if (!source->listener_) return G_SOURCE_CONTINUE;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
      source->listener_->failed(error_of(message));
    else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS && source->listener_) {
      source->listener_->failed("The microphone stopped");
    }
    return G_SOURCE_CONTINUE;
  }

  std::shared_future<Readiness> ready_;
  OwnedElement pipeline_;
  std::shared_ptr<CaptureListener> listener_;
  guint bus_watch_ = 0;
  GstClockTime first_pts_ = GST_CLOCK_TIME_NONE;
  std::int64_t next_without_clock_ = 0;
};

}  // namespace

std::unique_ptr<AudioSource> create_gstreamer_audio_source() { return std::make_unique<GstAudioSource>(); }

}  // namespace kesto
