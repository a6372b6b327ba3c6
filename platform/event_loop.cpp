#include "platform/event_loop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>

#include "platform/error_number.h"
#include "platform/stop_signals.h"

namespace zev {

namespace {

// A fast stream of board bytes would otherwise repaint at every byte.
constexpr Micros kRenderInterval = 30 * kMicrosPerMilli;

// Signals act within this time even in a loop that never waits.
constexpr Micros kYieldInterval = 10 * kMicrosPerMilli;

constexpr std::array<int, 4> kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What the signal handler may touch: it cannot reach any object, so the pipe
// it writes to and the signal it saw live here, once per process.
volatile sig_atomic_t gEndingSignal = 0;
volatile sig_atomic_t gWakeFd = -1;
struct sigaction gPrevious[NSIG];

void Wake() {
  const int saved = errno;
  const char byte = 1;
  if (gWakeFd >= 0) {
    const ssize_t written = ::write(gWakeFd, &byte, 1);  // a full pipe already wakes poll()
    static_cast<void>(written);
  }
  errno = saved;
}

void OnEndingSignal(int signal) {
  gEndingSignal = signal;
  Wake();
}

// curses keeps its own SIGWINCH handler (it turns a resize into KEY_RESIZE);
// this one runs it and then wakes poll(), which would otherwise sleep on.
void OnResize(int signal) {
  const struct sigaction& curses = gPrevious[SIGWINCH];
  if ((curses.sa_flags & SA_SIGINFO) == 0 && curses.sa_handler != SIG_DFL &&
      curses.sa_handler != SIG_IGN) {
    curses.sa_handler(signal);
  }
  Wake();
}

void Install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, &gPrevious[signal]);
}

}  // namespace

EventLoop::EventLoop(const Clock& clock, CursesTerminal& terminal, const TextScreen& screen)
    : clock_(clock),
      terminal_(terminal),
      screen_(screen),
      lastRender_(clock.Now() - kRenderInterval),
      lastYield_(clock.Now()) {
  int ends[2];
  if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) {
    throw RuntimeFailure(ErrorNumber::kTooManyFiles, "signal pipe");
  }
  wakeRead_.Reset(ends[0]);
  wakeWrite_.Reset(ends[1]);
  gEndingSignal = 0;
  gWakeFd = ends[1];
  for (int signal : kEndingSignals) Install(signal, OnEndingSignal);
  Install(SIGWINCH, OnResize);
}

EventLoop::~EventLoop() {
  for (int signal : kEndingSignals) sigaction(signal, &gPrevious[signal], nullptr);
  sigaction(SIGWINCH, &gPrevious[SIGWINCH], nullptr);
  gWakeFd = -1;
}

bool EventLoop::StopPending() const { return gEndingSignal != 0; }

void EventLoop::EndOnSignal() {
  if (held_) return;
  if (const int signal = gEndingSignal; signal != 0) {
    gEndingSignal = 0;
    throw ProgramExit(SignalExitStatus(signal));
  }
}

void EventLoop::Render(Micros now) {
  terminal_.Render(screen_);
  lastRender_ = now;
}

void EventLoop::Yield() {
  const Micros now = clock_.Now();
  if (now - lastYield_ < kYieldInterval) return;
  lastYield_ = now;
  EndOnSignal();
  terminal_.PumpInput();
  inputNews_ = false;
  if (now - lastRender_ >= kRenderInterval && terminal_.NeedsRender(screen_)) Render(now);
}

void EventLoop::Wait(WakeOn wake, std::optional<Micros> deadline) {
  for (;;) {
    EndOnSignal();
    if (held_ && StopPending() && !stopWoke_) {
      stopWoke_ = true;
      return;
    }
    const Micros now = clock_.Now();
    // The terminal is read when poll() saw news of it (keys, the signal of a
    // resize) or a lone Esc's pause is over; keys that come meanwhile wake
    // the poll at once.
    const std::optional<Micros> inputDeadline = terminal_.InputDeadline();
    if (inputNews_ || (inputDeadline && now >= *inputDeadline)) {
      terminal_.PumpInput();
      inputNews_ = false;
    }
    lastYield_ = now;
    bool dirty = terminal_.NeedsRender(screen_);
    if (dirty && now - lastRender_ >= kRenderInterval) {
      Render(now);
      dirty = false;
    }
    if (wake.key && terminal_.KeyWaiting()) return;
    std::optional<Micros> restDue;
    if (wake.bytes > 0 && port_ != nullptr) {
      if (port_->BytesBuffered() >= wake.bytes) return;
      // What is awaited can never come.
      if (port_->LineLost()) {
        if (dirty) Render(now);
        throw LostLine();
      }
      restDue = port_->RestDue(wake.bytes);
    }
    if (deadline && now >= *deadline) {
      // The caller may go on to something long (the port's opening): show
      // the screen as it stands now.
      if (dirty) Render(now);
      return;
    }
    std::optional<Micros> until = deadline;
    const auto wakeBy = [&](Micros t) {
      until = std::min(until.value_or(std::numeric_limits<Micros>::max()), t);
    };
    if (dirty) wakeBy(lastRender_ + kRenderInterval);
    // A lone Esc becomes a key only once its pause is over.
    if (const auto input = terminal_.InputDeadline()) wakeBy(*input);
    if (restDue) wakeBy(*restDue);
    if (Block(now, until, wake.bytes, restDue) && wake.linkEvent) return;
  }
}

bool EventLoop::Block(Micros now, std::optional<Micros> until, std::size_t wanted,
                      std::optional<Micros> restDue) {
  const timespec timeout = PollTimeout(now, until.value_or(now));
  std::array<pollfd, 3> fds{};
  fds[0] = {wakeRead_.Get(), POLLIN, 0};
  fds[1] = {terminal_.InputFd(), POLLIN, 0};
  nfds_t count = 2;
  // While the rest of an answer is on its way, only keys and signals wake early.
  const short events = port_ != nullptr && !restDue ? port_->PollEvents() : 0;
  if (events != 0) fds[count++] = {port_->Fd(), events, 0};
  const int ready = ::ppoll(fds.data(), count, until ? &timeout : nullptr, nullptr);
  if (restDue && clock_.Now() >= *restDue) port_->OnPoll(POLLIN, wanted);  // take in what has come
  if (ready <= 0) return false;  // time up, or a signal: look again
  if (fds[0].revents != 0 || fds[1].revents != 0) inputNews_ = true;
  if (fds[0].revents != 0) {
    char drained[64];
    while (::read(wakeRead_.Get(), drained, sizeof drained) > 0) {
    }
  }
  // Without its terminal the program cannot go on.
  if ((fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
    throw ProgramExit(SignalExitStatus(SIGHUP));
  if (events == 0 || fds[2].revents == 0) return false;
  port_->OnPoll(fds[2].revents, wanted);
  return true;
}

}  // namespace zev
