/*
 * Checks that a song analysis saved to disk comes back exactly, and that a file which does not fit
 * is treated as absent and replaced. Most tests analyse a generated clip in a SongWorld with
 * caching on, then load the same clip again or tamper with the file in between. The last analysed
 * frame tells the two paths apart: it equals totalFrames after a cache read and totalFrames - 1
 * after a real analysis. Files are found by song name plus a digest of the samples, so a test
 * needs the same clip to reach the same file.
 */
#include "analysis/analysis_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "analysis/song_world.h"
#include "platform/files.h"
#include "platform/log.h"
#include "support/temp_folder.h"

namespace bb::analysis {
namespace {

using test::Clicks;
using test::SongWorld;

// The data folder is pointed at a temporary folder for each test, so no test finds a cache file
// that another one wrote.
struct CacheTest : ::testing::Test {
  bb::test::TempFolder folder{"bb-cache"};
  void SetUp() override { platform::Paths::SetDataFolder(folder.path()); }

  // A song analysed in full with caching on; the file is written at the end.
  static void AnalyseWithCache(SongWorld& w, std::shared_ptr<platform::AudioClip> clip) {
    // Caching has to be on before Load, since the set-up of a new song is where the cache is read.
    w.analyzer->SetCacheAnalysis(true);
    w.Load(std::move(clip));
  }
};

std::uint64_t Digest(const platform::AudioClip& clip) { return AnalysisCache::ContentDigest(clip.Samples()); }

// Compares lists, onsets, beats and changes exactly, with no tolerance. A failed ASSERT in here
// leaves only this helper, so the calling test carries on after it.
void ExpectSameResults(const SongAnalyzer& a, const SongAnalyzer& b) {
  ASSERT_EQ(a.Analyses().size(), b.Analyses().size());
  for (std::size_t i = 0; i < a.Analyses().size(); ++i) {
    const auto& x = *a.Analyses()[i];
    const auto& y = *b.Analyses()[i];
    const auto same = [](std::span<const float> p, std::span<const float> q) {
      // The sizes are compared first, so memcmp never reads past the shorter list. Comparing bytes
      // is stricter than ==: 0.0 and -0.0 count as different.
      return p.size() == q.size() && std::memcmp(p.data(), q.data(), p.size_bytes()) == 0;
    };
    EXPECT_TRUE(same(x.magnitude(), y.magnitude())) << x.name();
    EXPECT_TRUE(same(x.flux(), y.flux())) << x.name();
    EXPECT_TRUE(same(x.magnitudeSmooth(), y.magnitudeSmooth())) << x.name();
    EXPECT_TRUE(same(x.magnitudeAvg(), y.magnitudeAvg())) << x.name();
    ASSERT_EQ(x.onsets().Count(), y.onsets().Count()) << x.name();
    for (int k = 0; k < x.onsets().Count(); ++k) {
      const auto& [fx, ox] = x.onsets().Items()[k];
      const auto& [fy, oy] = y.onsets().Items()[k];
      EXPECT_TRUE(fx == fy && ox.index == oy.index && ox.strength == oy.strength && ox.rank == oy.rank)
          << x.name() << " onset " << fx;
    }
  }
  // With both end iterators given, std::equal also fails when the lengths differ, so a list that
  // is merely a prefix does not pass.
  EXPECT_TRUE(std::equal(a.beatTracker().beatFrames().begin(), a.beatTracker().beatFrames().end(),
                         b.beatTracker().beatFrames().begin(), b.beatTracker().beatFrames().end()));
  ASSERT_EQ(a.beats().Count(), b.beats().Count());
  for (int k = 0; k < a.beats().Count(); ++k) {
    const auto& [fa, ba] = a.beats().Items()[k];
    const auto& [fb, bb] = b.beats().Items()[k];
    EXPECT_TRUE(fa == fb && ba.length == bb.length && ba.bpm == bb.bpm && ba.index == bb.index) << fa;
  }
  EXPECT_TRUE(std::equal(a.segmenter().changeFrames().begin(), a.segmenter().changeFrames().end(),
                         b.segmenter().changeFrames().begin(), b.segmenter().changeFrames().end()));
  EXPECT_TRUE(std::equal(a.changes().begin(), a.changes().end(), b.changes().begin(), b.changes().end()));
}

TEST_F(CacheTest, ASecondLoadReadsEveryListBackBitForBit) {
  auto clip = Clicks("My Song", 60, 2, 128, true);
  SongWorld first;
  AnalyseWithCache(first, clip);
  ASSERT_TRUE(platform::Files::Exists(AnalysisCache::FilePath("My Song", Digest(*clip))));
  // Makes sure the song has changes at all; two empty lists would compare equal and prove nothing.
  ASSERT_GT(first.analyzer->changes().Count(), 0);

  SongWorld second;
  second.analyzer->SetCacheAnalysis(true);
  second.analyzer->NewSong(clip);
  second.engine.Step();  // the set-up reads the cache: ready within that frame
  ASSERT_TRUE(second.analyzer->songReady());
  EXPECT_TRUE(second.analyzer->analysisComplete());
  EXPECT_EQ(second.loaded, 1);
  // One more than a real analysis ends on, which shows that the results were read and not
  // computed.
  EXPECT_EQ(second.analyzer->lastAnalyzedFrame(), second.analyzer->totalFrames());
  ExpectSameResults(*first.analyzer, *second.analyzer);
}

TEST_F(CacheTest, ADamagedFileIsAnalysedAgainAndRewritten) {
  auto clip = Clicks("damaged", 20, 2);
  SongWorld first;
  AnalyseWithCache(first, clip);
  const auto path = AnalysisCache::FilePath("damaged", Digest(*clip));
  // The untouched bytes serve both as the source of every damaged copy and as the expected result
  // of the rewrite.
  const auto good = *platform::Files::ReadBytes(path);

  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases;
  // Single-bit damage at the very first byte, near the start, in the middle and at the last byte,
  // so that the front, the contents and the checksum at the end are all covered.
  for (const std::size_t at : {std::size_t{0}, std::size_t{5}, std::size_t{9}, good.size() / 2, good.size() - 1}) {
    auto flipped = good;
    flipped[at] ^= 0x10;
    cases.push_back({"one byte changed", flipped});
  }
  // Keeping 0 bytes gives an empty file and keeping size - 1 loses just the last checksum byte.
  for (const std::size_t keep : {std::size_t{0}, std::size_t{7}, good.size() / 3, good.size() - 1}) {
    cases.push_back({"truncated", std::vector<std::uint8_t>(good.begin(), good.begin() + keep)});
  }
  for (const auto& c : cases) {
    ASSERT_TRUE(platform::Files::WriteAtomic(path, c.bytes));
    EXPECT_FALSE(AnalysisCache::Load("damaged", Digest(*clip))) << c.what;
    SongWorld again;
    AnalyseWithCache(again, clip);
    EXPECT_EQ(again.analyzer->lastAnalyzedFrame(), again.analyzer->totalFrames() - 1) << c.what << ": analysed";
    // Byte equality here also requires that analysing the same clip twice gives identical results
    // and an identical encoding.
    EXPECT_EQ(*platform::Files::ReadBytes(path), good) << c.what << ": rewritten";
  }
}

TEST_F(CacheTest, AnotherVersionOrFrameCountIsIgnored) {
  auto clip = Clicks("song", 20, 2);
  SongWorld first;
  AnalyseWithCache(first, clip);
  auto cache = *AnalysisCache::Load("song", Digest(*clip));

  // Another format version, with a checksum that matches it.
  auto bytes = cache.Encode();
  // Byte 4 holds the format version: 2 is accepted further down, 3 must be refused.
  bytes[4] = 3;
  // The last 8 bytes are the checksum. They are cut off, and a new one is computed over the
  // changed contents, so that the version is the reason for refusal and not a bad checksum.
  auto reencoded = std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 8);
  std::uint64_t hash = 0xcbf29ce484222325ull;
  // This is 64-bit FNV-1a: xor the byte in first, then multiply, wrapping modulo 2^64.
  for (const auto b : reencoded) hash = (hash ^ b) * 0x100000001b3ull;
  // Stored low byte first: a hash ending in 0x25 puts 0x25 first.
  for (int i = 0; i < 8; ++i) reencoded.push_back(static_cast<std::uint8_t>(hash >> (8 * i)));
  EXPECT_FALSE(AnalysisCache::Decode(reencoded)) << "version 3";
  bytes[4] = 2;
  EXPECT_TRUE(AnalysisCache::Decode(std::vector<std::uint8_t>(bytes))) << "the checksum helper above is right";

