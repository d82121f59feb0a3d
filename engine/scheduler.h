// Delayed calls by name and routines, on game time, on the one game thread.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

// A routine: a C++20 coroutine returning Routine that co_awaits WaitSeconds,
// WaitEndOfFrame or NextFrame. Started with Scheduler::start.
class Routine {
 public:
  struct promise_type {
    float waitSeconds = 0;
    int waitKind = 0;  // 0 next frame, 1 seconds, 2 end of frame
    Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  Routine() = default;
  explicit Routine(std::coroutine_handle<promise_type> h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();
  std::coroutine_handle<promise_type> release() { auto h = h_; h_ = nullptr; return h; }

 private:
  std::coroutine_handle<promise_type> h_;
};

struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
    h.promise().waitKind = 1;
    h.promise().waitSeconds = seconds;
  }
  void await_resume() const noexcept {}
};
struct WaitEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept { h.promise().waitKind = 2; }
  void await_resume() const noexcept {}
};
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept { h.promise().waitKind = 0; }
  void await_resume() const noexcept {}
};

class Scheduler {
 public:
  Scheduler();
  ~Scheduler();
  // Delayed call by operation name on scaled game time. A second invoke of the
  // same name adds another pending call (as the usual engines do).
  void invoke(const void* owner, const std::string& name, float seconds, std::function<void()> fn);
  // Repeating call: first after `seconds`, then every `period`.
  void invokeRepeating(const void* owner, const std::string& name, float seconds, float period, std::function<void()> fn);
  bool isInvoking(const void* owner, const std::string& name) const;
  bool isInvoking(const void* owner) const;
  void cancelInvoke(const void* owner, const std::string& name);
  void cancelInvoke(const void* owner);  // all of the owner's calls

  // Starts a routine; it runs to its first wait at once.
  void start(const void* owner, Routine r);
  void stopAll(const void* owner);  // calls and routines of owner
  int routineCount(const void* owner) const;

  // Driven by the World.
  void tick(float dt);      // due calls and routines waiting for seconds / next frame
  void endOfFrame();        // routines waiting for the end of the frame
  void clear();

 private:
  struct Call { const void* owner; std::string name; double due; float period; std::function<void()> fn; uint64_t seq; bool dead = false; };
  struct Job { const void* owner; std::coroutine_handle<Routine::promise_type> h; double wake; int kind; bool dead = false; };
  void resume(Job& j);
  std::vector<Call> calls_;
  std::vector<Job> jobs_;
  double now_ = 0;
  uint64_t seq_ = 0;
};

}  // namespace eng
