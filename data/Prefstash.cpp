/*
 * Stores named fields as text in eng::Prefs, either plain or encrypted. An encrypted write marks
 * the text as UTF-8, runs AES-256-CBC over the bytes and stores the result as Base64; a read goes
 * the same way back and treats a failed step as an absent field. Key and IV are derived from a
 * pass phrase and a key block, which are settled on first use and cached in one shared state.
 * Stored text that no longer decrypts is copied to another name before a write replaces it, and a
 * later read can bring it back. Vectors are spread over three fields.
 */
#include "data/Prefstash.h"

#include <openssl/evp.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/prefs.h"

namespace {

// Built-in crypto settings. Changing either makes every stored encrypted field unreadable.
const char* const kPassPhrase = "1^SX!_we?Sg6=U.e:B0q9M.OUyHRabgqf+H?c3L_8P3PNYO-80E1FF!Ga_!Zk3q@B#spwExqqw@s5go_pGJ4a~Yn%PFNwX:smqGs";
// Two hex digits per byte; DefaultPublicKey turns the text into bytes once.
const char* const kKeyBlockHex =
    "bc31420157483c8aa0fab84d3a01912f816ccdf432a6bd4b3dbae934c3fde73f37aa28cee4dade5bd923d804ab110ad2"
    "4e17ae0cb34609948ef033b2596c19cb4e3e5bf6a3537ec4ae36bb6baa0748602ad9a95bc92c4b707855fe358103deba"
    "c06a0adbb5ae415ecdb710b3efdb576b84329c8167c46401709167a782d1aa7de3dbd63be121583808fcb10d1e56b47e"
    "c5b3be4d91805bd1425bce2635c0ea40b83871fbaf4058a58db7d6d68db61b2262bd57194228230869da56bf8ee5770d"
    "49b1ea8156fd6619bdfef12af210acea9bcd968be26190896cb0b138f617306e8363c7bace1915e7a8a0068713a9653b"
    "f8bb25dda0d63fe26ad9085e86d44ed15feb37464a7ddcfb3c881ba4675fb1b653e0f7d21b6f257a397b7548385409c7"
    "fde5a23ee345123fc0811c051ed5277ea07763157289d7d50f404e98feb8b487414027b95c539c5d0dbbfbcbb2c06459"
    "7265515756bfbb24fc85c911c013e8055b12bb035c2db353641ffabe4b66f9eaeec2b25324f437d8aeeee9931a61a711"
    "17ffa4f2d9dac6841ca508e5ea45810301d8f00ab5fb508aee74041af26fd967030ce6ea1cd8c0f4f0c3cec02be045e5"
    "a3f261f2fb48c549b028afe4f6b28985d91014e1abff1e274da3a2bdc76c20e89a8d41a6394585525ba68dd22cb1c6ce"
    "61cb1db22421b4a7268bf90b5caa2fea41b09fa373e7f3f05ad76fd0711ed04f5e45d2c3aa9e1f7bbe5c95b4c60369ae"
    "a5013daa4310ebb3c520540209eae16a76bef08e6b6a5899fe6fd29d5cd1b7b0f9ce6b27e4c547a2ddc2f7abfcc69743"
    "e788220aad6685cf50127b76b42206128c4c7b01057314062445a4f56f175aa649f7172599e96e0d7b11bdf98fa324a0"
    "8600faa7a51b123b6643d22274f76dd5d7eaa65f17c7832562ff9f10fcebf783e487ca265677c231652d5b5ecfc29952"
    "7604f162fcbb1155e478f63ce930052e5213751d3624bba61f67369fdaf717665ac00c3738b4fd6d658e3e5c8e7fb80a"
    "c42f1fec3d1d2c0d2ff8f7ac7be785ca15d12aae9695a4c4bb1112f53da19ec06be8925ed6cc6647df7eabf01ae8dd53"
    "01a4d5492daa3f533f91126cbd13a648066f169201408017bf524663c029d3491ef53e4f8c1671b58e9ade070e1d00f9"
    "3000185f1bcc09602fb66a0fd9cf8e178e0b1492fe6ae955910fc9a233d8c8ace80fc75de937ba78a53244c18a1e345f"
    "1f6bf050451d1f879c3ab9044c2a83488c6cb347b137402ead7583bd41d56bfebe480ae7bf3514e1a305e5c7a0867f4f"
    "eda38cd4ad382b4f9a66044d5a662609aba0a876ab34fdcd0bf9e9e2f88983dd886cc798aa47b0f5fa911e17474a600c"
    "495fe8bac3b55eb7fd36eb8647741b3cdc2c3cabc72d039413986c34f1653ce04a8bad72348828cb7a1617680931d45d"
    "b19b4be61391112e16b13b344fab3863";

// Meant for the constant above: std::stoi throws on a pair that does not start as a hex number,
// and a single digit left at the end is dropped.
Bytes fromHex(const std::string& hex) {
  Bytes out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// Shared by all calls. loaded says that the settings have been settled, haveKey that key and iv
// belong to keyPass and keyBlock.
struct CryptoState {
  bool loaded = false;
  bool haveKey = false;
  std::string keyPass;  // the settings the cached key was derived from
  Bytes keyBlock;
  Bytes key, iv;
};
// A local static is built on first use, so the state also exists for callers that run during
// static initialisation.
CryptoState& cs() {
  static CryptoState s;
  return s;
}

// The casts to unsigned char are needed because std::isspace is undefined for negative values,
// which bytes above 0x7f have where char is signed. Text made of spaces alone gives an empty
// string.
std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

bool printableAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}

// Reads the optional settings file. A missing file is normal and passes silently, while one that
// cannot be used leaves a warning and the settings as they were.
void loadSettingsFile() {
  std::string path = eng::Files::dataPath(PrefstashCrypto::SettingsFileName);
  if (!eng::Files::exists(path)) return;
  auto text = eng::Files::readText(path);
  if (!text) {
    eng::Log::warning("prefstash: cannot read " + path + ", using the built-in store keys");
    return;
  }
  // The last argument turns exceptions off, so broken JSON comes back as a discarded value, which
  // the next test catches.
  auto j = nlohmann::json::parse(*text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    eng::Log::warning("prefstash: " + path + " is not a JSON object, using the built-in store keys");
    return;
  }
  // What the file leaves out stays as the program set it (or built in).
  std::string pass = PrefstashCrypto::PublicKey2Str;
  // Both values are worked out in local copies and checked apart, so a bad key block does not stop
  // a good pass phrase from being used.
  Bytes block = PrefstashCrypto::PublicKey;
  if (j.contains("PublicKey2Str")) {
    if (!j["PublicKey2Str"].is_string() || !printableAscii(j["PublicKey2Str"].get<std::string>())) {
      eng::Log::warning("prefstash: PublicKey2Str in " + path + " is not printable text, not using it");
    } else if (!j["PublicKey2Str"].get<std::string>().empty()) {
      pass = j["PublicKey2Str"].get<std::string>();
    }
  }
  if (j.contains("PublicKey")) {
    std::optional<Bytes> b;
    if (j["PublicKey"].is_string()) b = PrefstashCrypto::Base64Decode(j["PublicKey"].get<std::string>());
    // The length must be exactly 1024 bytes. A text that is not a string or not Base64 leaves b
    // empty and ends here too.
    if (!b || b->size() != 1024) {
      eng::Log::warning("prefstash: PublicKey in " + path + " is not Base64 of 1024 bytes, not using it");
    } else {
      block = *b;
    }
  }
  PrefstashCrypto::PublicKey2Str = pass;
  PrefstashCrypto::PublicKey = block;
}

// Key and IV for the current settings, derived once.
bool currentKey(Bytes& key, Bytes& iv) {
  // Must come first, because the file may still replace the two settings read below.
  PrefstashCrypto::EnsureSettings();
  CryptoState& s = cs();
  const std::string& pass =
      PrefstashCrypto::PublicKey2Str.empty() ? PrefstashCrypto::DefaultPublicKey2Str() : PrefstashCrypto::PublicKey2Str;
  const Bytes& block = PrefstashCrypto::PublicKey.empty() ? PrefstashCrypto::DefaultPublicKey() : PrefstashCrypto::PublicKey;
  // Derivation takes 1000 hash rounds, so the result is reused until either setting differs from
  // the one it was made with. Settings assigned by the program later on are therefore noticed at
  // the next call.
  if (!s.haveKey || s.keyPass != pass || s.keyBlock != block) {
    PrefstashCrypto::BuildAESKeys(s.key, s.iv, pass, block);
    s.keyPass = pass;
    s.keyBlock = block;
    // After a failed derivation the key is empty and haveKey stays false, so the next call tries
    // again.
    s.haveKey = !s.key.empty();
  }
  key = s.key;
  iv = s.iv;
  return s.haveKey;
}

// One routine for both directions. It gives nullopt for empty input, for a key or IV of the wrong
// size and for a failing cipher step; partial output is never returned.
std::optional<Bytes> aes(const Bytes& in, const Bytes& key, const Bytes& iv, bool encrypt) {
  if (in.empty() || key.size() != 32 || iv.size() != 16) return std::nullopt;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  if (!ctx) return std::nullopt;
  std::optional<Bytes> result;
  if (EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) == 1) {
    // Padding fills up to the next 16-byte block and adds a whole block when the input already
    // ends on one: 20 bytes encrypt to 32, and 16 bytes also to 32.
    EVP_CIPHER_CTX_set_padding(ctx, 1);  // PKCS#7
    Bytes out;
    // Work through the input in 512-byte pieces until the cipher stream ends.
    constexpr size_t kChunk = 512;
    // One update can give back up to a block more than it was fed, since bytes held over from the
    // piece before come out with it. The extra 32 bytes leave room for that.
    uint8_t buf[kChunk + 32];
    bool ok = true;
    for (size_t pos = 0; pos < in.size() && ok; pos += kChunk) {
      int n = int(std::min(kChunk, in.size() - pos));
      int outLen = 0;
      ok = EVP_CipherUpdate(ctx, buf, &outLen, in.data() + pos, n) == 1;
      if (ok) out.insert(out.end(), buf, buf + outLen);
    }
    int fin = 0;
    // When decrypting, the last call checks the padding. A wrong key or a cut-off text usually
    // shows only here, which is why result is set after it and not before.
    if (ok && EVP_CipherFinal_ex(ctx, buf, &fin) == 1) {
      out.insert(out.end(), buf, buf + fin);
      result = std::move(out);
    }
  }
  // Reached on success and failure alike once the context exists, so no early return may be added
  // between its creation and this line.
  EVP_CIPHER_CTX_free(ctx);
  return result;
}

