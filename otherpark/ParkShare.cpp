/*
 * Turns a park, its owner and its picture into one JSON text and back, and keeps imported parks as
 * files in the data folder. An import goes through ReadFile (size on disk), Read (header, owner,
 * picture, date) and checkPark (the park text), and the mended SharedPark is then written with
 * Write to the path ImportedPath gives. ReadImported and ListImported read those stored files
 * through the same checks. Export runs the other way: FromPlayer gathers the park from DB and
 * ExportCommand writes it. A refusal travels up as nullopt with a reason in why, while a mended
 * detail becomes a line in notes.
 */
#include "otherpark/ParkShare.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include "content/jibContent.h"
#include "data/Prefstash.h"
#include "engine/clock.h"
#include "engine/files.h"
#include "engine/graphics.h"
#include "engine/log.h"
#include "park/JibList.h"


namespace ParkShare {

namespace {

using nlohmann::json;

// A string field of at most `max` bytes; nullopt when absent or of another type.
std::optional<std::string> str(const json& o, const char* key, size_t max, std::string* why) {
  // The limit counts bytes, not characters: a kana takes three bytes in UTF-8, so a 64-byte name
  // holds at most 21 of them.
  auto it = o.find(key);
  if (it == o.end() || !it->is_string()) {
    if (why) *why = std::string("\"") + key + "\" is missing or not a text";
    return std::nullopt;
  }
  std::string s = it->get<std::string>();
  if (s.size() > max) {
    if (why) *why = std::string("\"") + key + "\" is too long";
    return std::nullopt;
  }
  return s;
}

// The cast matters where char is signed: the bytes of a UTF-8 character are 0x80 and up, would
// turn negative and count as below 0x20, and every Japanese name would be refused.
bool hasControlChars(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// Has to come before the bounds checks, since a NaN makes comparisons such as x > kMaxAbsXZ false
// and would pass them.
bool finite3(const eng::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Checks one park text and returns the mended text; nullopt with *why when refused.
std::optional<std::string> checkPark(const std::string& text, std::vector<std::string>& notes, std::string* why) {
  // FromJson accepts almost any JSON object, so the real checks are here. Only an unreadable text
  // or too many objects refuse the park; a bad object costs just itself, because the result is
  // built up from the records that pass.
  std::string inner;
  auto park = JibListForJson::FromJson(text, &inner);
  if (!park) {
    if (why) *why = "the park inside is not a park (" + inner + ")";
    return std::nullopt;
  }
  // Counts the records as they came, before unknown or broken ones are dropped.
  if (park->parkInfo.size() > kMaxObjects) {
    if (why) *why = "the park has " + std::to_string(park->parkInfo.size()) + " objects, more than " +
                    std::to_string(kMaxObjects);
    return std::nullopt;
  }
  const int materials = static_cast<int>(jibcontent::materialNames().size());
  if (park->idmg < 0 || park->idmg >= jibcontent::kFloorCount) {
    notes.push_back("floor " + std::to_string(park->idmg) + " is unknown, floor 0 is used");
    park->idmg = 0;
  }
  JibListForJson out;
  out.idmg = park->idmg;
  // Deploy ids already taken in this park. Records are found by this id in JibList, so it has to
  // be unique.
  std::set<int> ids;
  for (JJ r : park->parkInfo) {
    if (!jibcontent::hasKind(r.a)) {
      notes.push_back("object kind " + std::to_string(r.a) + " is unknown and was skipped");
      continue;
    }
    // The range is tested first, so only a valid id enters the set. The id is claimed before the
    // position is looked at: a second record with the same id is skipped even when the first one
    // is dropped further down.
    if (r.b < 0 || r.b > JibList::MaxDeployId || !ids.insert(r.b).second) {
      notes.push_back("object id " + std::to_string(r.b) + " is out of range or repeated, the object was skipped");
      continue;
    }
    bool okP = false, okR = false, okS = false;
    eng::Vec3 p = JibList::strToVec(r.c, eng::Vec3{0}, &okP);
    eng::Vec3 e = JibList::strToVec(r.d, eng::Vec3{0}, &okR);
    eng::Vec3 s = JibList::strToVec(r.e, eng::Vec3{1}, &okS);
    if (!okP || !okR || !okS || !finite3(p) || !finite3(e) || !finite3(s)) {
      notes.push_back("object " + std::to_string(r.b) + " has a broken position, turn or size and was skipped");
      continue;
    }
    // kMinY itself is allowed, because removed objects wait at that height and are part of a park
    // text.
    if (std::fabs(p.x) > kMaxAbsXZ || std::fabs(p.z) > kMaxAbsXZ || p.y < kMinY || p.y > kMaxY) {
      notes.push_back("object " + std::to_string(r.b) + " lies outside the park and was skipped");
      continue;
    }
    // The size is limited by its amount and keeps its sign, so a mirrored object stays mirrored:
    // -20 becomes -10, and 0 becomes 0.01. Turns are brought into 0 to 360: -450 leaves -90 after
    // fmod and ends as 270.
    for (int k = 0; k < 3; ++k) {
      float a = std::fabs(s[k]);
      if (a < kMinScale || a > kMaxScale) {
        notes.push_back("object " + std::to_string(r.b) + " had a size out of range, it was limited");
        s[k] = std::copysign(std::clamp(a, kMinScale, kMaxScale), s[k]);
      }
      e[k] = std::fmod(e[k], 360.0f);
      if (e[k] < 0) e[k] += 360.0f;
    }
    // Written back from the parsed numbers, so the mended park holds them in the form vecToStr
    // gives, whatever spacing or notation the file used.
    r.c = JibList::vecToStr(p);
    r.d = JibList::vecToStr(e);
    r.e = JibList::vecToStr(s);
    for (int* m : {&r.f, &r.g, &r.h, &r.i}) {
      if (*m < 0 || *m >= materials) {
        notes.push_back("object " + std::to_string(r.b) + " named an unknown material, material 0 is used");
        *m = 0;
      }
    }
    out.parkInfo.push_back(std::move(r));
  }
  // Warps come in pairs of consecutive records; a lone last one would have no partner.
  size_t warps = std::count_if(out.parkInfo.begin(), out.parkInfo.end(), [](const JJ& r) { return r.a == 59; });
  // Runs after the loop, since skipping a record above can be what leaves an odd number. With
  // three warps the last one goes and the first two stay. The loop counts down with n-- > 0
  // because n is unsigned and could not go below zero.
  if (warps % 2 == 1) {
    for (size_t n = out.parkInfo.size(); n-- > 0;) {
      if (out.parkInfo[n].a == 59) {
        out.parkInfo.erase(out.parkInfo.begin() + static_cast<long>(n));
        break;
      }
    }
    notes.push_back("a warp without its partner was skipped");
  }
  return out.ToJson();
}

}  // namespace

// Decodes the whole picture to find out, so it costs as much as loading it.
bool IsJpeg(const std::vector<uint8_t>& b) { return eng::Screen::decodeJpeg(b).has_value(); }

// The decoded image is moved into the texture; path is only a label here, nothing is read from it.
std::shared_ptr<eng::Texture> DecodeJpeg(const std::vector<uint8_t>& b, const std::string& path) {
  auto img = eng::Screen::decodeJpeg(b);
  if (!img) return nullptr;
  auto tex = std::make_shared<eng::Texture>();
  tex->path = path;
  tex->image = std::move(*img);
  return tex;
}

// Does no checking of its own. The park goes in as one string, so its text survives as it is and
// Read has to parse twice, first the file and then the park. The notes are not written.
std::string Write(const SharedPark& park) {
  json o;
  o["format"] = kFormat;
  o["version"] = kVersion;
  o["owner"] = json{{"userName", park.owner.userName},
                    {"displayName", park.owner.displayName},
                    {"wear", park.owner.wear},
                    {"trick", park.owner.trick},
                    {"class", park.owner.cls}};
  o["park"] = park.parkJson;
  // An empty string stands for "no picture", which Read accepts without adding a note.
  o["picture"] = park.pictureJpeg.empty() ? std::string() : PrefstashCrypto::Base64Encode(park.pictureJpeg);
  o["released"] = park.released;
  // Replace invalid UTF-8 instead of throwing: a display name may hold anything.
  return o.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The checks run from the outside in: size, JSON, format, version, owner, park. Only the picture
// and the release date may be missing or broken without the file being refused.
std::optional<SharedPark> Read(const std::string& text, std::string* why) {
  std::string dummy;
  if (!why) why = &dummy;
  if (text.size() > kMaxFileBytes) {
    *why = "the file is larger than " + std::to_string(kMaxFileBytes / (1024 * 1024)) + " MB";
    return std::nullopt;
  }
  // With exceptions switched off, a syntax error comes back as a discarded value, which has to be
  // tested before anything is looked up in it.
  json o = json::parse(text, nullptr, false);
  if (o.is_discarded() || !o.is_object()) {
    *why = "the file is not a park file (not JSON)";
    return std::nullopt;
  }
  auto fmt = o.find("format");
  if (fmt == o.end() || !fmt->is_string() || fmt->get<std::string>() != kFormat) {
    *why = "the file is not a park file (no \"format\": \"" + std::string(kFormat) + "\")";
    return std::nullopt;
  }
  auto ver = o.find("version");
  if (ver == o.end() || !ver->is_number_integer()) {
    *why = "the file has no version";
    return std::nullopt;
  }
  // Only the exact version is accepted, so raising kVersion also shuts out the parks already
  // stored in the data folder.
  if (ver->get<int64_t>() != kVersion) {
    *why = "the file was made by another version of the game (version " + std::to_string(ver->get<int64_t>()) + ")";
    return std::nullopt;
  }
  auto own = o.find("owner");
  if (own == o.end() || !own->is_object()) {
    *why = "the file names no owner";
    return std::nullopt;
  }
  SharedPark p;
  // Each field is read only when the one before it was sound, so why names the first bad field and
  // testing cl alone covers all five.
  auto un = str(*own, "userName", kMaxNameChars, why);
  auto dn = un ? str(*own, "displayName", kMaxNameChars, why) : std::nullopt;
  auto wr = dn ? str(*own, "wear", kMaxCodeChars, why) : std::nullopt;
  auto tr = wr ? str(*own, "trick", kMaxCodeChars, why) : std::nullopt;
  auto cl = tr ? str(*own, "class", 1, why) : std::nullopt;
  if (!cl) {
    *why = "the owner is damaged: " + *why;
    return std::nullopt;
  }
  // The name must survive SafeFileStem unchanged, so the stored file's stem is the user name
  // itself. This also refuses names of more than 40 characters, because the stem is cut there.
  if (un->empty() || SafeFileStem(*un) != *un) {
    *why = "the owner's user name may hold only letters, digits, '-' and '_'";
    return std::nullopt;
  }
  // The user name needs no test here, since the stem check above lets no control character
  // through.
  if (hasControlChars(*dn) || hasControlChars(*wr) || hasControlChars(*tr)) {
    *why = "the owner holds control characters";
    return std::nullopt;
  }
  // An empty class has to become N before the lookup below, as find on an empty string succeeds at
  // position 0.
  p.owner = Owner{*un, *dn, *wr, *tr, cl->empty() ? std::string("N") : *cl};
  static const std::string kClasses = "SABCDEFGN";
  if (kClasses.find(p.owner.cls) == std::string::npos) {
    p.notes.push_back("class \"" + p.owner.cls + "\" is unknown, N is used");
    p.owner.cls = "N";
  }
  auto pk = str(o, "park", kMaxFileBytes, why);
  if (!pk) return std::nullopt;
  auto park = checkPark(*pk, p.notes, why);
  if (!park) return std::nullopt;
  p.parkJson = *park;
  auto pic = o.find("picture");
  if (pic != o.end() && pic->is_string() && !pic->get<std::string>().empty()) {
    // The picture must pass both Base64 and the JPEG decoder; otherwise pictureJpeg stays empty
    // and the park is still accepted.
    auto bytes = PrefstashCrypto::Base64Decode(pic->get<std::string>());
    if (bytes && IsJpeg(*bytes))
      p.pictureJpeg = std::move(*bytes);
    else
      p.notes.push_back("the park picture is not a JPEG, a placeholder is shown");
  }
  auto rel = o.find("released");
  if (rel != o.end() && rel->is_string() && eng::Clock::parseDate(rel->get<std::string>())) {
    // Parsed and formatted again, so the stored date always has the clock's own form and
    // ListImported can parse it for sorting.
    p.released = eng::Clock::formatDate(*eng::Clock::parseDate(rel->get<std::string>()));
  } else {
    p.notes.push_back("the release date is missing or damaged");
    p.released.clear();
  }
  return p;
}

// The size is asked from the file system, so a huge file is refused without being loaded. Read
// tests the limit again on the text that really arrived.
std::optional<SharedPark> ReadFile(const std::string& path, std::string* why) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    if (why) *why = "the file cannot be read";
    return std::nullopt;
  }
  if (size > kMaxFileBytes) {
    if (why) *why = "the file is larger than " + std::to_string(kMaxFileBytes / (1024 * 1024)) + " MB";
    return std::nullopt;
  }
  auto text = eng::Files::readText(path);
  if (!text) {
    if (why) *why = "the file cannot be read";
    return std::nullopt;
  }
  return Read(*text, why);
}

// Works on bytes, so each character outside ASCII is dropped: "a b/c" gives "abc", and a name
// written only in kana gives "park". Different names can therefore share a stem.
std::string SafeFileStem(const std::string& name) {
  std::string s;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (ok) s += c;
    if (s.size() >= 40) break;
  }
  return s.empty() ? "park" : s;
}

// The file is fully checked before anything is written, so a refused file leaves the folder as it
// was. A second park of the same owner goes to the same path as the first.
std::optional<std::string> Import(const std::string& path, std::string* why) {
  std::string dummy;
  if (!why) why = &dummy;
  auto park = ReadFile(path, why);
  if (!park) {
    eng::Log::warning("ParkShare: " + path + " refused: " + *why);
    return std::nullopt;
  }
  for (const std::string& n : park->notes) eng::Log::info("ParkShare: " + path + ": " + n);
  std::string dir = eng::Files::dataPath(kFolder);
  // The error code keeps create_directories from throwing; whether the folder is usable is judged
  // by the write below.
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::string dest = ImportedPath(park->owner.userName);
  // The stored copy is the checked, mended one, so the list never reads the raw file again.
  if (!eng::Files::writeText(dest, Write(*park))) {
    *why = "the park could not be stored in " + dir;
    eng::Log::error("ParkShare: " + *why);
    return std::nullopt;
  }
  eng::Log::info("ParkShare: imported the park of " + park->owner.displayName + " as " + dest);
  return dest;
}

std::string ImportedPath(const std::string& userName) {
  return eng::Files::dataPath(kFolder) + "/" + SafeFileStem(userName) + kExtension;
}

std::optional<SharedPark> ReadImported(const std::string& userName) {
  const std::string path = ImportedPath(userName);
  if (!eng::Files::exists(path)) return std::nullopt;
  std::string why;
  auto p = ReadFile(path, &why);
  // The path is made from the stem, so asking for "ann!" opens the file of "ann"; comparing the
  // owner keeps that park from being taken for the other's.
  if (!p || p->owner.userName != userName) return std::nullopt;
  return p;
}

std::vector<SharedPark> ListImported() {
  std::vector<std::pair<int64_t, SharedPark>> found;
  std::string dir = eng::Files::dataPath(kFolder);
  for (const std::string& name : eng::Files::list(dir)) {
    // Compares the end of the name with the extension: for "ann.jibpark" the 8 characters from
    // position 3. A name that is nothing but the extension is skipped as well.
    if (name.size() <= std::string(kExtension).size() ||
        name.compare(name.size() - std::string(kExtension).size(), std::string::npos, kExtension) != 0)
      continue;
    std::string why;
    auto p = ReadFile(dir + "/" + name, &why);
    if (!p) {
      eng::Log::warning("ParkShare: " + dir + "/" + name + " skipped: " + why);
      continue;
    }
    // A park without a date counts as 0 and so sorts behind those with a later one.
    int64_t t = p->released.empty() ? 0 : eng::Clock::parseDate(p->released).value_or(0);
    found.emplace_back(t, std::move(*p));
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first > b.first;
    return a.second.owner.userName < b.second.owner.userName;
  });
  std::vector<SharedPark> out;
  for (auto& f : found) out.push_back(std::move(f.second));
  return out;
}

}  // namespace ParkShare

