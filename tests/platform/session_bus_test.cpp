// SPDX-License-Identifier: GPL-3.0-or-later
// A window's start keeps libdbus from autolaunching a session bus only when
// none is running: a player's own bus, named in the environment or at its
// usual socket, must still be the one SDL talks to.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/sdl/sdl_start.h"

namespace {

class SessionBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/sorvelin-bus-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (socket_ >= 0) close(socket_);
    std::remove((dir_ + "/bus").c_str());
    rmdir(dir_.c_str());
  }
  // A listening unix socket at DIR/bus, as a running bus leaves it.
  void ListenAtBus() {
    socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket_, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = dir_ + "/bus";
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(
        bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address),
        0);
    ASSERT_EQ(listen(socket_, 1), 0);
  }
  void PlainFileAtBus() {
    std::FILE* f = std::fopen((dir_ + "/bus").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  std::string dir_;
  int socket_ = -1;
};

TEST_F(SessionBusTest, KnownOnlyWhereLibdbusWouldFindOne) {
  using sorvelin_sdl::SessionBusKnown;
  const std::string missing = dir_ + "/nowhere";
  // Named in the environment: whatever else there is.
  EXPECT_TRUE(SessionBusKnown("unix:path=/run/user/1000/bus", nullptr));
  EXPECT_TRUE(SessionBusKnown("unix:path=/x", missing.c_str()));
  // Neither named nor at the runtime folder's socket: it would autolaunch.
  EXPECT_FALSE(SessionBusKnown(nullptr, nullptr));
  EXPECT_FALSE(SessionBusKnown("", ""));
  EXPECT_FALSE(SessionBusKnown(nullptr, missing.c_str()));
  EXPECT_FALSE(SessionBusKnown(nullptr, dir_.c_str()));
  // A file that is not a socket is no bus.
  PlainFileAtBus();
  EXPECT_FALSE(SessionBusKnown(nullptr, dir_.c_str()));
  std::remove((dir_ + "/bus").c_str());
  ListenAtBus();
  EXPECT_TRUE(SessionBusKnown(nullptr, dir_.c_str()));
  EXPECT_TRUE(SessionBusKnown("", dir_.c_str()));
}

}  // namespace
