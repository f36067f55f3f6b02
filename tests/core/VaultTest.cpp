/*
 * Tests the Vault record. make gives each vault a fresh id, and equality covers every field.
 * Encoding writes id, name, path and an optional passwordKind in that order, with an upper-case
 * id. Decoding accepts lower-case ids, null or absent kinds, unknown keys and any key order. A
 * missing or wrongly typed field, an inexact kind name or a non-object document is a
 * DecodingError.
 */
#include "LockCore/Vault.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lockcore {
namespace {

// A vault with a fixed id, so two calls with the same kind compare equal.
Vault sample(std::optional<PasswordKind> kind) {
  return Vault{*Uuid::fromString("0a1b2c3d-4e5f-4a6b-8c7d-9e0fa1b2c3d4"), "Documents",
               "/home/a/.Tessary-Documents.sparsebundle", kind};
}

TEST(VaultTest, MakeGivesEachRecordItsOwnId) {
  // Same name, path and kind as first: only the random id can tell the two apart.
  const Vault first = Vault::make("Docs", "/home/a/.Tessary-Docs.sparsebundle", PasswordKind::digits);
  const Vault second = Vault::make("Docs", "/home/a/.Tessary-Docs.sparsebundle", PasswordKind::digits);
  EXPECT_EQ(first.name, "Docs");
  EXPECT_EQ(first.path, "/home/a/.Tessary-Docs.sparsebundle");
  EXPECT_EQ(first.passwordKind, PasswordKind::digits);
  EXPECT_NE(first.id, second.id);
  // Differing ids alone make the records unequal.
  EXPECT_NE(first, second);
}

TEST(VaultTest, EqualityComparesEveryField) {
  EXPECT_EQ(sample(std::nullopt), sample(std::nullopt));
  EXPECT_EQ(sample(PasswordKind::letters), sample(PasswordKind::letters));
  EXPECT_NE(sample(std::nullopt), sample(PasswordKind::digits));
  EXPECT_NE(sample(PasswordKind::letters), sample(PasswordKind::digits));
  Vault renamed = sample(std::nullopt);
  // A case change in the name alone is enough to differ.
  renamed.name = "documents";
  EXPECT_NE(renamed, sample(std::nullopt));
}

TEST(VaultTest, EncodesKeysInOrderWithAnUpperCaseId) {
  EXPECT_EQ(encodeJson(toJson(sample(PasswordKind::alphanumericSymbols))),
            R"({"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0FA1B2C3D4","name":"Documents",)"
            R"("path":"\/home\/a\/.Tessary-Documents.sparsebundle",)"
            R"("passwordKind":"alphanumericSymbols"})");
  // Without a kind, the key is left out entirely, not written as null.
  EXPECT_EQ(encodeJson(toJson(sample(std::nullopt))),
            R"({"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0FA1B2C3D4","name":"Documents",)"
            R"("path":"\/home\/a\/.Tessary-Documents.sparsebundle"})");
}

TEST(VaultTest, RoundTripsEveryKindAndNone) {
  std::vector<std::optional<PasswordKind>> kinds{std::nullopt};
  kinds.insert(kinds.end(), kAllPasswordKinds.begin(), kAllPasswordKinds.end());
  for (const std::optional<PasswordKind> kind : kinds) {
    // The name mixes non-ASCII, quotes and a newline, and the path has a space, so all of these
    // must survive encoding and decoding.
    Vault vault = Vault::make("金庫 \"ü\"\n", "/tmp/a b/.Tessary-x.sparsebundle", kind);
    EXPECT_EQ(vaultFromJson(parseJson(encodeJson(toJson(vault)))), vault);
  }
}

TEST(VaultTest, DecodesLowerCaseIdsAndNullKinds) {
  // The path here uses plain "/" where the encoder would write "\/"; the parser reads both.
  const Vault decoded =
      vaultFromJson(parseJson(R"({"id":"0a1b2c3d-4e5f-4a6b-8c7d-9e0fa1b2c3d4","name":"Documents",)"
                              R"("path":"/home/a/.Tessary-Documents.sparsebundle","passwordKind":null})"));
  EXPECT_EQ(decoded, sample(std::nullopt));
  // Written again, the absent kind is left out rather than written as null.
  EXPECT_FALSE(toJson(decoded).contains("passwordKind"));

  // Keys come in another order along with an unknown key, so decoding must find members by name
  // and ignore the rest.
  const Vault withExtraKey = vaultFromJson(
      parseJson(R"({"path":"/home/a/.Tessary-Documents.sparsebundle","unknown":1,"passwordKind":"letters",)"
                R"("name":"Documents","id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0FA1B2C3D4"})"));
  EXPECT_EQ(withExtraKey, sample(PasswordKind::letters));
}

TEST(VaultTest, RejectsMissingOrMalformedFields) {
  const std::string id = R"("id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0FA1B2C3D4")";
  const std::string name = R"("name":"Documents")";
  const std::string path = R"("path":"/v.sparsebundle")";
  // Each document breaks exactly one rule. The id is missing, null, numeric or not in the standard
  // UUID form; the name is missing or not a string; the path is missing or an array; the kind is
  // not an exact raw value or not a string; or the top level is not an object.
  const std::vector<std::string> documents{
      "{" + name + "," + path + "}",
      R"({"id":null,)" + name + "," + path + "}",
      R"({"id":42,)" + name + "," + path + "}",
      R"({"id":"",)" + name + "," + path + "}",
      R"({"id":"not-a-uuid",)" + name + "," + path + "}",
      R"({"id":"{0A1B2C3D-4E5F-4A6B-8C7D-9E0FA1B2C3D4}",)" + name + "," + path + "}",
      R"({"id":"0A1B2C3D4E5F4A6B8C7D9E0FA1B2C3D4",)" + name + "," + path + "}",
      "{" + id + "," + path + "}",
      "{" + id + R"(,"name":null,)" + path + "}",
      "{" + id + R"(,"name":7,)" + path + "}",
      "{" + id + "," + name + "}",
      "{" + id + "," + name + R"(,"path":["/v"]})",
      "{" + id + "," + name + "," + path + R"(,"passwordKind":"Digits"})",
      "{" + id + "," + name + "," + path + R"(,"passwordKind":""})",
      "{" + id + "," + name + "," + path + R"(,"passwordKind":"digits "})",
      "{" + id + "," + name + "," + path + R"(,"passwordKind":0})",
      "{" + id + "," + name + "," + path + R"(,"passwordKind":["digits"]})",
      "[]",
      R"("Documents")",
      "null",
  };
  for (const std::string& document : documents) {
    // Every broken document must fail with DecodingError, not with another exception or a partly
    // filled Vault.
    EXPECT_THROW(vaultFromJson(parseJson(document)), DecodingError) << document;
  }
}

}  // namespace
}  // namespace lockcore
