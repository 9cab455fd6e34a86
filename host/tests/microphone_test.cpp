/*
 * Checks the path of microphone samples from a capture to the blocks sent as events. The first
 * tests take the parts alone: a sequencer that cuts numbered pieces into blocks and counts gaps,
 * the Base64 encoder and the JSON payload. The fixture then joins a real Microphone to a fake
 * source, a recording event sink, a clock set by hand and a list of scheduled tasks, so a test
 * decides when samples arrive, time moves and delayed closes run. Its tests cover sessions opened
 * by the page, and captures that a press starts early and a later open may claim.
 */
#include "microphone.h"

#include <gtest/gtest.h>

#include <numeric>

#include "test_support.h"

namespace kesto {
namespace {

using testing::RecordingSink;

// Samples numbered from `first`, so a block shows which ones it holds and in what order.
std::vector<std::int16_t> ramp(int first, std::size_t count) {
  std::vector<std::int16_t> pcm(count);
  std::iota(pcm.begin(), pcm.end(), static_cast<std::int16_t>(first));
  return pcm;
}

struct Piece {
  std::int64_t position;
  std::size_t count;
};

struct SequenceCase {
  const char* name;
  std::vector<Piece> pieces;
  // A gap is charged to the block being filled when it is found, so a value belongs to the same
  // index as the block in positions.
  std::vector<std::uint64_t> lost_per_block;  // the blocks out, flush included
  std::uint64_t lost;
  std::vector<std::int64_t> positions;  // of each block's first sample
};

class SequencerTest : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(SequencerTest, HandsOverEverySampleInOrderAndCountsTheSkippedOnes) {
  const SequenceCase& c = GetParam();
  BlockSequencer sequencer;
  std::vector<BlockSequencer::Block> blocks;
  // Counts samples handed in, not their positions, so the joined output must equal one unbroken
  // ramp even where the positions jump or overlap.
  int next_value = 0;
  for (const Piece& piece : c.pieces) {
    for (auto& block : sequencer.add(piece.position, ramp(next_value, piece.count))) blocks.push_back(std::move(block));
    next_value += static_cast<int>(piece.count);
  }
  if (auto last = sequencer.flush()) blocks.push_back(std::move(*last));

