// What a desktop entry's Exec line runs: wrappers looked through, scripts and interpreters, the
// names a program is reached by, sandboxed entries.
#include "platform/linux/Interpreter.h"
#include "platform/linux/LaunchCommand.h"
#include "platform/linux/LaunchWrappers.h"
#include "platform/linux/StartName.h"
#include "fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace corvina {
namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::string>;

// Each case gives an Exec word list and the words left once env, nice, ionice, taskset, nohup,
// setsid, prime-run and simple sh -c strings are stripped. Anything a shell would have to
// interpret stays as written.
TEST(LaunchWrappersTest, LooksThroughToTheProgramThatRuns) {
  struct Case {
    const char* description;
    Words exec;
    Words runs;
  };
  const Case cases[] = {
      {"env with assignments", {"env", "LANG=C", "tool", "%U"}, {"tool", "%U"}},
      {"env with options", {"/usr/bin/env", "-u", "HOME", "-C", "/tmp", "A=b", "tool"}, {"tool"}},
      {"nested wrappers", {"nice", "-n", "5", "ionice", "-c", "3", "tool", "--flag"}, {"tool", "--flag"}},
      {"a wrapper's operand", {"taskset", "-c", "0-3", "tool"}, {"tool"}},
      {"wrappers without options", {"nohup", "setsid", "-f", "prime-run", "tool", "x"}, {"tool", "x"}},
      {"options ended by --", {"env", "--", "tool"}, {"tool"}},
      {"a shell's one plain command", {"sh", "-c", "exec tool --flag \"$@\"", "sh", "%U"}, {"tool", "--flag"}},
      {"assignments before the command", {"bash", "-c", "FOO=1 exec tool arg"}, {"tool", "arg"}},
      {"a wrapper in the shell's command", {"env", "sh", "-c", "exec nice tool"}, {"tool"}},
      {"a script with more than one command stays the shell's",
       {"sh", "-c", "cd /opt/app && ./run", "%f"},
       {"sh", "-c", "cd /opt/app && ./run", "%f"}},
      {"an expansion is the shell's", {"sh", "-c", "tool $HOME"}, {"sh", "-c", "tool $HOME"}},
      {"exec under another name is the shell's", {"sh", "-c", "exec -a name tool"}, {"sh", "-c", "exec -a name tool"}},
      {"an unbalanced quote is the shell's", {"sh", "-c", "tool 'x"}, {"sh", "-c", "tool 'x"}},
      {"a plain program", {"/usr/bin/tool", "%u"}, {"/usr/bin/tool", "%u"}},
      {"nothing left to run", {"env", "A=b"}, {}},
      {"no words", {}, {}},
  };
  // lookThroughWrappers also keeps trailing field codes such as %U, because they belong to the
  // program that runs.
  for (const auto& [description, exec, runs] : cases) {
    EXPECT_EQ(lookThroughWrappers(exec), runs) << description;
  }
}

// A version after the interpreter's name still counts (python3.11, perl5.36.0, lua5.4), but a name
// that goes on with a dash or more letters does not (python3-config, node-gyp, javac, bashbug).
TEST(InterpreterTest, KnowsInterpretersWithTheirVersions) {
  for (const char* name : {"/usr/bin/python3.11", "python3", "/usr/bin/perl", "perl5.36.0", "ruby3.1", "node",
                           "/usr/lib/jvm/java-17-openjdk-amd64/bin/java", "/usr/bin/dash", "bash", "lua5.4"}) {
    EXPECT_TRUE(isInterpreter(name)) << name;
  }
  for (const char* name : {"/usr/bin/vim.basic", "shred", "python3-config", "javac", "node-gyp", "bashbug",
                           "/usr/lib/firefox-esr/firefox-esr"}) {
    EXPECT_FALSE(isInterpreter(name)) << name;
  }
}

// A folder of programs: real files and links between them, as packages install them.
class ProgramFolder : public testing::Test {
protected:
  // Every fixture starts with empty bin and lib folders under its own temporary root.
  ProgramFolder() {
    fs::create_directories(root_ / "bin");
    fs::create_directories(root_ / "lib");
  }

  // Writes the content and replaces the mode with read, write and execute for the owner only, so
  // the file can be run as a program.
  std::string file(const std::string& relative, const std::string& content) const {
    const fs::path path = root_ / relative;
    std::ofstream(path) << content;
    fs::permissions(path, fs::perms::owner_all);
    return path.string();
  }
  // The target is stored exactly as given, so a relative one such as "../lib/shared" resolves from
  // the link's own folder.
  std::string link(const std::string& relative, const std::string& target) const {
    fs::create_symlink(target, root_ / relative);
    return (root_ / relative).string();
  }
  // Only joins the path to the root and never touches the disk.
  std::string path(const std::string& relative) const { return (root_ / relative).string(); }
  // Resolves every link and throws if the program does not exist.
  static std::string canonical(const std::string& program) { return fs::canonical(program).string(); }

private:
  tessary::test::TemporaryFolder folder_{"tessary-programs"};
  // Initialised from folder_, which is declared first, so folder_ is built before root_ reads it.
  const fs::path& root_ = folder_.path();
};