  // A song of the same name but another length: analysed anew, in a file of its own.
  SongWorld second;
  const auto longer = Clicks("song", 25, 2);
  AnalyseWithCache(second, longer);
  // A clip of 20 gives 600 frames and one of 25 gives 750, so 30 frames for each; frames count
  // from 0, which makes 749 the last.
  EXPECT_EQ(second.analyzer->lastAnalyzedFrame(), 749);
  EXPECT_EQ(AnalysisCache::Load("song", Digest(*longer))->length, 750);
  // The shorter song's entry is still there after the longer one was saved, so the two do not
  // share a file.
  EXPECT_EQ(AnalysisCache::Load("song", Digest(*clip))->length, 600);
}

TEST_F(CacheTest, TwoSongsOfOneFileNameKeepTheirOwnResults) {
  // "other/beat.mp3" and "beat.mp3": the same name, other music.
  const auto slow = Clicks("beat", 20, 2, 90, true);
  const auto fast = Clicks("beat", 20, 2, 150, true);
  SongWorld first;
  AnalyseWithCache(first, slow);
  SongWorld second;
  AnalyseWithCache(second, fast);
  // Ending on totalFrames - 1 shows that the slow song's file was not taken for the fast one,
  // although name and length are the same.
  EXPECT_EQ(second.analyzer->lastAnalyzedFrame(), second.analyzer->totalFrames() - 1) << "analysed, not read";
  SongWorld again;
  again.analyzer->SetCacheAnalysis(true);
  again.analyzer->NewSong(fast);
  again.engine.Step();
  ASSERT_TRUE(again.analyzer->songReady());
  ExpectSameResults(*second.analyzer, *again.analyzer);
  EXPECT_EQ(AnalysisCache::Load("beat", Digest(*slow))->name, "beat");
}

TEST_F(CacheTest, ImpossibleContentsAndOversizedFilesReadAsAbsent) {
  auto clip = Clicks("odd", 20, 2);
  SongWorld first;
  AnalyseWithCache(first, clip);
  const auto good = *AnalysisCache::Load("odd", Digest(*clip));
  // The changes below index analyses[0] and beats[0] and call beats.back(), which would be
  // undefined on empty lists.
  ASSERT_FALSE(good.analyses.empty());
  ASSERT_FALSE(good.beats.empty());
  struct Case {
    const char* what;
    std::function<void(AnalysisCache&)> change;
  };
  const std::vector<Case> cases = {
      {"a beat at frame 10^9", [](AnalysisCache& c) { c.beats.back().first = 1000000000; }},
      {"a beat frame before the song", [](AnalysisCache& c) { c.beatFrames.insert(c.beatFrames.begin(), -5); }},
      {"a NaN magnitude", [](AnalysisCache& c) { c.analyses[0].magnitude[3] = std::nanf(""); }},
      {"an infinite tempo", [](AnalysisCache& c) { c.beats[0].second.bpm = INFINITY; }},
      {"a change after the end", [](AnalysisCache& c) { c.changes.push_back({c.length + 10, 1.0f}); }},
      {"another song's content", [](AnalysisCache& c) { c.content ^= 1; }},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy, so exactly one thing is wrong at a time.
    AnalysisCache changed = good;
    c.change(changed);
    // Written with a valid checksum: only the contents give it away.
    ASSERT_TRUE(platform::Files::WriteAtomic(AnalysisCache::FilePath("odd", Digest(*clip)), changed.Encode()));
    EXPECT_FALSE(AnalysisCache::Load("odd", Digest(*clip))) << c.what;
  }
  // 300 MB of junk: refused by its size, without reading it.
  const auto path = AnalysisCache::FilePath("odd", Digest(*clip));
  // 300 << 20 is 314572800 bytes, the number the log message has to name.
  std::filesystem::resize_file(path, 300u << 20);
  // The capture must exist before Load, or the message would be missed.
  platform::LogCapture log;
  EXPECT_FALSE(AnalysisCache::Load("odd", Digest(*clip)));
  EXPECT_TRUE(log.Contains("is ignored: 314572800 bytes"));
  // The file has to go first, because a directory cannot be created where a file of that name
  // exists.
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);  // a folder of that name is no cache either
  EXPECT_FALSE(AnalysisCache::Load("odd", Digest(*clip)));
}

