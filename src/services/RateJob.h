#pragma once
// Boot job: a new app version (or the first start) restarts the rating prompt's counters, so a player
// who rated or declined is asked again after an update once the conditions hold again.
#include "core/Job.h"

namespace game {

class RateJob : public core::Job {
 public:
  std::string Name() const override { return "RateJob"; }

 protected:
  void Execute() override;
};

}  // namespace game