// The three fields a vector is stored in: "V1_<name>", "V2_<name>", "V3_<name>".
Prefstash::Dict vectorFields(const std::string& name, const eng::Vec3& v) {
  return {{"V1_" + name, PrefstashConversion::FloatText(v.x)},
          {"V2_" + name, PrefstashConversion::FloatText(v.y)},
          {"V3_" + name, PrefstashConversion::FloatText(v.z)}};
}

}  // namespace

// ---------------------------------------------------------------- conversion

int PrefstashConversion::ToInt(const std::string& text, int def) {
  std::string t = trim(text);
  if (t.empty()) return def;
  size_t i = 0;
  if (t[0] == '+' || t[0] == '-') i = 1;
  if (i >= t.size()) return def;
  for (size_t k = i; k < t.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(t[k]))) return def;
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
  // otherwise refuse a good number.
  errno = 0;
  long long v = std::strtoll(t.c_str(), nullptr, 10);
  if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return def;
  return int(v);
}

// Text that passes the character test can still be malformed, such as "1.5e"; strtof then stops
// before the end and def is returned. "1e39" is too large for a float and is refused as well.
float PrefstashConversion::ToFloat(const std::string& text, float def) {
  std::string t = trim(text);
  if (t.empty()) return def;
  // Decimal or exponent notation only; no hex, no "inf"/"nan".
  for (char c : t)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'))
      return def;
  char* end = nullptr;
  float v = std::strtof(t.c_str(), &end);
  // Too large gives infinity and is refused; too small is a tiny number (or 0), as written.
  if (end != t.c_str() + t.size() || !std::isfinite(v)) return def;
  return v;
}