TEST_F(CacheTest, NoFileWithoutWholeSongAnalysisOrWithCachingOff) {
  // Built with false, this world analyses while the song plays, so the loop below steps until the
  // analysis is complete; checking the folder earlier would not show that finishing writes
  // nothing.
  SongWorld incremental(false);
  incremental.analyzer->SetCacheAnalysis(true);
  incremental.Load(Clicks("a", 30, 2));
  incremental.analyzer->Play();
  while (!incremental.analyzer->analysisComplete()) incremental.engine.Step();
  SongWorld off;
  // SetCacheAnalysis is not called for this one, so it also covers the default setting.
  off.Load(Clicks("b", 10, 2));
  EXPECT_TRUE(platform::Files::ListFiles(folder.path()).empty());
}

TEST_F(CacheTest, ANameWithFoldersStaysInTheDataFolder) {
  // Only the last part of the name is kept, and the digest is padded to 16 hex digits: 0xab
  // becomes 00000000000000ab. A name of just ".." turns into "_".
  EXPECT_EQ(AnalysisCache::FilePath("../../etc/My Song", 0xab), folder.path() / "My Song.00000000000000ab.kvad");
  EXPECT_EQ(AnalysisCache::FilePath("..", 0), folder.path() / "_.0000000000000000.kvad");
  SongWorld w;
  const auto clip = Clicks("../escape", 10, 2);
  AnalyseWithCache(w, clip);
  EXPECT_TRUE(platform::Files::Exists(AnalysisCache::FilePath("escape", Digest(*clip))));
  // Looks one folder up, where "../escape" would have landed. rfind with position 0 is a prefix
  // test, and a result of 0 would mean the file name begins with "escape".
  for (const auto& file : platform::Files::ListFiles(folder.path().parent_path()))
    EXPECT_NE(std::filesystem::path(file).filename().string().rfind("escape", 0), 0u) << file;
}

