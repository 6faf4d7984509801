// Tones through SDL's disk audio driver: the written samples hold both tones, in order.
#include "backends/sdl/sdl_audio.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/read_file.h"

namespace pelmorvian {
namespace {

// Start and length are counted in samples, the frequency in hertz.
struct Burst {
  std::size_t start = 0;
  std::size_t length = 0;
  double frequency = 0;
};

// Runs of sound separated by silence, each with the frequency its sign changes give.
std::vector<Burst> bursts(const std::vector<std::int16_t>& s, int rate) {
  std::vector<Burst> out;
  // At a rate of 44100 this is 220 samples. Shorter runs of zeros, such as a wave passing through
  // zero, stay inside the burst.
  const std::size_t gap = static_cast<std::size_t>(rate / 200);  // 5 ms of silence splits
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == 0) ++i;
    if (i >= s.size()) break;
    const std::size_t start = i;
    std::size_t lastSound = i, flips = 0;
    int sign = s[i] > 0 ? 1 : -1;
    for (; i < s.size() && i - lastSound < gap; ++i) {
      if (s[i] == 0) continue;
      const int now = s[i] > 0 ? 1 : -1;
      // Zeros are skipped before this, so a step from plus through zero to minus counts as one
      // change.
      flips += now != sign;
      sign = now;
      lastSound = i;
    }
    const std::size_t length = lastSound + 1 - start;
    // A full wave changes sign twice: 500 changes in 0.25 s give 500 / 2 / 0.25 = 1000 Hz.
    out.push_back({start, length, flips / 2.0 / (static_cast<double>(length) / rate)});
  }
  return out;
}

// What a player plays on SDL's disk audio driver, read back from its file; `rate` is the device's.
std::vector<std::int16_t> playedOnDisk(const std::function<void(SdlTonePlayer&)>& play, int& rate) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("pelmorvian-audio-" + std::to_string(::getpid()) + ".raw");
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  ::setenv("SDL_DISKAUDIODELAY", "0", 1);
  EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
  {
    SdlTonePlayer player;
    EXPECT_EQ(player.open().error(), "");
    rate = player.sampleRate();
    play(player);
    SDL_Delay(50);
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  const std::string bytes = testing::readFile(file).value_or("");
  std::filesystem::remove(file);
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

TEST(SdlAudioTest, TwoTonesArePlayedInOrderAtTheirFrequencies) {
  int rate = 0;
  const std::vector<std::int16_t> samples = playedOnDisk(
      [](SdlTonePlayer& player) {
        player.start(1000, 0.25);
        while (player.busy()) SDL_Delay(1);
        player.start(0, 0.02);  // a rest between them, so the two stand apart
        while (player.busy()) SDL_Delay(1);
        player.start(440, 0.25);
        while (player.busy()) SDL_Delay(1);
      },
      rate);

  const std::vector<Burst> b = bursts(samples, rate);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_NEAR(b[0].frequency, 1000, 10);
  EXPECT_NEAR(b[1].frequency, 440, 5);
  EXPECT_LT(b[0].start, b[1].start);
  EXPECT_NEAR(static_cast<double>(b[0].length) / rate, 0.25, 0.005);
  EXPECT_NEAR(static_cast<double>(b[1].length) / rate, 0.25, 0.005);
  // A moderate volume: well below full scale.
  int peak = 0;
  for (const auto v : samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
  EXPECT_GT(peak, 3000);
  EXPECT_LT(peak, 12000);
}

TEST(SdlAudioTest, ASoundPlaysOverTheTonesAtItsOwnRate) {
  int rate = 0;
  const std::vector<std::int16_t> samples = playedOnDisk(
      [](SdlTonePlayer& player) {
        // 0.3 s of a 660 Hz square wave at 44,100 samples a second, as an audio trace comes.
        std::vector<std::int16_t> sound(44100 * 3 / 10);
        for (std::size_t i = 0; i < sound.size(); ++i) sound[i] = (i * 2 * 660 / 44100) % 2 == 0 ? 8000 : -8000;
        player.playSound(sound, 44100);
        EXPECT_TRUE(player.soundPlaying());
        while (player.soundPlaying()) SDL_Delay(1);
        SDL_Delay(50);
        // Stopped at once: a second sound that is cut short.
        player.playSound(sound, 44100);
        player.stopSound();
        EXPECT_FALSE(player.soundPlaying());
      },
      rate);
  const std::vector<Burst> b = bursts(samples, rate);
  ASSERT_GE(b.size(), 1u);
  EXPECT_NEAR(b[0].frequency, 660, 7);
  EXPECT_NEAR(static_cast<double>(b[0].length) / rate, 0.3, 0.01);
  // What the stopped one let through is at most a buffer of the device.
  std::size_t after = 0;
  for (std::size_t k = 1; k < b.size(); ++k) after += b[k].length;
  EXPECT_LE(after, 2048u);
}

}  // namespace
}  // namespace pelmorvian