class StartNameTest : public ProgramFolder {};

TEST_F(StartNameTest, AProgramRunsUnderTheNamesTheEntryReachesItBy) {
  // Four names are set up: tool-a links relatively and tool-b absolutely to the same file, ta
  // links to tool-a, and copy is a separate file with the same bytes.
  const std::string shared = file("lib/shared", "a program, not a script");
  link("bin/tool-a", "../lib/shared");
  link("bin/tool-b", path("lib/shared"));
  link("bin/ta", "tool-a");
  file("bin/copy", "a program, not a script");

  // Reached through a link, the program's name is the link's name and it is not direct. Started by
  // its own path, it is direct.
  const StartName toolA = StartName::of(path("bin/tool-a"), canonical(shared));
  EXPECT_EQ(toolA.names, Words{"tool-a"});
  EXPECT_FALSE(toolA.direct);
  const StartName sharedItself = StartName::of(shared, canonical(shared));
  EXPECT_TRUE(sharedItself.direct);

  struct Case {
    const char* description;
    StartName process;
    // A reference is enough here, because toolA and sharedItself outlive the table.
    const StartName& entry;
    bool runs;
  };
  // A name matches when the path reaches the entry's name, even through a further link such as ta.
  // A second link name to the same file does not match, nor does a copy, even with equal content.
  const Case cases[] = {
      {"the entry's name", StartName::of(path("bin/tool-a"), canonical(shared)), toolA, true},
      {"another name of the same file", StartName::of(path("bin/tool-b"), canonical(shared)), toolA, false},
      {"a link to the entry's name", StartName::of(path("bin/ta"), canonical(shared)), toolA, true},
      {"the file itself", StartName::of(shared, canonical(shared)), toolA, true},
      {"a copy is another file", StartName::of(path("bin/copy"), canonical(shared)), toolA, false},
      {"a bare name found nowhere, the entry's", StartName::named("tool-a", canonical(shared)), toolA, true},
      {"a bare name found nowhere, another", StartName::named("Web Content", canonical(shared)), toolA, false},
      // A multi-call binary: started under a name it links, it is that name, not the binary.
      {"an entry of the file itself, another name", StartName::of(path("bin/tool-b"), canonical(shared)), sharedItself,
       false},
      {"an entry of the file itself, the file", StartName::of(shared, canonical(shared)), sharedItself, true},
  };
  for (const auto& [description, process, entry, runs] : cases) {
    EXPECT_EQ(process.runs(entry), runs) << description;
  }
}

class LaunchCommandTest : public ProgramFolder {};

// Here env and A=b are dropped and the program becomes the link's target, while the name stays
// tool-a. The option --new and the field code %U are left out, which leaves only "document" as a
// fixed word.
TEST_F(LaunchCommandTest, FindsTheProgramItsNameAndTheFixedWords) {
  const std::string shared = file("lib/shared", "a program, not a script");
  link("bin/tool-a", "../lib/shared");
  const auto command = LaunchCommand::fromWords(Words{"env", "A=b", path("bin/tool-a"), "--new", "document", "%U"});
  ASSERT_TRUE(command);
  EXPECT_EQ(command->program, canonical(shared));
  EXPECT_EQ(command->programName.names, Words{"tool-a"});
  EXPECT_EQ(command->fixedWords, Words{"document"});
  EXPECT_TRUE(command->script.empty());
  EXPECT_FALSE(command->interpreter);
  EXPECT_FALSE(command->sandboxed());

  // A program that does not exist, a wrapper with nothing after it and an empty list all give no
  // command.
  EXPECT_FALSE(LaunchCommand::fromWords(Words{path("bin/no-such-program"), "%f"}));
  EXPECT_FALSE(LaunchCommand::fromWords(Words{"env", "-i"}));
  EXPECT_FALSE(LaunchCommand::fromWords(Words{}));
}

