// The display window's own movie player: the opening movie shown in the window, its completion
// read as a graph event, the white picture after it.
#include "display/videocontroller.h"

#include "common/log.h"
#include "common/moviepath.h"
#include "common/sjis.h"
#include "platform/backend.h"
#include "scenario/processormessages.h"

int CVideoController::PlayMovie(const std::string& fileName) {
  movieBackground_ = false;
  StopMovie();
  const std::string path = MoviePath(fileName, context_.author.GraphicsDir);
  movie_ = context_.backend.CreateMoviePlayer(*surface_);
  std::string why;
  // The end arrives as the graph's notification, read on the window's own turn.
  const bool started = movie_ && movie_->Open(path, &why) && movie_->Play([this] {
    movieComplete_ = true;
    PostMessage(WM_VC_GRAPH_EVENT);
  }, &why);
  if (!started) {
    Log(SJIS("ムービー[%s]を再生できません: %s\n"), path.c_str(), why.c_str());
    movie_.reset();
    return -1;
  }
  Log("PlayMovie: %s\n", path.c_str());
  return 0;
}

void CVideoController::StopMovie() {
  if (!movie_) return;
  movie_->Stop();
  movie_.reset();
  movieComplete_ = false;
  // The window shows its own picture again where the movie was.
  Repaint();
}

void CVideoController::OnGraphEvent() {
  if (!movie_ || !movieComplete_) return;
  movieBackground_ = true;
  screen_.CopyPixelsFrom(white_);
  StopMovie();
  if (processor_) processor_->PostMessage(WM_SP_MOVIE_DONE);
}

void CVideoController::RestoreScreenAfterMovie() {
  movieBackground_ = true;
  screen_.CopyPixelsFrom(white_);
  Repaint();
}
