#pragma once
// Writes one JSON object a line for every beat tick of the run:
// {"beat": N, "tick": T, "heard": H} with the wall time of the tick and the
// wall time the sound card plays that beat's first frame, by its own render
// clock (the frames it has consumed and its reported latency), seconds on the
// monotonic clock. Without a sound card "heard" is null.

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/game_object.h"

namespace bb::platform {
class AudioSource;
}

namespace bb {

class GameController;

class ClockReport : public platform::Behaviour {
 public:
  ~ClockReport() override;
  // False (and logged) when the file cannot be opened.
  bool Open(const std::string& path);

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Note(long long beat);
  void Watch();
  void Look(const GameController& controller, const platform::AudioSource& music, long long beat);

  std::FILE* file_ = nullptr;
  bool subscribed_ = false;
  std::map<long long, double> heard_;  // beat -> wall time it is heard, noted once it has rendered
  long long lastBeat_ = 0;
};

}  // namespace bb