std::string PrefstashConversion::IntText(int v) { return std::to_string(v); }

// Keeps seven significant digits, so 0.1f is stored as "0.1", but 16777216 becomes "1.677722e+07"
// and reads back as 16777220. Writing and reading both use the decimal sign of the C locale, and
// ToFloat accepts only a point.
std::string PrefstashConversion::FloatText(float v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.7g", double(v));
  return trim(buf);
}

// ---------------------------------------------------------------- crypto

std::string PrefstashCrypto::PublicKey2Str;
Bytes PrefstashCrypto::PublicKey;

// Decoded on the first call and kept, so references to it stay valid for the rest of the run.
const Bytes& PrefstashCrypto::DefaultPublicKey() {
  static const Bytes b = fromHex(kKeyBlockHex);
  return b;
}

const std::string& PrefstashCrypto::DefaultPublicKey2Str() {
  static const std::string s = kPassPhrase;
  return s;
}

// Settles both settings once, before the first key is derived. Later changes to the file are not
// seen until ResetSettings has been called.
void PrefstashCrypto::EnsureSettings() {
  CryptoState& s = cs();
  if (s.loaded) return;
  s.loaded = true;
  // Built in < set by the program before the first use < prefstash.json.
  if (PublicKey2Str.empty()) PublicKey2Str = DefaultPublicKey2Str();
  if (PublicKey.empty()) PublicKey = DefaultPublicKey();
  loadSettingsFile();
}

