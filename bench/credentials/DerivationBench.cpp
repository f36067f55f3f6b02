// One app-password derivation by PasswordRecord::derive against OpenSSL's PKCS5_PBKDF2_HMAC
// called in this process with the same parameters (PBKDF2-HMAC-SHA256, 32 bytes, the record's
// rounds), in CPU time, interleaved round by round so that both see the same machine load. The
// ratio is the median of the rounds' ratios.
//   credentials_derivation [ROUNDS]

#include "Figures.h"

#include "LockCore/PasswordRecord.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

using lockcore::PasswordRecord;
using namespace tessary::bench;

constexpr std::string_view kPassword = "Bench-Pass-42";
constexpr double kGoal = 1.02;

std::vector<std::uint8_t> opensslDerive(const std::vector<std::uint8_t>& salt) {
  std::vector<std::uint8_t> digest(32);
  if (PKCS5_PBKDF2_HMAC(kPassword.data(), static_cast<int>(kPassword.size()), salt.data(),
                        static_cast<int>(salt.size()), static_cast<int>(PasswordRecord::kRounds), EVP_sha256(),
                        static_cast<int>(digest.size()), digest.data()) != 1) {
    std::fprintf(stderr, "OpenSSL's PBKDF2 failed\n");
    std::exit(1);
  }
  return digest;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  std::vector<std::uint8_t> salt(PasswordRecord::kSaltBytes);
  for (std::size_t index = 0; index < salt.size(); ++index) salt[index] = static_cast<std::uint8_t>(index * 7);

  std::vector<double> ours;
  std::vector<double> reference;
  std::printf("round  derive (CPU ms)  OpenSSL PBKDF2 in process (CPU ms)\n");
  for (int round = 0; round < rounds; ++round) {
    double derived = 0;
    double direct = 0;
    std::vector<std::uint8_t> ourDigest;
    std::vector<std::uint8_t> theirDigest;
    // Alternate who goes first, so neither always runs on a warmer or cooler machine.
    for (int turn = 0; turn < 2; ++turn) {
      const double start = cpuMilliseconds();
      if ((turn + round) % 2 == 0) {
        ourDigest = PasswordRecord::derive(kPassword, salt, PasswordRecord::kRounds);
        derived = cpuMilliseconds() - start;
      } else {
        theirDigest = opensslDerive(salt);
        direct = cpuMilliseconds() - start;
      }
    }
    if (ourDigest != theirDigest) {
      std::fprintf(stderr, "the digests differ\n");
      return 1;
    }
    ours.push_back(derived);
    reference.push_back(direct);
    std::printf("%5d  %15.1f  %34.1f\n", round + 1, derived, direct);
  }
  std::printf("median %14.1f  %34.1f\n", median(ours), median(reference));
  return printVerdict("derive / OpenSSL PBKDF2 in process (CPU)", medianRatio(ours, reference), "<=", kGoal) ? 0 : 2;
}
