#include "tests/support/scenario.h"

#include <algorithm>

namespace zev::test {

namespace {
// A run that passes this much virtual time is stuck in a loop of waits.
constexpr Micros kVirtualTimeLimit = 3600 * kMicrosPerSecond;
}  // namespace

void ScriptedKeyboard::Type(std::string_view text) {
  for (char c : text) idle_.emplace_back(1, c);
}

void ScriptedKeyboard::Press(std::string key) { idle_.push_back(std::move(key)); }

void ScriptedKeyboard::PressAt(Micros when, std::string key) {
  timed_.emplace(when, std::move(key));
}

std::optional<std::string> ScriptedKeyboard::ReadKey() {
  if (available_.empty()) return std::nullopt;
  if (onKeyRead) onKeyRead();
  std::string key = std::move(available_.front());
  available_.pop_front();
  return key;
}

void ScriptedKeyboard::ReleaseIdleKey() {
  available_.push_back(std::move(idle_.front()));
  idle_.pop_front();
}

std::optional<Micros> ScriptedKeyboard::NextTimedKey() const {
  if (timed_.empty()) return std::nullopt;
  return timed_.begin()->first;
}

void ScriptedKeyboard::ReleaseTimedKeys(Micros now) {
  while (!timed_.empty() && timed_.begin()->first <= now) {
    available_.push_back(std::move(timed_.begin()->second));
    timed_.erase(timed_.begin());
  }
}

void SimLine::Write(std::string_view bytes) {
  if (LineLost()) throw RuntimeFailure(ErrorNumber::kDeviceIoError, "line lost");
  if (pendingWriteFailure_) {
    const ErrorNumber number = *pendingWriteFailure_;
    pendingWriteFailure_.reset();
    throw RuntimeFailure(number);
  }
  sent_ += bytes;
  for (char byte : bytes) {
    if (cut || dropped.find(byte) != std::string::npos) continue;
    board_.Receive(byte, clock_.Now());
  }
}

void SimLine::Deliver() {
  if (LineLost()) return;
  std::string due = board_.TakeDue(clock_.Now());
  if (lossAfter_ && due.size() >= *lossAfter_) due.resize(*lossAfter_);
  if (lossAfter_) *lossAfter_ -= due.size();
  ring_ += due;
  if (flood_ && floodAfter_ > 0) floodAfter_ -= std::min(floodAfter_, due.size());
  // A kernel buffer's worth is always there.
  if (flood_ && floodAfter_ == 0 && ring_.size() < 4096) {
    ring_.append(4096 - ring_.size(), *flood_);
  }
}

std::size_t SimLine::BytesWaiting() {
  Deliver();
  return ring_.size();
}

std::string SimLine::Read(std::size_t n) {
  Deliver();
  if (pendingFailure_) {
    const ErrorNumber number = *pendingFailure_;
    pendingFailure_.reset();
    throw RuntimeFailure(number);
  }
  std::string out = ring_.substr(0, n);
  ring_.erase(0, out.size());
  return out;
}

void VirtualWaiter::Yield() {
  constexpr long kEndlessLoop = 1'000'000;
  if (clock_.Now() != yieldedAt_) {
    yieldedAt_ = clock_.Now();
    yieldsSinceTimeMoved_ = 0;
  }
  if (++yieldsSinceTimeMoved_ > kEndlessLoop) {
    throw WaitNeverEnds("a loop takes input for ever; screen:\n" + screen_.Dump());
  }
}

void VirtualWaiter::Wait(WakeOn wake, std::optional<Micros> deadline) {
  for (;;) {
    const Micros now = clock_.Now();
    keys_.ReleaseTimedKeys(now);
    if (wake.key && keys_.KeyWaiting()) return;
    if (wake.bytes > 0 && line_.BytesWaiting() >= wake.bytes) return;
    // As the real wait: what is awaited can never come on a dead line.
    if (wake.bytes > 0 && line_.LineLost()) throw RuntimeFailure(ErrorNumber::kDeviceIoError);
    if (deadline && now >= *deadline) return;
    if (now > kVirtualTimeLimit) {
      throw WaitNeverEnds("virtual time limit passed; screen:\n" + screen_.Dump());
    }

    std::optional<Micros> next = deadline;
    auto consider = [&next](std::optional<Micros> t) {
      if (t && (!next || *t < *next)) next = t;
    };
    const std::optional<Micros> arrival = line_.NextArrival();
    if (wake.bytes > 0) consider(arrival);
    if (wake.key) {
      // The operator answers once the board has nothing more to say.
      if (keys_.HasIdleKey() && !(wake.bytes > 0 && arrival)) {
        keys_.ReleaseIdleKey();
        continue;
      }
      consider(keys_.NextTimedKey());
    }
    if (!next) {
      throw WaitNeverEnds(std::string("the program waits for ") + (wake.key ? "a key" : "") +
                          (wake.key && wake.bytes ? " or " : "") +
                          (wake.bytes ? std::to_string(wake.bytes) + " board byte(s)" : "") +
                          " that never come; screen:\n" + screen_.Dump());
    }
    clock_.AdvanceTo(*next);
  }
}

std::string StringFile::Read(std::size_t n) {
  std::string out = data_.substr(std::min(at_, data_.size()), n);
  at_ += out.size();
  return out;
}

class MemoryOutputFile : public OutputFile {
 public:
  MemoryOutputFile(MemoryFileStore& store, std::string name)
      : store_(store), name_(std::move(name)) {}
  void Write(std::string_view bytes) override {
    if (store_.diskFullAfter && data_.size() + bytes.size() > *store_.diskFullAfter) {
      throw RuntimeFailure(ErrorNumber::kDiskFull, name_);
    }
    data_ += bytes;
  }
  void Commit() override { store_.files_[name_] = {std::move(data_), store_.nextModified_++}; }