// Drops the cached key as well as both settings, so values the program had set must be assigned
// again before the next use.
void PrefstashCrypto::ResetSettings() {
  cs() = CryptoState{};
  PublicKey2Str.clear();
  PublicKey.clear();
}

// The key block serves as the salt. Stored fields carry no IV of their own, so reading relies on
// the same settings giving the same key and IV again.
void PrefstashCrypto::BuildAESKeys(Bytes& key, Bytes& iv, const std::string& passPhrase, const Bytes& keyBlock) {
  // PBKDF2 (RFC 2898) with HMAC-SHA1, 1000 rounds. The key is the first 32 bytes of the
  // stream; the IV is taken again from the start of the stream.
  Bytes stream(32);
  if (PKCS5_PBKDF2_HMAC(passPhrase.data(), int(passPhrase.size()), keyBlock.data(), int(keyBlock.size()), 1000,
                        EVP_sha1(), int(stream.size()), stream.data()) != 1) {
    eng::Log::error("prefstash: key derivation failed");
    // Empty results are the failure signal: currentKey reports no key, and aes refuses them
    // because of their size.
    key.clear();
    iv.clear();
    return;
  }
  key = stream;
  // The IV equals the first half of the key, as both are cut from the start of the same stream.
  // Drawing more bytes for it instead would make stored fields unreadable.
  iv.assign(stream.begin(), stream.begin() + 16);
}

std::optional<Bytes> PrefstashCrypto::EncryptWithAES(const Bytes& plain) {
  Bytes key, iv;
  if (!currentKey(key, iv)) return std::nullopt;
  return aes(plain, key, iv, true);
}

std::optional<Bytes> PrefstashCrypto::DecryptWithAES(const Bytes& cipher) {
  Bytes key, iv;
  if (!currentKey(key, iv)) return std::nullopt;
  return aes(cipher, key, iv, false);
}

// The overloads with explicit settings derive the key on every call and neither read nor change
// the shared state.
std::optional<Bytes> PrefstashCrypto::EncryptWithAES(const Bytes& plain, const std::string& passPhrase,
                                                     const Bytes& keyBlock) {
  Bytes key, iv;
  BuildAESKeys(key, iv, passPhrase, keyBlock);
  return aes(plain, key, iv, true);
}

std::optional<Bytes> PrefstashCrypto::DecryptWithAES(const Bytes& cipher, const std::string& passPhrase,
                                                     const Bytes& keyBlock) {
  Bytes key, iv;
  BuildAESKeys(key, iv, passPhrase, keyBlock);
  return aes(cipher, key, iv, false);
}

// Puts the UTF-8 byte order mark in front, which BytesToText takes off again. Empty text gives
// nullopt, and the encrypted write treats that as a request to remove the field.
std::optional<Bytes> PrefstashCrypto::TextToBytes(const std::string& text) {
  if (text.empty()) return std::nullopt;
  Bytes b{0xEF, 0xBB, 0xBF};
  b.insert(b.end(), text.begin(), text.end());
  return b;
}

