// Park sharing by plain files: one ".jibpark" file carries a released park, its owner and
// its picture, so a player can hand the park to a friend who rides it as a visited park.
//
// The file is JSON:
//   {"format":"jibpark-park","version":1,
//    "owner":{"userName":..,"displayName":..,"wear":..,"trick":..,"class":..},
//    "park":"<the park file's text, unchanged>",
//    "picture":"<Base64 of a JPEG, may be empty>",
//    "released":"MM/dd/yyyy HH:mm:ss"}
//
// A file from outside is untrusted: Read checks every field and the park inside it, mends
// what can be mended (unknown kinds skipped, a broken picture dropped, an odd material id
// set to 0) and refuses the rest with a reason a player can read.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng {
struct Texture;
}

namespace ParkShare {

constexpr const char* kFormat = "jibpark-park";
constexpr int kVersion = 1;
constexpr const char* kExtension = ".jibpark";
// Folder of the data folder that holds imported parks.
constexpr const char* kFolder = "parks";

constexpr size_t kMaxFileBytes = 4u * 1024 * 1024;
constexpr size_t kMaxObjects = 150;
constexpr size_t kMaxNameChars = 64;        // user and display names, in bytes of UTF-8
constexpr size_t kMaxCodeChars = 2048;      // wear and trick strings
// Park bounds: the ground is 600 x 600 around the centre; removed objects wait at y -100.
constexpr float kMaxAbsXZ = 300.0f;
constexpr float kMinY = -100.0f, kMaxY = 100.0f;
constexpr float kMaxScale = 10.0f, kMinScale = 0.01f;

struct Owner {
  std::string userName;     // unique key of the owner
  std::string displayName;  // shown in the park list
  std::string wear;         // wear code
  std::string trick;        // trick string
  std::string cls = "N";    // class letter
};

struct SharedPark {
  Owner owner;
  std::string parkJson;            // a park text the park editor deploys
  std::vector<uint8_t> pictureJpeg;  // empty when the file had none or a broken one
  std::string released;            // date text
  std::vector<std::string> notes;  // what was mended while reading, one line each
};

// The file's text for a park.
std::string Write(const SharedPark& park);

// Reads a file's text. nullopt with *why set when the file is refused.
std::optional<SharedPark> Read(const std::string& text, std::string* why);

// Reads and checks a file from disk (size first). nullopt with *why when refused.
std::optional<SharedPark> ReadFile(const std::string& path, std::string* why);

// Copies a checked file into <data>/parks/ under a name made from the owner's user name
// (letters, digits, '-' and '_' only). Returns the stored path, or nullopt with *why.
// The player's own store and park file are never touched.
std::optional<std::string> Import(const std::string& path, std::string* why);

// Where the imported park of an owner is kept: <data>/parks/<safe user name>.jibpark.
std::string ImportedPath(const std::string& userName);

// The imported park of an owner, when there is a sound one of exactly that owner.
std::optional<SharedPark> ReadImported(const std::string& userName);

// Every sound park in <data>/parks/, newest first (by release date, then by name). Files
// that fail the checks are skipped with a log line and left where they are.
std::vector<SharedPark> ListImported();

// A name safe as a file name: letters, digits, '-' and '_' of `name`, at most 40, or "park".
std::string SafeFileStem(const std::string& name);

// Whether bytes start and end like a JPEG and decode as one.
bool IsJpeg(const std::vector<uint8_t>& bytes);

// A JPEG as a texture under `path`; nullptr when the bytes are not a sound JPEG.
std::shared_ptr<eng::Texture> DecodeJpeg(const std::vector<uint8_t>& bytes, const std::string& path);

}  // namespace ParkShare

namespace ParkShare {

// The player's park, as a shared park: the park file, the owner from DB, the park picture
// (park_<user id>.jpg) when there is one, and the release date. nullopt with *why when the
// park is not released or has no park file.
std::optional<SharedPark> FromPlayer(std::string* why);

// The command-line forms (--export-park F, --import-park F): print what happened and
// return the exit code (0 done, 1 refused).
int ExportCommand(const std::string& path);
int ImportCommand(const std::string& path);

// A park file dropped on the window: imported, and the player told in a dialog what
// happened (the park list is rebuilt on its next opening).
void ImportDropped(const std::string& path);

}  // namespace ParkShare