  std::vector<std::uint64_t> lost_per_block;
  std::vector<std::int64_t> positions;
  std::vector<std::int16_t> joined;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    positions.push_back(blocks[i].position);
    EXPECT_EQ(blocks[i].seq, i);
    // Only the last block may be short, as it can come from flush; the others must be full.
    if (i + 1 < blocks.size()) {
      EXPECT_EQ(blocks[i].pcm.size(), kMicrophoneBlockSamples);
    }
    lost_per_block.push_back(blocks[i].lost_before);
    joined.insert(joined.end(), blocks[i].pcm.begin(), blocks[i].pcm.end());
  }
  // Nothing filled in, nothing dropped: the samples handed over, in order.
  EXPECT_EQ(joined, ramp(0, static_cast<std::size_t>(next_value)));
  EXPECT_EQ(lost_per_block, c.lost_per_block);
  EXPECT_EQ(positions, c.positions);
  EXPECT_EQ(sequencer.lost(), c.lost);
  EXPECT_EQ(sequencer.samples(), static_cast<std::uint64_t>(next_value));
  // A second flush has nothing left, so the end is not reported twice.
  EXPECT_FALSE(sequencer.flush());
}

// In the gap row 2400 samples are in when a piece arrives at 4800: 2400 are lost, and they count
// on the block that began at 1600. A gap followed by no samples still gives an empty block at 2000
// with 400 lost. Being 30 late is ignored, but 33 late is counted in full. A piece that starts too
// early is taken as following on: in the jitter row the second piece ends at 830 + 800 = 1630, so
// the next block begins there although its piece says 1610.
INSTANTIATE_TEST_SUITE_P(
    Pieces, SequencerTest,
    ::testing::Values(
        SequenceCase{
            "contiguous_across_blocks", {{0, 1000}, {1000, 1000}, {2000, 1500}}, {0, 0, 0}, 0, {0, 1600, 3200}},
        SequenceCase{"exactly_one_block", {{0, 1600}}, {0}, 0, {0}},
        SequenceCase{
            "a_gap_goes_with_the_next_block", {{0, 1600}, {1600, 800}, {4800, 800}}, {0, 2400}, 2400, {0, 1600}},
        SequenceCase{"a_gap_at_the_end_still_reported", {{0, 1600}, {2000, 0}}, {0, 400}, 400, {0, 2000}},
        SequenceCase{"clock_jitter_is_not_loss", {{0, 800}, {830, 800}, {1610, 800}}, {0, 0}, 0, {0, 1630}},
        SequenceCase{"just_past_the_jitter_is_loss", {{0, 800}, {833, 800}}, {33}, 33, {0}},
        SequenceCase{"a_late_start_is_not_loss", {{500, 800}, {1300, 900}}, {0, 0}, 0, {500, 2100}},
        SequenceCase{"an_overlap_loses_nothing", {{0, 800}, {700, 800}, {1600, 800}}, {0, 0}, 0, {0, 1600}},
        SequenceCase{"nothing", {}, {}, 0, {}}),
    [](const ::testing::TestParamInfo<SequenceCase>& param) { return std::string(param.param.name); });

TEST(Base64, EncodesTheStandardVectors) {
  const std::vector<std::pair<std::string, std::string>> cases = {{"", ""},
                                                                  {"f", "Zg=="},
                                                                  {"fo", "Zm8="},
                                                                  {"foo", "Zm9v"},
                                                                  {"foob", "Zm9vYg=="},
                                                                  {"fooba", "Zm9vYmE="},
                                                                  {"foobar", "Zm9vYmFy"},
                                                                  {"\xff\xfe\x80", "//6A"}};
  // The lengths cover each remainder by three: one byte over gives "==", two give "=" and none
  // gives no padding. The last row has bytes above 127, which go wrong if they are widened as
  // signed char.
  for (const auto& [plain, encoded] : cases) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(plain.data());
    EXPECT_EQ(base64({bytes, plain.size()}), encoded) << plain;
  }
}

TEST(BlockPayload, CarriesLittleEndianSamplesAndTheTimeOfTheFirst) {
  const BlockSequencer::Block block{7, 12, 1600, {1, -2, 0x1234}};
  // The time is that of the first sample: position 1600 at 16 samples per millisecond adds 100 ms
  // to the start, and the fraction is dropped from the result. The samples 1, -2 and 0x1234 become
  // the bytes 01 00 FE FF 34 12 before encoding.
  EXPECT_EQ(block_payload(3, block, 1'800'000'000'000.4),
            Json::parse(R"({"session":3,"seq":7,"lost":12,"at":1800000000100,"pcm":"AQD+/zQS"})"));
}

// A capture the test drives by hand.
class FakeSource final : public AudioSource {
public:
  std::optional<std::string> open(const std::string& device, std::shared_ptr<CaptureListener> to) override {
    // Recorded before the refusal, so opened counts attempts and not just captures that started.
    opened.push_back(device);
    if (refusal) return refusal;
    listener = std::move(to);
    return std::nullopt;
  }
  // The listener is kept on purpose, so that a test can hand over samples after the close, as a
  // capture still winding down might.
  void close() override { ++closes; }
  std::vector<AudioDevice> devices() override { return {{"alsa_input.usb", "USB Microphone"}}; }

  std::shared_ptr<CaptureListener> listener;
  std::vector<std::string> opened;
  std::optional<std::string> refusal;
  int closes = 0;
};