TEST_F(LaunchCommandTest, AScriptRunsOnItsInterpreterWithItsPath) {
  const std::string perl = canonical("/usr/bin/perl");
  // For a script, the program is its #! interpreter and script records the path the interpreter is
  // given.
  const std::string launcher = file("bin/launcher", "#!/bin/sh\nexec true\n");
  // The env in this #! line is looked through, so the program is perl.
  const std::string tool = file("lib/tool.pl", "#!/usr/bin/env perl\nprint 1;\n");
  link("bin/tool", "../lib/tool.pl");
  // Spaces after "#!" and trailing spaces are dropped when the line is split into words.
  const std::string options = file("lib/options", "#! /usr/bin/perl  -w \n");

  const auto wrapper = LaunchCommand::fromWords(Words{launcher, "%U"});
  ASSERT_TRUE(wrapper);
  EXPECT_EQ(wrapper->program, canonical("/bin/sh"));
  EXPECT_EQ(wrapper->programName.names, Words{"sh"});
  EXPECT_EQ(wrapper->script, Words{launcher});
  EXPECT_TRUE(wrapper->interpreter);

  // Through a link, both the link's path and the file's canonical path are recorded as script
  // paths.
  const auto linked = LaunchCommand::fromWords(Words{path("bin/tool"), "extra"});
  ASSERT_TRUE(linked);
  EXPECT_EQ(linked->program, perl);
  // Started through the link, the interpreter sees the link's path; through the file, its own.
  EXPECT_EQ(linked->script, (Words{path("bin/tool"), canonical(tool)}));
  EXPECT_EQ(linked->fixedWords, Words{"extra"});

  EXPECT_EQ(shebangOf(options), (Words{"/usr/bin/perl", "-w"}));
  EXPECT_FALSE(shebangOf(file("lib/plain", "no interpreter line")));
  ASSERT_EQ(::mkfifo(path("lib/fifo").c_str(), 0600), 0);
  EXPECT_FALSE(shebangOf(path("lib/fifo")));  // returns at once: nobody writes to it
}

TEST_F(LaunchCommandTest, AnInterpretersEntryKeepsTheWordsItRuns) {
  // A bare interpreter has no fixed words, since %f is a field code.
  const auto bare = LaunchCommand::fromWords(Words{"/usr/bin/perl", "%f"});
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->interpreter);
  EXPECT_FALSE(bare->hasFixedWords());

  // The option -w is not a fixed word, but the script path the interpreter always runs is.
  const auto script = LaunchCommand::fromWords(Words{"/usr/bin/perl", "-w", "/usr/share/tool/tool.pl", "%F"});
  ASSERT_TRUE(script);
  EXPECT_EQ(script->fixedWords, Words{"/usr/share/tool/tool.pl"});
  EXPECT_TRUE(script->hasFixedWords());

  // A script with more than one command is not looked through, so the program is sh and the
  // command string is its fixed word.
  const auto shell = LaunchCommand::fromWords(Words{"sh", "-c", "cd /opt/app && ./run"});
  ASSERT_TRUE(shell);
  EXPECT_EQ(shell->program, canonical("/bin/sh"));
  EXPECT_TRUE(shell->interpreter);
  EXPECT_EQ(shell->fixedWords, Words{"cd /opt/app && ./run"});
}

TEST_F(LaunchCommandTest, SandboxedEntriesAreKnownByTheirSandbox) {
  // The first word after flatpak's own options is the app ID, and the file-forwarding markers @@u
  // and @@ are skipped. No host program is resolved, so program stays empty.
  const auto flatpak =
      LaunchCommand::fromWords(Words{"/usr/bin/flatpak", "run", "--branch=stable", "--arch=x86_64", "--command=viewer",
                                     "--file-forwarding", "org.example.Viewer", "@@u", "%U", "@@"});
  ASSERT_TRUE(flatpak);
  EXPECT_EQ(flatpak->flatpakId, "org.example.Viewer");
  EXPECT_TRUE(flatpak->program.empty());

  // The snap name is the part of /snap/bin/notes.editor before the dot. "snap run notes" names the
  // same snap directly.
  const auto snap = LaunchCommand::fromWords(
      Words{"env", "BAMF_DESKTOP_FILE_HINT=/var/lib/snapd/desktop/applications/notes_notes.desktop",
            "/snap/bin/notes.editor", "%U"});
  ASSERT_TRUE(snap);
  EXPECT_EQ(snap->snapName, "notes");
  EXPECT_EQ(LaunchCommand::fromWords(Words{"/usr/bin/snap", "run", "notes"})->snapName, "notes");

  // The keys the sandboxes write into their exported entries come first.
  const std::string entry = file("lib/viewer.desktop",
                                 "[Desktop Entry]\nType=Application\nName=Viewer\nExec=/no/such/launcher %U\n"
                                 "X-Flatpak=org.example.Viewer\n");
  const auto fromFile = LaunchCommand::fromDesktopFile(QString::fromStdString(entry));
  ASSERT_TRUE(fromFile);
  EXPECT_EQ(fromFile->flatpakId, "org.example.Viewer");
}

}  // namespace
}  // namespace corvina
