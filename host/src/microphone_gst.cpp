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

// A pipeline is stopped before it goes; stopping joins its streaming thread.
struct PipelineStop {
  void operator()(GstElement* pipeline) const {
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
  }
};
using OwnedPipeline = std::unique_ptr<GstElement, PipelineStop>;

// A capture pipeline, built and brought to READY: linked and connected to the sound server, but
// without a recording stream there, so the desktop shows no microphone in use until the press.
// Creating the stream at the press takes some tens of milliseconds.
struct Prepared {
  bool pulse = false;
  OwnedPipeline pipeline;
  std::string error;
};

Prepared build(bool pulse, const std::string& device) {
  Prepared built;
  built.pulse = pulse;
  OwnedPipeline pipeline(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new("kesto-microphone"))));
  GstElement* source = gst_element_factory_make(pulse ? "pulsesrc" : "autoaudiosrc", nullptr);
  GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
  GstElement* resample = gst_element_factory_make("audioresample", nullptr);
  GstElement* sink = gst_element_factory_make("appsink", "samples");
  if (!source || !convert || !resample || !sink) {
    for (GstElement* element : {source, convert, resample, sink})
      if (element) gst_object_unref(gst_object_ref_sink(element));
    built.error = "GStreamer's audio elements are not installed";
    return built;
  }
  if (pulse) {
    g_object_set(source, "buffer-time", kBufferMicroseconds, "latency-time", kSegmentMicroseconds, nullptr);
    if (!device.empty()) g_object_set(source, "device", device.c_str(), nullptr);
  }
  GstCaps* caps =
      gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate", G_TYPE_INT, kMicrophoneRate,
                          "channels", G_TYPE_INT, 1, "layout", G_TYPE_STRING, "interleaved", nullptr);
  g_object_set(sink, "caps", caps, "sync", FALSE, nullptr);
  gst_caps_unref(caps);
  gst_bin_add_many(GST_BIN(pipeline.get()), source, convert, resample, sink, nullptr);
  if (!gst_element_link_many(source, convert, resample, sink, nullptr)) {
    built.error = "The microphone's formats do not link";
    return built;
  }
  gst_element_set_state(pipeline.get(), GST_STATE_READY);
  built.pipeline = std::move(pipeline);
  return built;
}

// The registry loaded (seconds on a first start) and the default microphone's pipeline prepared.
Prepared prepare_default() {
  gst_init(nullptr, nullptr);
  GstElementFactory* pulse = gst_element_factory_find("pulsesrc");
  if (pulse) gst_object_unref(pulse);
  return build(pulse != nullptr, "");
}

// gst_init names the program after its executable when nothing has named it yet. On the preparing
// thread that could land after the window named it (its WM_CLASS), so it is named here first.
void name_program_before_gstreamer() {
  if (g_get_prgname()) return;
  const OwnedText executable(g_file_read_link("/proc/self/exe", nullptr));
  const OwnedText name(executable ? g_path_get_basename(executable.get()) : nullptr);
  g_set_prgname(name ? name.get() : "kesto");
}

class GstAudioSource final : public AudioSource {
public:
  // The preparation starts once the main loop is idle, after the window and its page have started:
  // begun with them, it held up the page's first load (by 15-60 ms of 350-570 on two cores).
  GstAudioSource() {
    name_program_before_gstreamer();
    start_source_ = g_idle_add_full(G_PRIORITY_LOW, on_idle_start, this, nullptr);
  }
  ~GstAudioSource() override {
    if (start_source_) g_source_remove(start_source_);
    stop();
  }

  std::optional<std::string> open(const std::string& device, std::shared_ptr<CaptureListener> listener) override {
    close();
    start_preparing();
    Prepared ready = take_prepared();
    pulse_ = ready.pulse;
    if (!ready.pulse && !device.empty()) return "Choosing a microphone needs GStreamer's PulseAudio elements";
    if (!device.empty()) ready = build(true, device);
    if (!ready.pipeline) return ready.error;
    listener_ = std::move(listener);
    first_pts_ = GST_CLOCK_TIME_NONE;
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = on_sample;
    GstElement* sink = gst_bin_get_by_name(GST_BIN(ready.pipeline.get()), "samples");
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    gst_object_unref(sink);
    GstBus* bus = gst_element_get_bus(ready.pipeline.get());
    bus_watch_ = gst_bus_add_watch(bus, on_bus_message, this);
    gst_object_unref(bus);
    pipeline_ = std::move(ready.pipeline);
    if (gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
      const std::string reason = first_error();
      close();
      return device.empty() ? reason : reason + " (" + device + ")";
    }
    return std::nullopt;
  }

  void close() override {
    if (!pipeline_) return;
    stop();
    // The next press finds its pipeline ready.
    next_ = std::async(std::launch::async, [pulse = pulse_] { return build(pulse, ""); });
  }

  std::vector<AudioDevice> devices() override {
    // The registry is loaded once the first preparation is done; while a capture runs, it was.
    start_preparing();
    if (next_.valid()) next_.wait();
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
  // The first preparation now, unless it has started.
  void start_preparing() {
    if (!start_source_) return;
    g_source_remove(start_source_);
    begin_preparing();
  }

  static gboolean on_idle_start(gpointer self) {
    static_cast<GstAudioSource*>(self)->begin_preparing();
    return G_SOURCE_REMOVE;
  }

  void begin_preparing() {
    start_source_ = 0;
    next_ = std::async(std::launch::async, prepare_default);
  }

  // The pipeline prepared ahead, or one built now where the last open took it and failed before a
  // close could prepare the next.
  Prepared take_prepared() { return next_.valid() ? next_.get() : build(pulse_, ""); }

  void stop() {
    if (bus_watch_) g_source_remove(bus_watch_);
    bus_watch_ = 0;
    // No sample arrives once the pipeline has stopped.
    pipeline_.reset();
    listener_.reset();
  }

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

  guint start_source_ = 0;
  std::future<Prepared> next_;
  bool pulse_ = true;
  OwnedPipeline pipeline_;
  std::shared_ptr<CaptureListener> listener_;
  guint bus_watch_ = 0;
  GstClockTime first_pts_ = GST_CLOCK_TIME_NONE;
  std::int64_t next_without_clock_ = 0;
};

}  // namespace

std::unique_ptr<AudioSource> create_gstreamer_audio_source() { return std::make_unique<GstAudioSource>(); }

Schedule main_loop_schedule() {
  using Task = std::function<void()>;
  return [](std::chrono::milliseconds delay, Task task) {
    // GLib owns the task until the timeout has run or gone with its loop.
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
        [](gpointer data) {
          (*static_cast<Task*>(data))();
          return G_SOURCE_REMOVE;
        },
        std::make_unique<Task>(std::move(task)).release(), [](gpointer data) { delete static_cast<Task*>(data); });
  };
}

}  // namespace kesto