// Turns bytes into valid UTF-8 whatever they hold. Each byte that does not start a well-formed
// character is replaced by U+FFFD, and missing or empty input gives "".
std::string PrefstashCrypto::BytesToText(const std::optional<Bytes>& bytes) {
  if (!bytes || bytes->empty()) return "";
  const Bytes& b = *bytes;
  size_t i = 0;
  if (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) i = 3;
  std::string out;
  out.reserve(b.size() - i);
  const char* repl = "\xEF\xBF\xBD";
  while (i < b.size()) {
    uint8_t c = b[i];
    // The leading bits tell the length of the character. A continuation byte or an impossible lead
    // byte gives 0 and is handled as an error.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    bool ok = n > 0 && i + n <= b.size();
    uint32_t cp = 0;
    if (ok) {
      cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
      for (size_t k = 1; k < n && ok; ++k) {
        if ((b[i + k] & 0xC0) != 0x80) ok = false;
        // Each following byte adds six bits. E4 BD A0 starts with 4, grows to 0x13D and ends at
        // 0x4F60.
        cp = (cp << 6) | (b[i + k] & 0x3F);
      }
      // No overlong forms, no surrogates, nothing above U+10FFFF.
      if (ok && ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF ||
                 (cp >= 0xD800 && cp <= 0xDFFF)))
        ok = false;
    }
    if (ok) {
      out.append(reinterpret_cast<const char*>(&b[i]), n);
      i += n;
    } else {
      out += repl;
      // Only one byte is skipped, so a good character right after a damaged one is kept. The
      // overlong pair C0 80 therefore gives two replacement marks.
      i += 1;
    }
  }
  return out;
}

// EVP_EncodeBlock writes a closing zero byte after the text, hence the extra place. Five bytes
// need 4 * 2 + 1 = 9, and the resize leaves the 8 characters.
std::string PrefstashCrypto::Base64Encode(const Bytes& b) {
  if (b.empty()) return "";
  std::string out(4 * ((b.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), b.data(), int(b.size()));
  out.resize(size_t(n));
  return out;
}

// Stricter than the library call: white space is ignored, but other foreign characters, a length
// that is no multiple of four and misplaced "=" give nullopt.
std::optional<Bytes> PrefstashCrypto::Base64Decode(const std::string& text) {
  std::string t;
  t.reserve(text.size());
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) t += c;
  if (t.empty() || t.size() % 4 != 0) return std::nullopt;
  size_t pad = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    bool alpha = std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/';
    if (c == '=') {
      // "=" may stand only in the last two places, and the pad test below refuses a letter after
      // it. The subtraction cannot wrap, since the length is at least 4 by now.
      if (i < t.size() - 2) return std::nullopt;
      ++pad;
    } else if (!alpha || pad > 0) {
      return std::nullopt;
    }
  }
  Bytes out(t.size() / 4 * 3);
  int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(t.data()), int(t.size()));
  if (n < 0 || size_t(n) < pad) return std::nullopt;
  // EVP_DecodeBlock counts padding as zero bytes. "QQ==" decodes to 3 bytes, and taking off the 2
  // padding signs leaves the one real byte.
  out.resize(size_t(n) - pad);
  return out;
}

// ---------------------------------------------------------------- fields

void Prefstash::storeText(const std::string& name, const std::string& text) { eng::Prefs::setString(name, text); }

// Writing an empty text removes the field, so an empty value and an absent one are the same to
// readers.
void Prefstash::Write(const std::string& name, const std::string& text) {
  if (text.empty()) {
    RemoveField(name);
    return;
  }
  storeText(name, text);
  eng::Prefs::flush();
}

void Prefstash::Write(const std::string& name, int v) {
  storeText(name, PrefstashConversion::IntText(v));
  eng::Prefs::flush();
}

void Prefstash::Write(const std::string& name, float v) {
  storeText(name, PrefstashConversion::FloatText(v));
  eng::Prefs::flush();
}

// Goes through the dictionary form, so the three parts are stored with a single flush.
void Prefstash::Write(const std::string& name, const eng::Vec3& v) { Write(vectorFields(name, v)); }

void Prefstash::Write(const Dict& dict) {
  if (dict.empty()) return;
  for (const auto& [k, v] : dict) {
    if (v.empty())
      RemoveField(k);
    else
      storeText(k, v);
  }
  eng::Prefs::flush();
}

// Gives nullopt both for text that is not Base64 and for text that the current keys do not
// decrypt.
std::optional<Bytes> Prefstash::decryptStored(const std::string& stored) {
  auto raw = PrefstashCrypto::Base64Decode(stored);
  if (!raw) return std::nullopt;
  return PrefstashCrypto::DecryptWithAES(*raw);
}