struct MicrophoneFixture : ::testing::Test {
  MicrophoneFixture() {
    auto owned = std::make_unique<FakeSource>();
    // The microphone takes ownership in the next statement; this plain pointer is valid only as
    // long as the microphone lives.
    source = owned.get();
    microphone = std::make_shared<Microphone>(
        std::move(owned), events,
        [this](std::chrono::milliseconds delay, std::function<void()> task) {
          // Tasks are kept instead of timed, and the delay is checked for each one.
          EXPECT_EQ(delay, Microphone::kUnclaimedPress);
          scheduled.push_back(std::move(task));
        },
        [this] { return now_ms; });
  }
  // The scheduled tasks run, as their time has come.
  void run_scheduled() {
    // The list is emptied before the tasks run, so a task that schedules another cannot disturb
    // the loop.
    for (auto& task : std::exchange(scheduled, {})) task();
  }
  std::vector<Json> blocks() const {
    std::vector<Json> found;
    for (const auto& [name, payload] : events->events())
      if (name == kMicrophoneBlockEvent) found.push_back(payload);
    return found;
  }

  std::shared_ptr<RecordingSink> events = std::make_shared<RecordingSink>();
  // Owned by the microphone, so it dangles once a test resets that.
  FakeSource* source;
  double now_ms = 10'000;
  std::vector<std::function<void()>> scheduled;
  std::shared_ptr<Microphone> microphone;
};

// A block leaves when it is full, at a mark or at close. The two marks after samples cut blocks of
// 1000 each, and the third finds nothing new, so the count stays at 2. The last 100 samples arrive
// at 4000 where 2000 was due, and they wait with 2000 lost until close sends them.
TEST_F(MicrophoneFixture, SendsBlocksOfTheOpenSessionAndTheRestAtClose) {
  const CommandOutcome opened = microphone->open(Json::object());
  ASSERT_TRUE(opened.ok);
  EXPECT_EQ(opened.value, Json::parse(R"({"session":1,"rate":16000})"));
  EXPECT_EQ(source->opened, std::vector<std::string>{""});

  source->listener->samples(0, ramp(0, 1000));
  // A mark sends the part-filled block at once and counts what was sent.
  EXPECT_EQ(microphone->mark().value, Json::parse(R"({"session":1,"blocks":1})"));
  source->listener->samples(1000, ramp(1000, 1000));
  EXPECT_EQ(microphone->mark().value, Json::parse(R"({"session":1,"blocks":2})"));
  EXPECT_EQ(microphone->mark().value, Json::parse(R"({"session":1,"blocks":2})"));
  source->listener->samples(4000, ramp(2000, 100));
  ASSERT_EQ(blocks().size(), 2u);
  EXPECT_EQ(blocks()[1]["seq"], 1);

  const CommandOutcome closed = microphone->close();
  EXPECT_EQ(closed.value, Json::parse(R"({"session":1,"samples":2100,"lost":2000})"));
  EXPECT_EQ(source->closes, 1);
  ASSERT_EQ(blocks().size(), 3u);
  EXPECT_EQ(blocks()[2]["lost"], 2000);
  // Base64 turns each started group of 3 bytes into 4 characters: 200 bytes make 67 groups, so 268
  // characters.
  EXPECT_EQ(blocks()[2]["pcm"].get<std::string>().size(), (100 * 2 + 2) / 3 * 4);

  // What the capture still hands over after close belongs to no session.
  source->listener->samples(4100, ramp(0, 1600));
  EXPECT_EQ(blocks().size(), 3u);
  // With no session open, close and mark answer null and not an error.
  EXPECT_EQ(microphone->close().value, Json());
  EXPECT_EQ(microphone->mark().value, Json());
}

// The clock is read once, when the first samples come. The 800 samples arriving at 10000 took 50
// ms to record, so sample 0 is at 9950. Later blocks add their position divided by 16: 1600 gives
// 10050, and 4800, after a gap, gives 10250. Moving the clock to 90000 changes none of this.
TEST_F(MicrophoneFixture, TimesEachBlockFromWhenTheFirstSamplesCameAndTheirPositions) {
  ASSERT_TRUE(microphone->open(Json::object()).ok);
  source->listener->samples(0, ramp(0, 800));
  now_ms = 90'000;  // a late or stalled capture thread moves no block in time
  source->listener->samples(800, ramp(800, 2400));
  source->listener->samples(4800, ramp(0, 100));
  microphone->close();
  std::vector<std::int64_t> times;
  for (const Json& block : blocks()) times.push_back(block["at"].get<std::int64_t>());
  EXPECT_EQ(times, (std::vector<std::int64_t>{9950, 10050, 10250}));
}