// A stored band that no analysis has is skipped; an analysis with nothing stored keeps
// the empty lists of its Init.
TEST_F(CacheTest, BandsAreMatchedByName) {
  // Silence is used so that the 2.5 stored below cannot be mistaken for an analysed value.
  auto clip = test::Silence("named", 100 * test::kFrame);
  AnalysisCache cache;
  cache.name = "named";
  cache.content = Digest(*clip);
  // Matches the 100 frames of the clip, and each stored list below has 100 entries as well.
  cache.length = 100;
  StoredBand band;
  band.name = "mid";
  band.magnitude = band.flux = band.magnitudeSmooth = band.magnitudeAvg = std::vector<float>(100, 2.5f);
  band.onsets.Set(40, Onset{40, 9.0f, 5});
  cache.analyses.push_back(band);
  // push_back stored a copy, so renaming the local band leaves the "mid" entry as it is.
  band.name = "nothing by this name";
  cache.analyses.push_back(band);
  cache.beatFrames = {10, 30};
  // The numbers agree with each other: beats at 10 and 30 are 20 frames apart, and at 30 frames a
  // second that is 90 beats a minute.
  cache.beats = {{10, Beat{20, 90, 10}}, {30, Beat{20, 90, 30}}};
  ASSERT_TRUE(cache.Save());

  SongWorld w;
  w.analyzer->SetCacheAnalysis(true);
  w.Load(clip);
  EXPECT_EQ(w.analyzer->midData().magnitude()[7], 2.5f);
  EXPECT_EQ(w.analyzer->midData().GetOnset(40)->rank, 5);
  // No "low" band was stored, so its magnitude list exists but holds zeros.
  EXPECT_EQ(w.analyzer->lowData().magnitude()[7], 0.0f);
  // Asking from frame 11, just past the beat at 10, gives the next stored beat at 30.
  EXPECT_EQ(w.analyzer->NextBeatIndex(11), 30);
}

}  // namespace
}  // namespace bb::analysis