// An absent field does not count as unreadable, because there is nothing to keep.
bool Prefstash::StoredUnreadable(const std::string& name) {
  if (!eng::Prefs::has(name)) return false;
  return !decryptStored(eng::Prefs::getString(name, ""));
}

// Slot 0 has the bare suffix and the others are numbered from 2, so slot 1 ends in "-2".
std::string Prefstash::AsideName(const std::string& name, int slot) {
  return name + UnreadableSuffix + (slot == 0 ? "" : "-" + std::to_string(slot + 1));
}

// Copies the stored text to the first free slot and leaves the field itself alone. When all
// KeptTexts slots hold other texts, nothing is overwritten and the new text is not kept.
void Prefstash::KeepAside(const std::string& name) {
  if (!eng::Prefs::has(name)) return;
  const std::string text = eng::Prefs::getString(name, "");
  for (int slot = 0; slot < KeptTexts; ++slot) {
    const std::string aside = AsideName(name, slot);
    if (eng::Prefs::has(aside)) {
      // Without this test, repeated calls for the same unreadable text would fill up the slots.
      if (eng::Prefs::getString(aside, "") == text) return;  // kept already
      continue;
    }
    eng::Prefs::setString(aside, text);
    eng::Log::warning("prefstash: the stored text of \"" + name + "\" is kept as \"" + aside + "\" before it is written anew");
    return;
  }
  eng::Log::warning("prefstash: \"" + name + "\" already has " + std::to_string(KeptTexts) +
                    " kept texts; the older ones stay and this one is not kept");
}

void Prefstash::keepIfUnreadable(const std::string& name) {
  if (StoredUnreadable(name)) KeepAside(name);
}

// The shared step behind the encrypted writes; callers flush afterwards, so several fields can go
// out together.
void Prefstash::writeEncNoFlush(const std::string& name, const std::optional<Bytes>& bytes) {
  // Has to come before the field is removed or overwritten, as the old text is gone after that.
  keepIfUnreadable(name);
  if (!bytes || bytes->empty()) {
    RemoveField(name);
    return;
  }
  auto enc = PrefstashCrypto::EncryptWithAES(*bytes);
  if (!enc) {
    // Only a broken cipher gets here; the value stored before stays.
    eng::Log::error("prefstash: field \"" + name + "\" could not be encrypted; the stored value is kept");
    return;
  }
  storeText(name, PrefstashCrypto::Base64Encode(*enc));
}

// Empty text takes the same route as in the plain write, but an unreadable old value is set aside
// first.
void Prefstash::WriteEnc(const std::string& name, const std::string& text) {
  if (text.empty()) {
    keepIfUnreadable(name);
    RemoveField(name);
    return;
  }
  WriteEnc(name, PrefstashCrypto::TextToBytes(text));
}

void Prefstash::WriteEnc(const std::string& name, const std::optional<Bytes>& bytes) {
  writeEncNoFlush(name, bytes);
  eng::Prefs::flush();
}

// Numbers are encrypted as their text form, so ReadEncInt and ReadEncFloat parse them like plain
// fields.
void Prefstash::WriteEnc(const std::string& name, int v) { WriteEnc(name, PrefstashConversion::IntText(v)); }

void Prefstash::WriteEnc(const std::string& name, float v) { WriteEnc(name, PrefstashConversion::FloatText(v)); }

void Prefstash::WriteEnc(const std::string& name, const eng::Vec3& v) { WriteEnc(vectorFields(name, v)); }

void Prefstash::WriteEnc(const Dict& dict) {
  if (dict.empty()) return;
  ByteDict bd;
  bd.reserve(dict.size());
  // Empty values become nullopt here, which removes their fields in the byte version below.
  for (const auto& [k, v] : dict) bd.emplace_back(k, PrefstashCrypto::TextToBytes(v));
  WriteEnc(bd);
}

void Prefstash::WriteEnc(const ByteDict& dict) {
  if (dict.empty()) return;
  for (const auto& [k, v] : dict) writeEncNoFlush(k, v);
  eng::Prefs::flush();
}

std::string Prefstash::ReadString(const std::string& name) { return eng::Prefs::getString(name, ""); }

