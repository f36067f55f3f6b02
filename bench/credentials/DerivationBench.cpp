// One app-password derivation by PasswordRecord::derive against the openssl command doing the
// same PBKDF2-HMAC-SHA256 (32 bytes, 600000 iterations), interleaved round by round so that
// both see the same machine load. The command's time includes starting the process.
//   credentials_derivation [ROUNDS]

#include "LockCore/PasswordRecord.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using lockcore::PasswordRecord;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kPassword = "Bench-Pass-42";

// Upper-case hex, as the openssl command prints it.
std::string hex(const std::vector<std::uint8_t>& bytes, std::string_view separator) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t index = 0; index < bytes.size(); ++index) {
    if (index != 0) text += separator;
    text += kDigits[bytes[index] >> 4];
    text += kDigits[bytes[index] & 0xf];
  }
  return text;
}

// Runs the openssl command and returns what it printed, without the line end.
std::string runOpenssl(const std::vector<std::uint8_t>& salt) {
  std::string pass = "pass:";
  pass += kPassword;
  std::string hexSalt = "hexsalt:";
  hexSalt += hex(salt, "");
  const std::string iterations = "iter:" + std::to_string(PasswordRecord::kRounds);
  std::vector<std::string> arguments{"openssl", "kdf",     "-keylen", "32",      "-kdfopt",  "digest:SHA256", "-kdfopt",
                                     pass,      "-kdfopt", hexSalt,   "-kdfopt", iterations, "PBKDF2"};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  int output[2];
  if (::pipe(output) != 0) std::exit(1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, output[0]);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, "openssl", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(output[1]);
  if (spawned != 0) {
    std::fprintf(stderr, "cannot start openssl\n");
    std::exit(1);
  }
  std::string printed;
  char chunk[256];
  for (ssize_t count; (count = ::read(output[0], chunk, sizeof chunk)) > 0;) {
    printed.append(chunk, static_cast<std::size_t>(count));
  }
  ::close(output[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "openssl kdf failed\n");
    std::exit(1);
  }
  while (!printed.empty() && (printed.back() == '\n' || printed.back() == '\r')) printed.pop_back();
  return printed;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  std::vector<std::uint8_t> salt(PasswordRecord::kSaltBytes);
  for (std::size_t index = 0; index < salt.size(); ++index) {
    salt[index] = static_cast<std::uint8_t>(index * 7);
  }

  std::vector<double> ours;
  std::vector<double> theirs;
  std::printf("round  derive (ms)  openssl kdf (ms)\n");
  for (int round = 0; round < rounds; ++round) {
    double derived = 0;
    double command = 0;
    std::string ourDigest;
    std::string theirDigest;
    // Alternate who goes first, so neither always runs on a warmer or cooler machine.
    for (int turn = 0; turn < 2; ++turn) {
      const Clock::time_point start = Clock::now();
      if ((turn + round) % 2 == 0) {
        const std::vector<std::uint8_t> digest = PasswordRecord::derive(kPassword, salt, PasswordRecord::kRounds);
        derived = millisecondsSince(start);
        ourDigest = hex(digest, ":");
      } else {
        theirDigest = runOpenssl(salt);
        command = millisecondsSince(start);
      }
    }
    if (ourDigest != theirDigest) {
      std::fprintf(stderr, "the digests differ\n");
      return 1;
    }
    ours.push_back(derived);
    theirs.push_back(command);
    std::printf("%5d  %11.1f  %16.1f\n", round + 1, derived, command);
  }
  const double ratio = median(ours) / median(theirs);
  std::printf("median %11.1f  %16.1f\n", median(ours), median(theirs));
  std::printf("ratio derive / openssl kdf: %.3f (goal <= 1.05) %s\n", ratio, ratio <= 1.05 ? "met" : "NOT MET");
  return 0;
}
