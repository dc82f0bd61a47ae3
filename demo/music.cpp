// The demo's music, synthesised (WAVE) or sequenced (MIDI) from short note lists.
#include "music.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct Note {
  int key;       // MIDI key number; 0 is a rest
  float beats;
};

// A pentatonic morning tune in C and its bass, 8 bars of 4 beats.
const std::vector<Note> kMorningMelody = {
    {72, 1}, {74, 1}, {76, 2}, {79, 1}, {76, 1}, {74, 2}, {72, 1}, {69, 1}, {72, 2}, {74, 2},
    {76, 1}, {79, 1}, {81, 2}, {79, 1}, {76, 1}, {74, 1}, {72, 1}, {74, 4}, {0, 4}};
const std::vector<Note> kMorningBass = {{48, 4}, {45, 4}, {41, 4}, {43, 4}, {48, 4}, {45, 4}, {41, 4}, {43, 4}};

// An evening tune in A minor with its chords.
const std::vector<Note> kEveningMelody = {
    {69, 1.5f}, {72, 0.5f}, {71, 1}, {69, 1}, {67, 2}, {64, 2}, {65, 1.5f}, {67, 0.5f}, {69, 1}, {72, 1},
    {71, 4}, {69, 1.5f}, {72, 0.5f}, {76, 1}, {74, 1}, {72, 2}, {71, 2}, {69, 4}};
const std::vector<std::vector<int>> kEveningChords = {{57, 60, 64}, {55, 59, 62}, {53, 57, 60}, {52, 56, 59},
                                                      {57, 60, 64}, {50, 53, 57}, {52, 56, 59}, {57, 60, 64}};

constexpr float kPi = 3.14159265f;

float Frequency(int key) { return 440.0f * std::pow(2.0f, static_cast<float>(key - 69) / 12.0f); }

void Put16(std::string& s, std::uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
void Put32(std::string& s, std::uint32_t v) {
  Put16(s, static_cast<std::uint16_t>(v & 0xFFFF));
  Put16(s, static_cast<std::uint16_t>(v >> 16));
}
void Put32Be(std::string& s, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
}
// MIDI's variable-length quantity: seven bits a byte, high bit set on all but the last.
void PutVarLen(std::string& s, std::uint32_t v) {
  char bytes[5];
  int n = 0;
  do {
    bytes[n++] = static_cast<char>(v & 0x7F);
    v >>= 7;
  } while (v != 0);
  while (n > 1) s += static_cast<char>(bytes[--n] | 0x80);
  s += bytes[0];
}

// Adds one voice to the mix: a soft bell-like tone per note with a quick attack and a decay.
void AddVoice(std::vector<float>& mix, const std::vector<Note>& notes, float secondsPerBeat, int rate, float volume,
              float decay) {
  std::size_t at = 0;
  for (const Note& n : notes) {
    const auto length = static_cast<std::size_t>(n.beats * secondsPerBeat * static_cast<float>(rate));
    if (n.key != 0) {
      const float f = Frequency(n.key);
      for (std::size_t i = 0; i < length && at + i < mix.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        const float envelope = std::min(1.0f, t * 80) * std::exp(-t * decay);
        const float tone = std::sin(2 * kPi * f * t) + 0.3f * std::sin(4 * kPi * f * t) * std::exp(-t * 4);
        mix[at + i] += volume * envelope * tone;
      }
    }
    at += length;
  }
}

}  // namespace

std::string MorningWave() {
  constexpr int kRate = 22050;
  constexpr float kSecondsPerBeat = 0.3f;
  float beats = 0;
  for (const Note& n : kMorningMelody) beats += n.beats;
  std::vector<float> mix(static_cast<std::size_t>(beats * kSecondsPerBeat * kRate), 0.0f);
  AddVoice(mix, kMorningMelody, kSecondsPerBeat, kRate, 0.35f, 2.5f);
  AddVoice(mix, kMorningBass, kSecondsPerBeat, kRate, 0.25f, 0.8f);

  std::string wav = "RIFF";
  Put32(wav, static_cast<std::uint32_t>(36 + mix.size() * 2));
  wav += "WAVEfmt ";
  Put32(wav, 16);
  Put16(wav, 1);  // PCM
  Put16(wav, 1);  // mono
  Put32(wav, kRate);
  Put32(wav, kRate * 2);
  Put16(wav, 2);
  Put16(wav, 16);
  wav += "data";
  Put32(wav, static_cast<std::uint32_t>(mix.size() * 2));
  for (std::size_t i = 0; i < mix.size(); ++i) {
    // A short fade at the end, so a looping piece does not click.
    const float tail = std::min(1.0f, static_cast<float>(mix.size() - i) / (kRate * 0.05f));
    const float v = std::clamp(mix[i] * tail, -1.0f, 1.0f);
    Put16(wav, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32000))));
  }
  return wav;
}

std::string EveningMidi() {
  constexpr std::uint32_t kTicksPerBeat = 480;
  std::string track;
  const auto event = [&](std::uint32_t delta, std::initializer_list<int> bytes) {
    PutVarLen(track, delta);
    for (int b : bytes) track += static_cast<char>(b);
  };
  event(0, {0xFF, 0x51, 0x03, 0x0A, 0x2C, 0x2A});  // 666,666 us a beat: 90 beats a minute
  event(0, {0xC0, 0});                             // channel 1: piano
  event(0, {0xC1, 48});                            // channel 2: strings
  event(0, {0xB1, 7, 70});                         // strings a little softer

  // Melody and chords are merged into one time-ordered list of on and off events.
  struct Timed {
    std::uint32_t tick;
    int status, key, velocity;
  };
  std::vector<Timed> events;
  std::uint32_t tick = 0;
  for (const Note& n : kEveningMelody) {
    const auto length = static_cast<std::uint32_t>(n.beats * kTicksPerBeat);
    if (n.key != 0) {
      events.push_back({tick, 0x90, n.key, 90});
      events.push_back({tick + length - 10, 0x80, n.key, 0});
    }
    tick += length;
  }
  for (std::size_t bar = 0; bar < kEveningChords.size(); ++bar) {
    const auto start = static_cast<std::uint32_t>(bar * 4 * kTicksPerBeat);
    for (int key : kEveningChords[bar]) {
      events.push_back({start, 0x91, key, 60});
      events.push_back({start + 4 * kTicksPerBeat - 10, 0x81, key, 0});
    }
  }
  std::stable_sort(events.begin(), events.end(), [](const Timed& a, const Timed& b) { return a.tick < b.tick; });
  std::uint32_t last = 0;
  for (const Timed& e : events) {
    event(e.tick - last, {e.status, e.key, e.velocity});
    last = e.tick;
  }
  event(kTicksPerBeat, {0xFF, 0x2F, 0x00});  // end of track

  std::string midi = "MThd";
  Put32Be(midi, 6);
  midi += std::string("\0\0\0\x01", 4);  // format 0, one track
  midi += static_cast<char>(kTicksPerBeat >> 8);
  midi += static_cast<char>(kTicksPerBeat & 0xFF);
  midi += "MTrk";
  Put32Be(midi, static_cast<std::uint32_t>(track.size()));
  return midi + track;
}