// ---- the player's own park --------------------------------------------------------

#include <iostream>

#include "data/DB.h"
#include "ui/Lang.h"
#include "ui/UIDialog.h"

namespace ParkShare {

// Import always fills why when it fails, so the dialog can show the reason. The import stands even
// when there is no dialog to tell the player.
void ImportDropped(const std::string& path) {
  std::string why;
  auto stored = Import(path, &why);
  std::string text;
  if (stored) {
    DB::instance().ResetUpdateParkListTime();
    text = Tx("パークを追加しました\n[PARKS] の NEW にあります", "Park added.\nFind it under NEW in [PARKS].");
  } else {
    text = Tx("パークを追加できません\n", "This park file cannot be added:\n") + why;
  }
  if (UIDialog* d = UIDialog::instance()) d->PutDialogOk(text);
}

// Reads the live state of DB, so the owner's look and tricks are those of the moment of export,
// not of the release.
std::optional<SharedPark> FromPlayer(std::string* why) {
  std::string dummy;
  if (!why) why = &dummy;
  DB& db = DB::instance();
  if (db.IsParkClose()) {
    *why = "the park is not released yet (release it on the EDIT PARK screen first)";
    return std::nullopt;
  }
  std::string text = db.GetParkJsonBytes();
  // Only tests that the text can be read as a park; the single objects are checked by Read when
  // the file is imported.
  if (text.empty() || !JibListForJson::FromJson(text)) {
    *why = "there is no readable park file to export";
    return std::nullopt;
  }
  SharedPark p;
  p.owner = Owner{db.UserID, db.UserDisplayName, db.StrWear, db.dbTrick.GetStrTrick(),
                  DB::GetClass(db.CurrentRankHistory)};
  p.parkJson = text;
  // The picture is optional: a missing file or one that does not decode leaves pictureJpeg empty
  // and the export goes on.
  if (auto pic = eng::Files::readText(eng::Files::dataPath("park_" + db.UserID + ".jpg"))) {
    std::vector<uint8_t> bytes(pic->begin(), pic->end());
    if (IsJpeg(bytes)) p.pictureJpeg = std::move(bytes);
  }
  // When the stored date cannot be parsed, released stays empty, and the reader of the file gets a
  // note instead of a refusal.
  if (auto t = eng::Clock::parseDate(Prefstash::ReadEncString(DB::KeyLastRelease))) p.released = eng::Clock::formatDate(*t);
  return p;
}

// The park is complete before path is opened for writing, so a park that cannot be exported leaves
// an existing file at path alone.
int ExportCommand(const std::string& path) {
  std::string why;
  auto p = FromPlayer(&why);
  if (!p) {
    std::cerr << "jibpark: cannot export the park: " << why << "\n";
    return 1;
  }
  if (!eng::Files::writeText(path, Write(*p))) {
    std::cerr << "jibpark: cannot write " << path << "\n";
    return 1;
  }
  std::cout << "exported the park of " << p->owner.displayName << " to " << path << "\n";
  return 0;
}

int ImportCommand(const std::string& path) {
  std::string why;
  auto stored = Import(path, &why);
  if (!stored) {
    std::cerr << "jibpark: cannot import " << path << ": " << why << "\n";
    return 1;
  }
  std::cout << "imported " << path << "; it is listed first under NEW in the park list\n";
  return 0;
}

}  // namespace ParkShare
