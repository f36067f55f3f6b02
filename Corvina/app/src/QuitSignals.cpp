#include "app/QuitSignals.h"

#include <cerrno>
#include <system_error>
#include <sys/socket.h>
#include <unistd.h>

namespace corvina {
namespace {

// The write end for the handler; a plain int, as async-signal-safe code needs.
volatile std::sig_atomic_t signalSocket = -1;

extern "C" void forwardSignal(int signal) {
  const int savedErrno = errno;
  const auto number = static_cast<unsigned char>(signal);
  // Nothing else happens here: a full socket drops the byte, and the next one gets through.
  [[maybe_unused]] const ssize_t written = ::write(signalSocket, &number, 1);
  errno = savedErrno;
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, sockets_.data()) != 0) {
    throw std::system_error(errno, std::generic_category());
  }
  signalSocket = sockets_[0];
  notifier_ = new QSocketNotifier(sockets_[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::drain);

  struct sigaction action {};
  action.sa_handler = forwardSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t index = 0; index < kSignals.size(); ++index) {
    ::sigaction(kSignals[index], &action, &previous_[index]);
  }
}

QuitSignals::~QuitSignals() {
  for (std::size_t index = 0; index < kSignals.size(); ++index) {
    ::sigaction(kSignals[index], &previous_[index], nullptr);
  }
  signalSocket = -1;
  ::close(sockets_[0]);
  ::close(sockets_[1]);
}

void QuitSignals::drain() {
  unsigned char number = 0;
  while (::read(sockets_[1], &number, 1) == 1) emit quitRequested(number);
}

}  // namespace corvina
