// The demo game's music: a short WAVE piece and a small MIDI file, written from note lists.
#pragma once

#include <string>

// 16-bit mono PCM at 22050 Hz: a gentle melody over a bass line, a few seconds long.
std::string MorningWave();
// A standard MIDI file (format 0): an evening tune on piano with soft strings.
std::string EveningMidi();
