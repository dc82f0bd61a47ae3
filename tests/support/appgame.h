// A test game with the application object over it, for the tests of the whole program.
#pragma once

#include <memory>
#include <string_view>

#include "app/engineapp.h"
#include "support/testgame.h"

namespace testing_support {

// The configuration is read at construction; InitInstance is left to the test. The application
// object goes before the folder and the backend it runs on.
class AppGame : public TestGame {
 public:
  explicit AppGame(std::string_view orvexCfg = "");
  ~AppGame();

  std::unique_ptr<CEngineApp> app;
};

}  // namespace testing_support
