#pragma once

#include <span>
#include <string_view>

// The verbs of tessary-diskimage, one file each. Each takes the arguments after the verb and
// throws ToolError on any failure; returning means success.
namespace diskimage::verbs {

using Arguments = std::span<const std::string_view>;

// info -plist
void info(Arguments arguments);
// isencrypted PATH -plist
void isEncrypted(Arguments arguments);
// create -size Ng -type SPARSEBUNDLE -fs APFS -volname NAME -encryption AES-256 -stdinpass PATH
void create(Arguments arguments);
// attach PATH -stdinpass -nobrowse -noautoopen -plist
void attach(Arguments arguments);
// detach /dev/diskN
void detach(Arguments arguments);
// chpass PATH -oldstdinpass -newstdinpass
void changePassword(Arguments arguments);

}  // namespace diskimage::verbs
