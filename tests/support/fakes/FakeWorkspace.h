#pragma once

#include "platform/Workspace.h"

#include <QList>
#include <QSet>

#include <map>

namespace corvina::fakes {

// The running applications of a pretend session. An application quits when asked unless told
// to refuse; requests are recorded either way.
class FakeWorkspace final : public Workspace {
  Q_OBJECT

public:
  using Workspace::Workspace;

  // Starts an application instance, with a fresh pid unless one is given (a reused pid gets a
  // later start time); identifier absent = unidentified process.
  RunningApplication start(const std::optional<QString>& identifier, std::optional<pid_t> pid = std::nullopt);
  // The process ends on its own.
  void terminate(const RunningApplication& application);
  // The application ignores quit requests (or a save prompt keeps it open).
  void refuseQuit(const RunningApplication& application, bool refuse = true);
  // The application has a window the first quit request could not reach yet: asked again, it
  // quits, unless it refuses.
  void addLateWindow(const RunningApplication& application) { lateWindows_.insert(application.pid); }

  void announceLaunch(const RunningApplication& application) { emit applicationLaunched(application); }
  void announceActivation(const RunningApplication& application) { emit applicationActivated(application); }

  const QList<RunningApplication>& quitRequests() const noexcept { return quitRequests_; }
  const QList<RunningApplication>& repeatedQuitRequests() const noexcept { return repeatedQuitRequests_; }
  int quitRequestCount(const RunningApplication& application) const;
  const QList<ApplicationEntry>& restrictedEntries() const noexcept { return restrictedEntries_; }
  int listCount() const noexcept { return listCount_; }

  QList<RunningApplication> runningApplications() override;
  bool isTerminated(const RunningApplication& application) override;
  void requestQuit(const RunningApplication& application) override;
  bool requestQuitAgain(const RunningApplication& application) override;
  QCoro::Task<> setRestrictedEntries(QList<ApplicationEntry> entries) override;

private:
  std::map<pid_t, RunningApplication> running_;  // ordered by pid
  QSet<pid_t> refusing_;
  QSet<pid_t> lateWindows_;
  QList<RunningApplication> quitRequests_;
  QList<RunningApplication> repeatedQuitRequests_;
  QList<ApplicationEntry> restrictedEntries_;
  pid_t nextPid_ = 1000;
  std::uint64_t nextStartTime_ = 1;
  int listCount_ = 0;
};

}  // namespace corvina::fakes
