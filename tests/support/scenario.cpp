/*
 * Runs the console program against a simulated board, with a file store held in memory. Scenario
 * wires the parts together; its Opener links the program to the simulated line, and each key read
 * saves a copy of the screen for later checks. A file the program writes appears in the store only
 * once it is committed. The functions at the end help compare screens and tones with what a test
 * expects.
 */
#include "tests/support/scenario.h"

#include <algorithm>

#include "platform/ascii_case.h"

namespace zev::test {

class MemoryOutputFile : public OutputFile {
 public:
  MemoryOutputFile(MemoryFileStore& store, std::string name)
      : store_(store), name_(std::move(name)) {
    // Counts files being written. Each one is counted down once, by Commit or, when it is
    // abandoned, by the destructor.
    ++store_.openWrites_;
  }
  MemoryOutputFile(const MemoryOutputFile&) = delete;
  MemoryOutputFile& operator=(const MemoryOutputFile&) = delete;
  ~MemoryOutputFile() override {
    if (!committed_) --store_.openWrites_;
  }
  void Write(std::string_view bytes) override {
    // The limit applies to each file's own bytes: with a limit of 10 and 8 held, 2 more fit and 3
    // are refused. A refused write leaves the earlier data as it was.
    if (store_.diskFullAfter && data_.size() + bytes.size() > *store_.diskFullAfter) {
      throw RuntimeFailure(ErrorNumber::kDiskFull, name_);
    }
    data_ += bytes;
  }
  void Commit() override {
    // A second commit would store the already moved-from data and count openWrites_ down twice.
    if (committed_) return;
    store_.files_[name_] = {std::move(data_), store_.nextModified_++};
    committed_ = true;
    --store_.openWrites_;
  }

 private:
  MemoryFileStore& store_;
  std::string name_;
  std::string data_;
  bool committed_ = false;
};

std::unique_ptr<InputFile> MemoryFileStore::OpenRead(const std::string& name) {
  if (!IsPlainFileName(name)) throw RuntimeFailure(ErrorNumber::kBadFileName, name);
  auto found = files_.find(name);
  if (found == files_.end()) {
    // An exact name wins; only without one is case ignored, so two names that differ in case alone
    // can both be reached.
    found = std::find_if(files_.begin(), files_.end(),
                         [&](const auto& entry) { return SameIgnoringCase(entry.first, name); });
  }
  if (found == files_.end()) throw RuntimeFailure(ErrorNumber::kFileNotFound, name);
  return std::make_unique<StringFile>(found->second.data);
}

std::unique_ptr<OutputFile> MemoryFileStore::Create(const std::string& name) {
  if (!IsPlainFileName(name)) throw RuntimeFailure(ErrorNumber::kBadFileName, name);
  // Lets a test force a failure, though a bad name is still reported first.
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
  // A time of 0 means the next one from the counter that commits also use; a time given by the
  // caller leaves the counter alone.
  files_[name] = {std::move(data), modified ? modified : nextModified_++};
}

class Scenario::Opener : public SerialOpener {
 public:
  explicit Opener(Scenario& scenario) : scenario_(scenario) {}
  std::unique_ptr<SerialLink> Open(const std::string& portArgument) override {
    if (scenario_.failOpen) throw RuntimeFailure(*scenario_.failOpen, "COM" + portArgument);
    // Comes after the forced failure, so an open that fails that way leaves a lost line lost.
    if (scenario_.line_.LineLost()) PlugBackIn();
    std::unique_ptr<SerialLink> link = std::make_unique<SimLink>(scenario_.line_);
    return scenario_.wrapLink ? scenario_.wrapLink(std::move(link)) : std::move(link);
  }

 private:
  // A board plugged back in: the devices it holds, none of its faults, and
  // its exchange started afresh.
  void PlugBackIn() {
    // This refers to the board about to be replaced, so what it holds has to be copied into config
    // before the assignment below.
    const sim::Board& old = scenario_.board_;
    sim::BoardConfig config;
    config.model = scenario_.model_;
    config.epr1 = old.Epr1();
    config.epr2 = old.Epr2();
    config.mach = old.Mach();
    // Assigned in place, because line_ was built on this very board_ object.
    scenario_.board_ = sim::Board(std::move(config));
    scenario_.line_.PlugBackIn();
  }

  Scenario& scenario_;
};

// The model is read before config is moved into the board. Members are initialised in the order
// the class declares them, so model_ has to stay declared ahead of board_.
Scenario::Scenario(sim::BoardConfig config)
    : model_(config.model),
      board_(std::move(config)),
      line_(board_, clock_),
      waiter_(clock_, keys_, line_, [this] { return screen_.Dump(); }),
      tones_(clock_, waiter_, sink_),
      opener_(std::make_unique<Opener>(*this)),
      platform_{screen_, keys_, tones_, clock_, waiter_, files_, *opener_},
      program_(platform_) {
  keys_.onKeyRead = [this] { screensAtKeys_.push_back(screen_); };
}

int Scenario::Run(std::string_view argument, const Operations& ops) {
  return RunConsole(program_, argument, ops);
}

// Puts the program in the state an operation expects, without going through RunConsole. Only a 131
// gets its model set; otherwise boardModel keeps its initial value.
void Scenario::Start() {
  program_.board.Link().Open("2");
  program_.errorHandlerInstalled = true;
  program_.messageColours = {14, 0};
  // As if the board had identified itself.
  if (model_ == 131) program_.boardModel = BoardModel::k131;
}

void Scenario::Reopen() { program_.board.Link().Open("2"); }

// Gives the earliest matching screen, or null when none has the text in that row. Use the pointer
// before running on, since another key read adds to the list and may move its screens.
const TextScreen* Scenario::ScreenWith(int row, std::string_view text) const {
  for (const TextScreen& screen : screensAtKeys_) {
    if (screen.RowText(row).find(text) != std::string::npos) return &screen;
  }
  return nullptr;
}

// Both end columns are included. The result is UTF-8, so a drawn rule takes three bytes and the
// length may exceed the number of cells.
std::string Cells(const TextScreen& screen, int row, int firstCol, int lastCol) {
  std::u32string text;
  for (int col = firstCol; col <= lastCol; ++col) text.push_back(screen.At(row, col).ch);
  return EncodeUtf8(text);
}

// Both ends are included here too, and an empty range counts as matching.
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

// The 20000 entries have 5 here and 1 in ErrorBeepTones, which keeps the two signals apart.
std::vector<Tone> NotFoundBeepTones() {
  return {{2500, 2}, {20000, 5}, {2500, 2}, {20000, 5}, {2500, 2}, {20000, 5}};
}

// The tune must appear unbroken and in order, but other tones may come before or after it. An
// empty tune is found in any history.
bool Played(const std::vector<Tone>& history, const std::vector<Tone>& tune) {
  return std::search(history.begin(), history.end(), tune.begin(), tune.end()) != history.end();
}

}  // namespace zev::test
