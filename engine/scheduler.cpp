/*
 * Runs delayed calls and coroutines against a clock that only tick() moves. A tick first runs the
 * calls that are due, then resumes the routines waiting for the next frame or for a time that has
 * come; endOfFrame() resumes the rest. Cancelled and finished entries are only marked dead and are
 * swept out after the loops, so indices hold while callbacks add entries. Owners are compared as
 * addresses and never dereferenced.
 */
#include "engine/scheduler.h"

#include <algorithm>

namespace eng {

Routine& Routine::operator=(Routine&& o) noexcept {
  // Without this check a self-assignment would destroy the coroutine and keep its dangling handle.
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = nullptr;
  }
  return *this;
}
Routine::~Routine() {
  if (h_) h_.destroy();
}

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() { clear(); }

void Scheduler::invoke(const void* owner, const std::string& name, float seconds, std::function<void()> fn) {
  calls_.push_back(Call{owner, name, now_ + std::max(0.f, seconds), 0, std::move(fn), ++seq_});
}
void Scheduler::invokeRepeating(const void* owner, const std::string& name, float seconds, float period,
                                std::function<void()> fn) {
  // The period is kept above 0 because tick() takes a period of 0 as a single call.
  calls_.push_back(Call{owner, name, now_ + std::max(0.f, seconds), std::max(period, 1e-4f), std::move(fn), ++seq_});
}
bool Scheduler::isInvoking(const void* owner, const std::string& name) const {
  return std::any_of(calls_.begin(), calls_.end(),
                     [&](const Call& c) { return !c.dead && c.owner == owner && c.name == name; });
}
bool Scheduler::isInvoking(const void* owner) const {
  return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) { return !c.dead && c.owner == owner; });
}
void Scheduler::cancelInvoke(const void* owner, const std::string& name) {
  for (auto& c : calls_)
    if (c.owner == owner && c.name == name) c.dead = true;
}
void Scheduler::cancelInvoke(const void* owner) {
  for (auto& c : calls_)
    if (c.owner == owner) c.dead = true;
}

void Scheduler::resume(Job& j) {
  j.h.resume();
  // A finished routine stays suspended at its end, so its frame must be destroyed here.
  if (j.h.done()) {
    j.h.destroy();
    j.dead = true;
    return;
  }
  auto& p = j.h.promise();
  j.kind = p.waitKind;
  // Counted from the current tick, so lateness adds up: with ticks of 0.06, a repeated wait of 0.1
  // ends at 0.12 and then at 0.24.
  j.wake = now_ + p.waitSeconds;
}

void Scheduler::start(const void* owner, Routine r) {
  // From here the scheduler owns the coroutine and must destroy it; r is left empty.
  auto h = r.release();
  if (!h) return;
  jobs_.push_back(Job{owner, h, now_, 0});
  // Resume by index: the routine may start others and grow the vector.
  size_t i = jobs_.size() - 1;
  Job j = jobs_[i];
  resume(j);
  jobs_[i] = j;
}

void Scheduler::stopAll(const void* owner) {
  cancelInvoke(owner);
  for (auto& j : jobs_)
    if (!j.dead && j.owner == owner) {
      // Destroys the locals of the suspended routine; the code after its wait does not run.
      j.h.destroy();
      j.dead = true;
    }
}
int Scheduler::routineCount(const void* owner) const {
  return int(std::count_if(jobs_.begin(), jobs_.end(), [&](const Job& j) { return !j.dead && j.owner == owner; }));
}

void Scheduler::tick(float dt) {
  now_ += dt;
  // Due calls, earliest first; calls made while running wait for the next tick.
  std::vector<size_t> due;
  for (size_t i = 0; i < calls_.size(); ++i)
    if (!calls_[i].dead && calls_[i].due <= now_ + 1e-9) due.push_back(i);
  std::sort(due.begin(), due.end(), [&](size_t a, size_t b) {
    return calls_[a].due != calls_[b].due ? calls_[a].due < calls_[b].due : calls_[a].seq < calls_[b].seq;
  });
  // Sequence numbers find a call again even if a callback has changed the vector; one cancelled by
  // an earlier callback is skipped below.
  std::vector<uint64_t> seqs;
  for (size_t i : due) seqs.push_back(calls_[i].seq);
  for (uint64_t s : seqs) {
    auto it = std::find_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.seq == s; });
    if (it == calls_.end() || it->dead) continue;
    std::function<void()> fn = it->fn;
    // Updated before fn(), which may add calls and so invalidate the iterator. The next due time
    // builds on the last one, not on now: with period 0.1, a tick from 0 to 0.35 runs the call
    // once and leaves it due at 0.2, so later ticks catch up one call each.
    if (it->period > 0)
      it->due += it->period;
    else
      it->dead = true;
    fn();
  }
  calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](const Call& c) { return c.dead; }), calls_.end());

  size_t n = jobs_.size();
  for (size_t i = 0; i < n; ++i) {
    Job j = jobs_[i];
    if (j.dead) continue;
    if (j.kind == 0 || (j.kind == 1 && j.wake <= now_ + 1e-9)) {
      resume(j);
      jobs_[i] = j;
    }
  }
  jobs_.erase(std::remove_if(jobs_.begin(), jobs_.end(), [](const Job& j) { return j.dead; }), jobs_.end());
}

void Scheduler::endOfFrame() {
  // A routine that waits for the end of the frame again is not resumed twice here; it runs at the
  // next endOfFrame().
  size_t n = jobs_.size();
  for (size_t i = 0; i < n; ++i) {
    Job j = jobs_[i];
    if (!j.dead && j.kind == 2) {
      resume(j);
      jobs_[i] = j;
    }
  }
  jobs_.erase(std::remove_if(jobs_.begin(), jobs_.end(), [](const Job& j) { return j.dead; }), jobs_.end());
}

void Scheduler::clear() {
  calls_.clear();
  for (auto& j : jobs_)
    if (!j.dead) j.h.destroy();
  jobs_.clear();
}

}  // namespace eng