 private:
  MemoryFileStore& store_;
  std::string name_;
  std::string data_;
};

namespace {
std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}
}  // namespace

std::unique_ptr<InputFile> MemoryFileStore::OpenRead(const std::string& name) {
  if (!IsPlainFileName(name)) throw RuntimeFailure(ErrorNumber::kBadFileName, name);
  auto found = files_.find(name);
  if (found == files_.end()) {
    found = std::find_if(files_.begin(), files_.end(),
                         [&](const auto& entry) { return Lower(entry.first) == Lower(name); });
  }
  if (found == files_.end()) throw RuntimeFailure(ErrorNumber::kFileNotFound, name);
  return std::make_unique<StringFile>(found->second.data);
}

std::unique_ptr<OutputFile> MemoryFileStore::Create(const std::string& name) {
  if (!IsPlainFileName(name)) throw RuntimeFailure(ErrorNumber::kBadFileName, name);
  if (failCreate) throw RuntimeFailure(*failCreate, name);
  return std::make_unique<MemoryOutputFile>(*this, name);
}

std::vector<DirectoryEntry> MemoryFileStore::List() {
  std::vector<DirectoryEntry> entries;
  for (const auto& [name, file] : files_) {
    entries.push_back({name, file.data.size(), file.modified});
  }
  return entries;
}

void MemoryFileStore::Put(const std::string& name, std::string data, std::int64_t modified) {
  files_[name] = {std::move(data), modified ? modified : nextModified_++};
}

class Scenario::Opener : public SerialOpener {
 public:
  explicit Opener(Scenario& scenario) : scenario_(scenario) {}
  std::unique_ptr<SerialLink> Open(const std::string& portArgument) override {
    if (scenario_.failOpen) throw RuntimeFailure(*scenario_.failOpen, "COM" + portArgument);
    if (scenario_.line_.LineLost()) PlugBackIn();
    std::unique_ptr<SerialLink> link = std::make_unique<Link>(scenario_.line_);
    return scenario_.wrapLink ? scenario_.wrapLink(std::move(link)) : std::move(link);
  }

 private:
  class Link : public SerialLink {
   public:
    explicit Link(SimLine& line) : line_(line) {}
    void Write(std::string_view bytes) override { line_.Write(bytes); }
    std::size_t BytesWaiting() override { return line_.BytesWaiting(); }
    std::string Read(std::size_t n) override { return line_.Read(n); }
    bool LineLost() const override { return line_.LineLost(); }

   private:
    SimLine& line_;
  };
  // A board plugged back in: the devices it holds, none of its faults, and
  // its exchange started afresh.
  void PlugBackIn() {
    const sim::Board& old = scenario_.board_;
    sim::BoardConfig config;
    config.model = scenario_.model_;
    config.epr1 = old.Epr1();
    config.epr2 = old.Epr2();
    config.mach = old.Mach();
    scenario_.board_ = sim::Board(std::move(config));
    scenario_.line_.PlugBackIn();
  }

  Scenario& scenario_;
};

Scenario::Scenario(sim::BoardConfig config)
    : model_(config.model),
      board_(std::move(config)),
      line_(board_, clock_),
      waiter_(clock_, keys_, line_, screen_),
      tones_(clock_, waiter_, sink_),
      opener_(std::make_unique<Opener>(*this)),
      platform_{screen_, keys_, tones_, clock_, waiter_, files_, *opener_},
      program_(platform_) {
  keys_.onKeyRead = [this] { screensAtKeys_.push_back(screen_); };
}

int Scenario::Run(std::string_view argument, const Operations& ops) {
  return RunConsole(program_, argument, ops);
}

void Scenario::Start() {
  program_.board.Link().Open("2");
  program_.errorHandlerInstalled = true;
  program_.messageColours = {14, 0};
  // As if the board had identified itself.
  if (model_ == 131) program_.boardVersion = "V2.00";
}

void Scenario::Reopen() { program_.board.Link().Open("2"); }

const TextScreen* Scenario::ScreenWith(int row, std::string_view text) const {
  for (const TextScreen& screen : screensAtKeys_) {
    if (screen.RowText(row).find(text) != std::string::npos) return &screen;
  }
  return nullptr;
}

std::string Cells(const TextScreen& screen, int row, int firstCol, int lastCol) {
  std::u32string text;
  for (int col = firstCol; col <= lastCol; ++col) text.push_back(screen.At(row, col).ch);
  return EncodeUtf8(text);
}

bool ColoursAre(const TextScreen& screen, int row, int firstCol, int lastCol, int fg, int bg) {
  for (int col = firstCol; col <= lastCol; ++col) {
    const Cell& cell = screen.At(row, col);
    if (cell.fg != fg || cell.bg != bg) return false;
  }
  return true;
}

std::vector<Tone> ErrorBeepTones() {
  return {{2500, 2}, {20000, 1}, {2500, 2}, {20000, 1},
          {2500, 2}, {20000, 1}, {2500, 2}, {20000, 1}};
}

std::vector<Tone> SuccessTuneTones() {
  return {{500, 2}, {20000, 1}, {800, 2}, {20000, 1}, {500, 2}};
}

std::vector<Tone> NotFoundBeepTones() {
  return {{2500, 2}, {20000, 5}, {2500, 2}, {20000, 5}, {2500, 2}, {20000, 5}};
}

bool Played(const std::vector<Tone>& history, const std::vector<Tone>& tune) {
  return std::search(history.begin(), history.end(), tune.begin(), tune.end()) != history.end();
}

}  // namespace zev::test