// An absent field reads as "", which the conversion turns into def.
int Prefstash::ReadInt(const std::string& name, int def) { return PrefstashConversion::ToInt(ReadString(name), def); }

float Prefstash::ReadFloat(const std::string& name, float def) {
  return PrefstashConversion::ToFloat(ReadString(name), def);
}

// All three parts must be present, otherwise the result is the zero vector and not a half-filled
// one. A part that is present but malformed counts as 0 by itself.
eng::Vec3 Prefstash::readVec(const std::string& name, bool enc) {
  std::string t[3];
  for (int i = 0; i < 3; ++i) {
    std::string k = "V" + std::to_string(i + 1) + "_" + name;
    t[i] = enc ? ReadEncString(k) : ReadString(k);
  }
  if (t[0].empty() || t[1].empty() || t[2].empty()) return eng::Vec3(0);
  return eng::Vec3(PrefstashConversion::ToFloat(t[0], 0), PrefstashConversion::ToFloat(t[1], 0),
                   PrefstashConversion::ToFloat(t[2], 0));
}

eng::Vec3 Prefstash::ReadVector3(const std::string& name) { return readVec(name, false); }

// Reading can write: when the current text does not decrypt but a kept one does, the two change
// places. An absent field returns at once without a look at the kept texts.
std::optional<Bytes> Prefstash::ReadEncBytes(const std::string& name) {
  if (!eng::Prefs::has(name)) return std::nullopt;
  std::string stored = eng::Prefs::getString(name, "");
  auto raw = PrefstashCrypto::Base64Decode(stored);
  std::optional<Bytes> plain;
  if (raw) plain = PrefstashCrypto::DecryptWithAES(*raw);
  if (plain) return plain;
  for (int slot = 0; slot < KeptTexts; ++slot) {
    const std::string aside = AsideName(name, slot);
    if (!eng::Prefs::has(aside)) continue;
    std::string kept = eng::Prefs::getString(aside, "");
    if (auto back = decryptStored(kept)) {
      // The keys that wrote the kept value are back: it takes its place again, and the
      // text that does not decrypt now is kept in its stead.
      eng::Prefs::setString(name, kept);
      eng::Prefs::setString(aside, stored);
      eng::Log::warning("prefstash: field \"" + name + "\" does not decrypt; the value kept as \"" + aside +
                        "\" does and is back in its place");
      return back;
    }
  }
  // raw tells the two causes apart: without it the text was not even Base64, with it the
  // decryption failed.
  if (!raw)
    eng::Log::warning("prefstash: field \"" + name + "\" is not Base64; reading it as absent (kept as it is)");
  else
    eng::Log::warning("prefstash: field \"" + name + "\" does not decrypt; reading it as absent (kept as it is)");
  return std::nullopt;
}

// Absent and unreadable fields both give "", so the number readers below fall back to def in
// either case.
std::string Prefstash::ReadEncString(const std::string& name) {
  if (!eng::Prefs::has(name)) return "";
  return PrefstashCrypto::BytesToText(ReadEncBytes(name));
}

int Prefstash::ReadEncInt(const std::string& name, int def) {
  return PrefstashConversion::ToInt(ReadEncString(name), def);
}

float Prefstash::ReadEncFloat(const std::string& name, float def) {
  return PrefstashConversion::ToFloat(ReadEncString(name), def);
}

eng::Vec3 Prefstash::ReadEncVector3(const std::string& name) { return readVec(name, true); }

// Deletes the field of exactly this name if there is one. Otherwise the name is taken as that of a
// compound value and its prefixed parts are removed, so "pos" clears "V1_pos", "V2_pos", "V3_pos"
// and the other prefixes.
void Prefstash::RemoveField(const std::string& name) {
  if (eng::Prefs::has(name)) {
    eng::Prefs::deleteKey(name);
    // Parts stored under the same base name are left alone when a plain field was found.
    return;
  }
  for (const char* p : {"V1_", "V2_", "V3_", "V4_", "T2DW_", "T2DH_"}) RemoveComboField(p + name);
}

void Prefstash::RemoveComboField(const std::string& name) {
  if (eng::Prefs::has(name)) eng::Prefs::deleteKey(name);
}

// Reaches beyond the fields written here: the kept texts go too, as do values that other code such
// as DBTrick puts into eng::Prefs directly.
void Prefstash::RemoveAllFields() { eng::Prefs::deleteAll(); }
