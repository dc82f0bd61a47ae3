// The application object over a test game.
#include "support/appgame.h"

namespace testing_support {

AppGame::AppGame(std::string_view orvexCfg)
    : TestGame(orvexCfg), app(std::make_unique<CEngineApp>(backend, folder.engine())) {
  app->ReadConfiguration();
}

AppGame::~AppGame() { app.reset(); }

}  // namespace testing_support