TEST_F(MicrophoneFixture, ANewOpenEndsTheSessionBeforeAndNumbersItsOwn) {
  ASSERT_TRUE(microphone->open(Json({{"device", "alsa_input.usb"}})).ok);
  // The first listener is held on to, because the next open replaces the one in the source.
  auto first = source->listener;
  first->samples(0, ramp(0, 10));
  // Opening again first sends the 10 samples still waiting in session 1. What the old listener
  // brings afterwards, samples or failure, is dropped, so two events remain in all.
  const CommandOutcome second = microphone->open(Json::object());
  EXPECT_EQ(second.value["session"], 2);
  EXPECT_EQ(source->opened, (std::vector<std::string>{"alsa_input.usb", ""}));
  first->samples(10, ramp(10, 1600));
  first->failed("gone");
  source->listener->samples(0, ramp(0, 1600));
  const auto sent = blocks();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]["session"], 1);
  EXPECT_EQ(sent[1]["session"], 2);
  EXPECT_EQ(events->events().size(), 2u);
}

TEST_F(MicrophoneFixture, TellsTheCaptureFailureOfTheSession) {
  ASSERT_TRUE(microphone->open(Json::object()).ok);
  source->listener->failed("Device unplugged");
  EXPECT_EQ(events->events().back(),
            (testing::RecordedEvent{std::string(kMicrophoneFailedEvent),
                                    Json::parse(R"({"session":1,"message":"Device unplugged"})")}));
}

// A device that is given must be a text: null is refused, though leaving the key out means the
// default. Bad names are turned down before the source is asked, so nothing is opened.
TEST_F(MicrophoneFixture, RefusesWhatIsNotADeviceNameAndPassesOnTheSourcesRefusal) {
  const std::vector<std::pair<Json, std::string>> cases = {
      {Json({{"device", 5}}), "The microphone is named by a text"},
      {Json({{"device", nullptr}}), "The microphone is named by a text"},
      {Json({{"device", "mic\nname"}}), "That is not the name of a microphone"},
      {Json({{"device", std::string(513, 'a')}}), "That is not the name of a microphone"},
  };
  for (const auto& [args, error] : cases) {
    const CommandOutcome outcome = microphone->open(args);
    EXPECT_FALSE(outcome.ok) << args;
    EXPECT_EQ(outcome.value, error) << args;
  }
  EXPECT_TRUE(source->opened.empty());

  source->refusal = "Stream error: No such entity";
  const CommandOutcome refused = microphone->open(Json({{"device", "gone"}}));
  EXPECT_EQ(refused.value, "Stream error: No such entity");
  // A refused open leaves no session behind to close.
  EXPECT_EQ(microphone->close().value, Json());
}

// The default has the empty id, the same name the source gets when open is called without a
// device.
TEST_F(MicrophoneFixture, ListsTheDefaultFirst) {
  EXPECT_EQ(microphone->devices().value, Json::parse(R"([{"id":"","label":"System default"},
                                                         {"id":"alsa_input.usb","label":"USB Microphone"}])"));
}

// The button's area: 100..140 across, 500..540 down.
const Json kButton = Json::parse(R"({"area":{"left":100,"top":500,"width":40,"height":40}})");

