#pragma once
// A level's local score table shown as rows, the highest score first; the
// results screen and the level list show it.

#include <functional>
#include <string>
#include <vector>

#include "platform/game_object.h"
#include "platform/label.h"

namespace bb {

class LocalScoreRow : public platform::Behaviour {
 public:
  platform::Label* nameLabel = nullptr;
  platform::Label* rankLabel = nullptr;
  platform::Label* scoreLabel = nullptr;
};

class LocalScoreBoard : public platform::Behaviour {
 public:
  // Makes one row under the container (the row template).
  std::function<LocalScoreRow*(platform::GameObject* container)> rowTemplate;
  platform::GameObject* rowContainer = nullptr;
  platform::Label* titleLabel = nullptr;
  platform::GameObject* noScoresObject = nullptr;
  float rowHeight = 52;  // rows stack downwards from the container
  int maxRows = 10;      // rows past these would leave the board

  // The table stored for `name` ("local_" + name): one row per entry, the
  // table's last (highest) entry as rank 1. No table, or one that cannot be
  // read (logged): the no-scores object.
  void ShowBoard(const std::string& name);
  const std::vector<LocalScoreRow*>& rows() const { return rows_; }

 private:
  std::vector<LocalScoreRow*> rows_;
};

}  // namespace bb
