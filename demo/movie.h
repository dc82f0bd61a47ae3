// The demo game's opening movie: a sunrise over the sea, four seconds with a tone.
#pragma once

#include <string>

// Writes it as an MPEG-1 system stream; false with the reason when it cannot.
bool WriteOpeningMovie(const std::string& nativePath, std::string* why);