TEST_F(MicrophoneFixture, APressOnTheButtonStartsACaptureWhoseBlocksTheOpenClaimsFromThePressOn) {
  microphone->pointer_press(120, 520);
  EXPECT_TRUE(source->opened.empty()) << "no area told yet";
  ASSERT_TRUE(microphone->set_press_area(kButton).ok);
  // The left and top edges belong to the button, the right and bottom ones do not: x = 100 counts
  // and x = 140 misses.
  for (const auto& [x, y] : std::vector<std::pair<double, double>>{{99.5, 520}, {140, 520}, {120, 499}, {120, 540}})
    microphone->pointer_press(x, y);
  EXPECT_TRUE(source->opened.empty()) << "pressed beside the button";

  microphone->pointer_press(100, 539.5);
  ASSERT_EQ(source->opened, std::vector<std::string>{""});
  // The page is busy: the capture runs on, its blocks held, and no close of the page's touches it.
  source->listener->samples(0, ramp(0, 2000));
  EXPECT_TRUE(events->events().empty());
  // Until an open claims it, the pressed capture is no session to the page, so close and mark
  // answer null and leave it running. A further press does not start a second one either.
  EXPECT_EQ(microphone->close().value, Json());
  EXPECT_EQ(microphone->mark().value, Json());
  microphone->talk_key_press();
  microphone->pointer_press(120, 520);
  EXPECT_EQ(source->opened.size(), 1u);

  // Claiming keeps the number given at the press and opens nothing new; the held samples are sent
  // from the first one on.
  const CommandOutcome opened = microphone->open(Json::object());
  EXPECT_EQ(opened.value, Json::parse(R"({"session":1,"rate":16000})"));
  EXPECT_EQ(source->opened.size(), 1u);
  source->listener->samples(2000, ramp(2000, 1200));
  // The scheduled close finds the capture claimed and leaves it.
  run_scheduled();
  EXPECT_EQ(source->closes, 0);
  // The 2000 held and 1200 later samples fill exactly two blocks, so close has no rest to send.
  EXPECT_EQ(microphone->close().value, Json::parse(R"({"session":1,"samples":3200,"lost":0})"));

  // Every sample from the press on, in order, numbered from the first block.
  // The first 2000 samples had all been taken when they came: the first of them 125 ms before.
  const std::vector<Json> expected = {block_payload(1, {0, 0, 0, ramp(0, 1600)}, 9875),
                                      block_payload(1, {1, 0, 1600, ramp(1600, 1600)}, 9875)};
  EXPECT_TRUE(blocks() == expected) << blocks().size() << " blocks";
}

TEST_F(MicrophoneFixture, APressNobodyClaimsIsClosedAndItsSamplesNeverSent) {
  microphone->talk_key_press();
  ASSERT_EQ(source->opened.size(), 1u);
  source->listener->samples(0, ramp(0, 3000));
  // Stands for the time running out with no open. The capture is closed, its 3000 samples are
  // thrown away and its number is used up, so the next session is 2, with blocks numbered from 0
  // again.
  run_scheduled();
  EXPECT_EQ(source->closes, 1);
  EXPECT_TRUE(events->events().empty());

  // The page's open comes too late for it: a capture of its own.
  EXPECT_EQ(microphone->open(Json::object()).value["session"], 2);
  EXPECT_EQ(source->opened.size(), 2u);
  source->listener->samples(0, ramp(0, 1600));
  ASSERT_EQ(blocks().size(), 1u);
  EXPECT_EQ(blocks()[0]["session"], 2);
  EXPECT_EQ(blocks()[0]["seq"], 0);
}

// Presses and opens share one count of sessions: the open is 1, the press 2, the open that wants
// another device 3, the second press 4 and the open after its failure 5. A failed capture is not
// claimed, even though its device matches.
TEST_F(MicrophoneFixture, AnOpenTakesAPressedCaptureOnlyOfTheDeviceItAsksForAndStillWorking) {
  // A press opens the device the page opened last.
  ASSERT_TRUE(microphone->open(Json({{"device", "alsa_input.usb"}})).ok);
  microphone->close();
  microphone->talk_key_press();
  EXPECT_EQ(source->opened.back(), "alsa_input.usb");
  auto pressed = source->listener;
  pressed->samples(0, ramp(0, 1600));
  // The choice changed meanwhile: the pressed capture goes, unsent, and the one asked for starts.
  EXPECT_EQ(microphone->open(Json::object()).value["session"], 3);
  EXPECT_EQ(source->opened, (std::vector<std::string>{"alsa_input.usb", "alsa_input.usb", ""}));
  // One close is the page's own, the other drops the pressed capture of the wrong device.
  EXPECT_EQ(source->closes, 2);
  microphone->close();

  microphone->talk_key_press();
  source->listener->samples(0, ramp(0, 1600));
  source->listener->failed("Device unplugged");
  EXPECT_EQ(microphone->open(Json::object()).value["session"], 5);
  EXPECT_EQ(source->opened.size(), 5u);
  EXPECT_TRUE(blocks().empty());
  EXPECT_TRUE(events->events().empty()) << "the failure of a capture never claimed is not the page's";
}

