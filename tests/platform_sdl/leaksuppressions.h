// Keeps the libraries SDL opens on X11 loaded for the whole run (see leaksuppressions.cpp).
#pragma once

namespace orvex_test {

void PinSystemLibraries();

}  // namespace orvex_test
