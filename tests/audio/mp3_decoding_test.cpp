/*
 * Checks MP3 decoding against an independent decoder and against files that are broken,
 * mislabelled or locked. Fixtures, or copies damaged inside a temporary folder, go through
 * DecodeToClip, Mp3Reader or Mp3Loader, and where the samples matter they are compared with the
 * PCM that the mpg123 command writes for the same file. The tests therefore need mpg123 on the
 * PATH, a POSIX system for the fork and user change, and BB_SOURCE_DIR defined at build time.
 * Tests share no state: those that write files make their own TempFolder.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "audio/decode_to_clip.h"
#include "audio/mp3_loader.h"
#include "audio/mp3_reader.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "platform/log.h"
#include "support/temp_folder.h"

namespace bb {
namespace {

using platform::AudioClip;

std::string Fixture(const std::string& name) { return std::string(BB_SOURCE_DIR) + "/tests/fixtures/audio/" + name; }

// What the mpg123 command-line decoder makes of the file: raw signed 16-bit, native order.
std::vector<std::int16_t> ReferencePcm(const std::string& path, const test::TempFolder& folder) {
  const auto out = folder / "reference.raw";
  const std::string command = "mpg123 -q -s '" + path + "' > '" + out.string() + "'";
  // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used in a function that
  // returns a value. After a failed command the function goes on and returns whatever the output
  // file holds, so callers compare sizes before indexing.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(out, std::ios::binary);
  std::vector<std::int16_t> pcm;
  std::int16_t v;
  while (in.read(reinterpret_cast<char*>(&v), sizeof v)) pcm.push_back(v);
  return pcm;
}

TEST(Mp3DecodingTest, EveryDecodedSampleEqualsTheReferenceDecoder) {
  struct Case {
    const char* file;
    int channels, rate;
  };
  test::TempFolder folder("mp3");
  for (const Case c : {Case{"mono_44k.mp3", 1, 44100}, Case{"stereo_44k.mp3", 2, 44100},
                       Case{"stereo_48k.mp3", 2, 48000}, Case{"vbr_44k.mp3", 2, 44100},
                       Case{"tagless_44k.mp3", 2, 44100}}) {
    SCOPED_TRACE(c.file);
    const auto reference = ReferencePcm(Fixture(c.file), folder);
    // Guards against a reference that is empty or nearly so, which would leave the comparison
    // below with little to prove.
    ASSERT_GT(reference.size(), 44100u);
    auto clip = DecodeToClip(Fixture(c.file));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "myClip");
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->frequency(), c.rate);
    const auto samples = clip->Samples();
    ASSERT_EQ(samples.size(), reference.size());
    size_t differing = 0;
    // Exact comparison is sound here: dividing a 16-bit integer by 32768, a power of two, loses
    // nothing in a float. For example 16384 becomes 0.5 and -32768 becomes -1.0. Mismatches are
    // counted, so a bad file gives one failure instead of thousands.
    for (size_t i = 0; i < samples.size(); ++i) differing += samples[i] != reference[i] / 32768.0f ? 1 : 0;
    EXPECT_EQ(differing, 0u);

    // The same from bytes in memory.
    auto bytes = platform::Files::ReadBytes(Fixture(c.file));
    ASSERT_TRUE(bytes);
    std::string error;
    auto reader = Mp3Reader::Open(*bytes, &error);
    ASSERT_TRUE(reader) << error;
    // The length is in bytes of 16-bit PCM, two for each value, while Read below counts single
    // float values across the channels.
    EXPECT_EQ(reader->length(), static_cast<std::int64_t>(reference.size() * 2));
    // The 100 spare values make the read ask for more than the song holds, so it must stop at the
    // real end and return the shorter count.
    std::vector<float> fromMemory(reference.size() + 100);
    EXPECT_EQ(reader->Read(fromMemory, 0, fromMemory.size()), static_cast<std::int64_t>(reference.size()));
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), fromMemory.begin()));
  }
}

TEST(Mp3DecodingTest, AStreamLongerThanItsLengthTagIsDecodedToItsRealEnd) {
  // A tagged song with a tagless one appended: the tag tells only the first one's length.
  test::TempFolder folder("mp3-long");
  auto first = platform::Files::ReadBytes(Fixture("stereo_44k.mp3"));
  auto second = platform::Files::ReadBytes(Fixture("tagless_44k.mp3"));
  ASSERT_TRUE(first && second);
  first->insert(first->end(), second->begin(), second->end());
  const auto path = (folder / "appended.mp3").string();
  ASSERT_TRUE(platform::Files::WriteAtomic(path, *first));
  const auto reference = ReferencePcm(path, folder);
  auto clip = DecodeToClip(path);
  ASSERT_TRUE(clip);
  // 132300 is 3 s at 44100 Hz, the length of the tagged song. Requiring 40000 more per channel
  // shows that decoding went well into the appended one.
  EXPECT_GT(clip->samples(), 132300 + 40000);
  ASSERT_EQ(clip->Samples().size(), reference.size());
  for (size_t i = 0; i < reference.size(); ++i)
    ASSERT_EQ(clip->Samples()[i], reference[i] / 32768.0f) << i;
}

TEST(Mp3DecodingTest, BlocksFollowOneAnotherAtAnyReadSize) {
  auto whole = DecodeToClip(Fixture("mono_44k.mp3"));
  ASSERT_TRUE(whole);
  std::string error;
  auto reader = Mp3Reader::Open(Fixture("mono_44k.mp3"), &error);
  ASSERT_TRUE(reader) << error;
  std::vector<float> pieces(whole->Samples().size());
  size_t at = 0;
  // The step runs 1, 4, 13, 40, 121 and so on, so reads start and end at varied places within the
  // decoder's blocks. The position moves by what Read returned, not by what was asked, since the
  // last step may exceed what is left.
  for (size_t step = 1; at < pieces.size(); step = step * 3 + 1) {
    const auto got = reader->Read(pieces, at, step);
    // Has to be fatal: a read that returned 0 here would leave the position unchanged and the loop
    // could keep going without progress.
    ASSERT_GT(got, 0);
    at += static_cast<size_t>(got);
  }
  EXPECT_EQ(reader->Read(pieces, at, 10), 0);
  EXPECT_TRUE(std::equal(pieces.begin(), pieces.end(), whole->Samples().begin()));
}

std::string RandomBytesFile(const test::TempFolder& folder, unsigned seed) {
  // A fixed seed gives the same bytes on each run, so a failure can be repeated. The seed is also
  // in the file name, which keeps the eight files apart.
  std::mt19937 random(seed);
  std::string bytes(8192, '\0');
  for (char& b : bytes) b = static_cast<char>(random() & 0xff);
  const auto path = folder / ("random" + std::to_string(seed) + ".mp3");
  EXPECT_TRUE(platform::Files::WriteAtomic(path, bytes));
  return path.string();
}

TEST(Mp3DecodingTest, FilesThatAreNoSongGiveAClearErrorAndChangeNothing) {
  test::TempFolder folder("mp3-bad");
  std::vector<std::string> paths{Fixture("empty.mp3"), Fixture("id3_only.mp3"), Fixture("wav_renamed.mp3"),
                                 (folder / "missing.mp3").string(), folder.path().string()};
  for (unsigned seed = 1; seed <= 8; ++seed) paths.push_back(RandomBytesFile(folder, seed));

  platform::Engine engine{std::make_unique<platform::HeadlessBackend>()};
  auto* loader = engine.CreateObject("loader")->AddComponent<Mp3Loader>();
  int loaded = 0;
  loader->ClipLoaded.Add([&](std::shared_ptr<AudioClip>) { ++loaded; });
  // The budget of 100 is large enough for this fixture to finish inside the call: ClipLoaded has
  // fired once before any engine step. The clip loaded here is what the failed loads below must
  // leave in place.
  loader->LoadStreamed(Fixture("mono_44k.mp3"), 100);
  const auto before = loader->clip;
  ASSERT_TRUE(before);
  ASSERT_EQ(loaded, 1);
  for (const auto& path : paths) {
    SCOPED_TRACE(path);
    platform::LogCapture log;
    std::string error;
    EXPECT_EQ(loader->LoadNow(path, &error), nullptr);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_TRUE(log.Contains(error));
    EXPECT_EQ(loader->clip, before);
    EXPECT_FALSE(before->isDestroyed());
  }
  // A streamed load of any of them ends without ClipLoaded and logs why.
  for (const auto& path : paths) {
    platform::LogCapture log;
    loader->LoadStreamed(path, 1);
    // Failure may be reported during a later frame rather than in the call itself, so the engine
    // is stepped before the log is checked. The count stays at 1 from the good load above.
    engine.StepFrames(2);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(log.Contains("Cannot")) << path;
  }
}

// Patches the frame count of the Xing/Info tag at the start of an MP3.
void DeclareFrames(std::vector<std::uint8_t>& bytes, std::uint32_t frames) {
  const std::string head(bytes.begin(), bytes.begin() + 200);
  auto at = head.find("Info");
  if (at == std::string::npos) at = head.find("Xing");
  ASSERT_NE(at, std::string::npos);
  // After the four letters of the tag come four flag bytes, highest first, so bit 0 of the flags
  // is in the byte at offset 7. The count follows at offsets 8 to 11, also highest byte first:
  // 1,800,000 is 0x001B7740 and is written as 00 1B 77 40.
  ASSERT_TRUE(bytes[at + 7] & 1);  // the frame count is present
  for (int i = 0; i < 4; ++i) bytes[at + 8 + i] = static_cast<std::uint8_t>(frames >> (24 - 8 * i));
}

// Files that hold less than they say (cut short, a tag that lies, damaged
// bytes) play what decodes; only a file without audio is refused.
TEST(Mp3DecodingTest, DamagedFilesPlayWhatDecodes) {
  test::TempFolder folder("mp3-damaged");
  const auto original = platform::Files::ReadBytes(Fixture("stereo_44k.mp3"));
  ASSERT_TRUE(original);
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    const char* warning;  // what the log says; empty: nothing
  };
  // The expected texts carry figures tied to this fixture. For instance, 1,800,000 frames of 1152
  // samples at 44100 Hz come to roughly 47020 s, against about 3 s of real audio. Changing the
  // fixture means working these out again.
  const Case cases[] = {
      {"cut 2000 bytes short", [](auto& b) { b.resize(b.size() - 2000); },
       "ends 0.07 s short of the length its tag declares (3.00 s)"},
      {"only its first 3000 bytes", [](auto& b) { b.resize(3000); }, "short of the length its tag declares"},
      {"a tag declaring 1.8 million frames", [](auto& b) { DeclareFrames(b, 1'800'000); },
       "short of the length its tag declares (47020.38 s); playing the 3.03 s it holds"},
      {"bits flipped in the middle", [](auto& b) { for (size_t i = 0; i < 40; ++i) b[b.size() / 2 + i * 97] ^= 0x10; },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so that one kind of damage does not carry over into the next.
    auto bytes = *original;
    c.damage(bytes);
    const auto path = (folder / "damaged.mp3").string();
    ASSERT_TRUE(platform::Files::WriteAtomic(path, bytes));
    const auto reference = ReferencePcm(path, folder);
    platform::LogCapture log;
    std::string error;
    auto clip = DecodeToClip(path, &error);
    ASSERT_TRUE(clip) << error;
    // What the reference decoder makes of the same bytes, give or take the
    // encoder's delay when the tag's figures no longer hold: never what the tag says.
    const auto near = static_cast<std::ptrdiff_t>(2 * 1152 * clip->channels());
    EXPECT_NEAR(static_cast<double>(clip->Samples().size()), static_cast<double>(reference.size()), near);
    if (*c.warning) {
      EXPECT_TRUE(log.Contains(c.warning));
    }
    for (const auto& line : log.Lines()) {
      EXPECT_EQ(line.text.find("truncated"), std::string::npos) << line.text;
      // A case without an expected text may still log something, as long as it is not at Error
      // level.
      if (!*c.warning) {
        EXPECT_NE(line.level, platform::LogLevel::Error) << line.text;
      }
    }
  }
}

// A file the player may not read says so (checked as another user: root reads anything).
TEST(Mp3DecodingTest, AnUnreadableFileSaysPermissionDenied) {
  test::TempFolder folder("mp3-locked");
  const auto path = folder / "locked.mp3";
  std::filesystem::copy_file(Fixture("mono_44k.mp3"), path);
  // Removing all permissions shuts out the owner too, so the check also works when the tests do
  // not run as root. The folder itself is opened to everyone, so that the child can still reach
  // the file after changing user.
  std::filesystem::permissions(path, std::filesystem::perms::none);
  std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
  // Empties the stdio buffers before the fork; otherwise the child would inherit a copy of pending
  // output and could print it a second time.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group is changed first, because a process that has given up root may no longer change
    // its group. The child answers through its exit code, as gtest failures recorded in it would
    // not reach the parent: 0 for the expected refusal, 1 for any other outcome, 3 if the user
    // could not be changed. _exit skips the exit handlers inherited from the test program.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    std::string error;
    const bool refused = !Mp3Reader::Open(path.string(), &error);
    ::_exit(refused && error == "Cannot open " + path.string() + ": Permission denied" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit code means something only after a normal exit; a child killed by a signal fails here
  // instead.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace bb
