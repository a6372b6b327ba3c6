/*
 * Runs ser2net as a child process that offers one terminal on two loopback ports, one raw TCP and
 * one telnet with RFC 2217. The constructor picks the ports and calls Start, which writes the
 * configuration, spawns the program and returns once both ports listen. Stop ends the child but
 * keeps the port numbers, so a later Start can serve another terminal under the same port names.
 */
#include "tests/e2e/ser2net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/e2e/child_process.h"

extern char** environ;

namespace zev::e2e {

namespace {

// Whether the kernel has a socket listening on 127.0.0.1:port.
bool Listening(int port) {
  std::ifstream table("/proc/net/tcp");
  char local[64];
  std::snprintf(local, sizeof local, "0100007F:%04X", port);
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot;
    std::string address;
    std::string remote;
    std::string state;
    fields >> slot >> address >> remote >> state;
    if (address == local && state == "0A") return true;
  }
  return false;
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Takes the first executable match in PATH, then in the two sbin directories, which an ordinary
// user's PATH may lack. An empty result means not installed.
std::string Ser2net::Program() {
  const char* path = std::getenv("PATH");
  std::string dirs = std::string(path != nullptr ? path : "") + ":/usr/sbin:/sbin";
  std::istringstream list(dirs);
  std::string dir;
  while (std::getline(list, dir, ':')) {
    if (dir.empty()) continue;
    const fs::path candidate = fs::path(dir) / "ser2net";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

Ser2net::Ser2net(const fs::path& dir, const std::string& tty, bool charDelay)
    : dir_(dir), charDelay_(charDelay) {
  // A free port may be taken by another test before ser2net binds it: then
  // again on others.
  for (int attempt = 1;; ++attempt) {
    rawPort_ = FreeLoopbackPort();
    telnetPort_ = FreeLoopbackPort();
    // Nothing holds a free port once it is returned, so both calls may give the same one, and the
    // two accepters cannot share it.
    if (telnetPort_ == rawPort_) continue;
    try {
      Start(tty);
      return;
    } catch (const std::runtime_error&) {
      if (attempt == 3) throw;
    }
  }
}

Ser2net::~Ser2net() { Stop(); }

std::string Ser2net::PortName(Accepter accepter) const {
  return accepter == Accepter::kRaw ? "tcp:127.0.0.1:" + std::to_string(rawPort_)
                                    : "rfc2217:127.0.0.1:" + std::to_string(telnetPort_);
}

void Ser2net::Stop() {
  child::Stop(pid_, pidFd_.Get(), SIGTERM);
  pid_ = -1;
  pidFd_.Reset();
}

void Ser2net::Start(const std::string& tty) {
  const fs::path config = dir_ / "ser2net.yaml";
  const fs::path log = dir_ / "ser2net.log";
  {
    // The enclosing block closes the stream, so the file is written out before ser2net starts and
    // reads it.
    std::ofstream out(config, std::ios::trunc);
    std::string connector = "  connector: serialdev," + tty + ",9600n82,local\n";
    if (!charDelay_) connector += "  options:\n    chardelay: false\n";
    out << "connection: &raw\n"
        << "  accepter: tcp,127.0.0.1," << rawPort_ << "\n"
        << connector << "connection: &rfc2217\n"
        << "  accepter: telnet(rfc2217),tcp,127.0.0.1," << telnetPort_ << "\n"
        << connector;
    if (!out) throw std::runtime_error("cannot write " + config.string());
  }
  const std::string program = Program();
  std::vector<std::string> words = {program,         "-n", "-c",
                                    config.string(), "-P", (dir_ / "ser2net.pid").string()};
  std::vector<char*> argv = child::Pointers(words);
  child::SpawnActions actions;
  // Appending keeps the output of earlier starts in the log. Standard error is duplicated from
  // standard output afterwards, so both end up in the file.
  posix_spawn_file_actions_addopen(actions.Get(), STDOUT_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(actions.Get(), STDOUT_FILENO, STDERR_FILENO);
  pid_ = actions.Spawn(program, argv, environ, "ser2net (" + program + ")");
  pidFd_.Reset(child::OpenPidFd(pid_));

  const auto deadline = child::Clock::now() + kPatience;
  // The wait of up to 20 ms for the child's end also paces the polling, and a child that dies
  // early is noticed without waiting for the deadline.
  while (!Listening(rawPort_) || !Listening(telnetPort_)) {
    const bool ended = child::AwaitEnd(pid_, pidFd_.Get(), Millis(20)).has_value();
    if (ended || child::Clock::now() >= deadline) {
      if (!ended) Stop();
      pid_ = -1;
      // The constructor catches this type to try again on other ports.
      throw std::runtime_error("ser2net did not listen on ports " + std::to_string(rawPort_) +
                               " and " + std::to_string(telnetPort_) + "; its log:\n" + Slurp(log));
    }
  }
}

}  // namespace zev::e2e
