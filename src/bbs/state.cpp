/*
 * Holds the run's facts in one static value: Facts reads it, UseRunFacts replaces it whole, and
 * ChangeRunFacts edits a copy, then stores it.
 */
#include "bbs/state.h"

namespace bbs {
namespace {

RunFacts& Current() {
  static RunFacts facts;
  return facts;
}

}  // namespace

const RunFacts& Facts() {
  return Current();
}

void UseRunFacts(const RunFacts& facts) {
  Current() = facts;
}

void ChangeRunFacts(const std::function<void(RunFacts& facts)>& change) {
  RunFacts facts = Current();
  change(facts);
  UseRunFacts(facts);
}

void ResetRunState() {
  UseRunFacts(RunFacts{});
}

}  // namespace bbs
