// One copy per game folder, through an abstract Unix socket that only the same user may knock on.
#include "platform/singleinstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace platform {

namespace {

sockaddr_un AddressFor(const std::string& key, socklen_t* length) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  char name[100];
  const int n = std::snprintf(name, sizeof name, "orvex-%u-%016zx", static_cast<unsigned>(getuid()),
                              std::hash<std::string>{}(key));
  // Abstract namespace: the leading NUL keeps it off the file system and it dies with the process.
  std::memcpy(addr.sun_path + 1, name, static_cast<std::size_t>(n));
  *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
  return addr;
}

}  // namespace

SingleInstance::SingleInstance(const std::string& key, std::function<void()> onKnock) {
  socklen_t length = 0;
  const sockaddr_un addr = AddressFor(key, &length);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), length) != 0 || listen(fd, 4) != 0) {
    close(fd);
    // Somebody holds the name: tell it, and end as the second copy.
    const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (client >= 0) {
      connect(client, reinterpret_cast<const sockaddr*>(&addr), length);
      close(client);
    }
    return;
  }
  if (pipe2(stopPipe_, O_CLOEXEC) != 0) {
    close(fd);
    return;
  }
  listener_ = fd;
  thread_ = std::thread([this, onKnock = std::move(onKnock)] {
    for (;;) {
      pollfd fds[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents) return;
      const int peer = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (peer < 0) continue;
      ucred cred{};
      socklen_t len = sizeof cred;
      // Only a copy started by the same user may bring our window forward.
      if (getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid()) onKnock();
      close(peer);
    }
  });
}

SingleInstance::~SingleInstance() {
  if (listener_ < 0) return;
  const char stop = 1;
  [[maybe_unused]] const auto written = write(stopPipe_[1], &stop, 1);
  thread_.join();
  close(listener_);
  close(stopPipe_[0]);
  close(stopPipe_[1]);
}

}  // namespace platform