TEST_F(MicrophoneFixture, APressWhileOpenOrWithoutACaptureStartsNothingAndAScheduledCloseOutlivesNothing) {
  ASSERT_TRUE(microphone->set_press_area(kButton).ok);
  ASSERT_TRUE(microphone->open(Json::object()).ok);
  microphone->pointer_press(120, 520);
  microphone->talk_key_press();
  EXPECT_EQ(source->opened.size(), 1u);
  EXPECT_TRUE(scheduled.empty());
  microphone->close();

  source->refusal = "Connection refused";
  microphone->talk_key_press();
  // A press whose capture was refused leaves nothing to close later and sends no failure; the page
  // hears of the refusal when it opens for itself.
  EXPECT_TRUE(scheduled.empty());
  EXPECT_EQ(microphone->open(Json::object()).value, "Connection refused");

  source->refusal.reset();
  microphone->talk_key_press();
  ASSERT_EQ(scheduled.size(), 1u);
  // The task now outlives the microphone, so it may not assume that the microphone still exists,
  // nor keep it alive. The source is gone as well, so nothing after this may touch it.
  microphone.reset();
  run_scheduled();
}

// Refused are a missing coordinate, a text in place of a number, a negative width, a far too large
// value and a list. The area set before stays in force after each of them.
TEST_F(MicrophoneFixture, ThePressAreaIsFourCoordinatesOrNull) {
  const std::vector<Json> refused = {
      Json::parse(R"({"area":{"left":1,"top":2,"width":3}})"),
      Json::parse(R"({"area":{"left":"1","top":2,"width":3,"height":4}})"),
      Json::parse(R"({"area":{"left":1,"top":2,"width":-3,"height":4}})"),
      Json::parse(R"({"area":{"left":1e9,"top":2,"width":3,"height":4}})"),
      Json::parse(R"({"area":[1,2,3,4]})"),
  };
  ASSERT_TRUE(microphone->set_press_area(kButton).ok);
  for (const Json& args : refused) EXPECT_FALSE(microphone->set_press_area(args).ok) << args;
  microphone->pointer_press(120, 520);
  EXPECT_EQ(source->opened.size(), 1u) << "a refused area leaves the one before";
  // Ends the pressed capture first. If it were still running, the last press would be ignored for
  // that reason and would prove nothing about the null area.
  run_scheduled();
  ASSERT_TRUE(microphone->set_press_area(Json::parse(R"({"area":null})")).ok);
  microphone->pointer_press(120, 520);
  EXPECT_EQ(source->opened.size(), 1u);
}

// The return value tells whether the name was one of the microphone's. An unknown name gives false
// and no reply, so a caller can try elsewhere; a known one gives true, and without a microphone
// the reply comes before the call returns.
TEST(MicrophoneCommands, AnswerOnlyTheirNamesAndFailWithoutAMicrophone) {
  std::optional<CommandOutcome> answered;
  const CommandReply reply = [&answered](CommandOutcome outcome) { answered = std::move(outcome); };
  EXPECT_FALSE(answer_microphone_command(nullptr, "mic_record", Json::object(), reply));
  EXPECT_FALSE(answered);
  for (const char* name : {"mic_open", "mic_mark", "mic_close", "mic_devices", "mic_press_area"}) {
    // Cleared each time, so an answer left from the name before cannot pass for a new one.
    answered.reset();
    EXPECT_TRUE(answer_microphone_command(nullptr, name, Json::object(), reply));
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->value, kNoMicrophone);
  }
}

}  // namespace
}  // namespace kesto
