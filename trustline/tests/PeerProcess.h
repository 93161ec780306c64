// Runs a validation server as its own process for one test and hands back
// the port it listens on: the scripted one (cva_test_peer), which also keeps
// the requests it read, or any program that prints its port on its first
// line (the slow Python peer).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "TestSupport.h"

class PeerProcess {
 public:
  // One script line per connection the peer is to serve.
  explicit PeerProcess(const std::vector<std::string>& connections);
  // The program and its arguments.
  struct Command {
    std::vector<std::string> argv;
  };
  explicit PeerProcess(const Command& command);
  ~PeerProcess();

  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  int port() const { return port_; }
  // The frame the peer read on connection n (empty when none).
  testing_support::Bytes Request(int n) const;

 private:
  void Start(const std::vector<std::string>& argv);

  std::string dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// A port on 127.0.0.1 where nothing listens.
int RefusingPort();
