// Named fields in the preference store, plain or encrypted, with typed reads.
//
// Encrypted fields hold Base64 of the AES-256-CBC ciphertext of the value's bytes
// (a UTF-8 byte-order mark, then the UTF-8 text). One key and IV serve every field;
// both come from PBKDF2-HMAC-SHA1 over the pass phrase and the key block.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/math.h"

using Bytes = std::vector<uint8_t>;

class PrefstashConversion {
 public:
  // Empty text or text that is not a whole number gives def. Surrounding blanks and a sign are allowed.
  static int ToInt(const std::string& text, int def);
  static float ToFloat(const std::string& text, float def);
  // Number texts as they are stored: plain decimal; floats with at most 7 significant digits.
  static std::string IntText(int v);
  static std::string FloatText(float v);
};

class PrefstashCrypto {
 public:
  // The pass phrase and the 1024-byte key block. They start as the built-in values, or as
  // the ones in SettingsFileName of the data folder when that file is present and sound.
  static std::string PublicKey2Str;
  static Bytes PublicKey;
  static const Bytes& DefaultPublicKey();
  static const std::string& DefaultPublicKey2Str();
  static constexpr const char* SettingsFileName = "prefstash.json";

  // Loads the settings (once) and caches the derived key and IV.
  static void EnsureSettings();
  // Forgets the loaded settings and the cached key, so the next use reads them again.
  static void ResetSettings();

  // Derives key (32 bytes) and IV (16 bytes) as the store has always done: the IV is the
  // first 16 bytes of the same PBKDF2 stream, so it equals the start of the key.
  static void BuildAESKeys(Bytes& key, Bytes& iv, const std::string& passPhrase, const Bytes& keyBlock);

  // Empty input gives nullopt. Decryption failure (bad padding, wrong key) gives nullopt.
  static std::optional<Bytes> EncryptWithAES(const Bytes& plain);
  static std::optional<Bytes> DecryptWithAES(const Bytes& cipher);
  static std::optional<Bytes> EncryptWithAES(const Bytes& plain, const std::string& passPhrase, const Bytes& keyBlock);
  static std::optional<Bytes> DecryptWithAES(const Bytes& cipher, const std::string& passPhrase, const Bytes& keyBlock);

  // BOM + UTF-8; empty text gives nullopt.
  static std::optional<Bytes> TextToBytes(const std::string& text);
  // Drops a leading BOM; invalid UTF-8 sequences become U+FFFD.
  static std::string BytesToText(const std::optional<Bytes>& bytes);

  // Standard Base64 with '=' padding and no line breaks. Decode refuses anything else
  // (blanks and line breaks are skipped).
  static std::string Base64Encode(const Bytes& b);
  static std::optional<Bytes> Base64Decode(const std::string& text);
};

class Prefstash {
 public:
  using Dict = std::vector<std::pair<std::string, std::string>>;
  using ByteDict = std::vector<std::pair<std::string, std::optional<Bytes>>>;

  static void Write(const std::string& name, const std::string& text);
  static void Write(const std::string& name, const char* text) { Write(name, std::string(text)); }
  static void Write(const std::string& name, int v);
  static void Write(const std::string& name, float v);
  static void Write(const std::string& name, const eng::Vec3& v);
  static void Write(const Dict& dict);

  static void WriteEnc(const std::string& name, const std::string& text);
  static void WriteEnc(const std::string& name, const char* text) { WriteEnc(name, std::string(text)); }
  static void WriteEnc(const std::string& name, const std::optional<Bytes>& bytes);
  static void WriteEnc(const std::string& name, int v);
  static void WriteEnc(const std::string& name, float v);
  static void WriteEnc(const std::string& name, const eng::Vec3& v);
  static void WriteEnc(const Dict& dict);
  static void WriteEnc(const ByteDict& dict);

  static std::string ReadString(const std::string& name);
  static int ReadInt(const std::string& name, int def);
  static float ReadFloat(const std::string& name, float def);
  static eng::Vec3 ReadVector3(const std::string& name);

  // Absent field: nullopt. A stored text that is not Base64 or does not decrypt also reads
  // as nullopt, with one log line; the stored text is left as it is. When the text kept
  // under "<name>.unreadable" does decrypt (the key that wrote it is back), the two texts
  // trade places and that value is read.
  static std::optional<Bytes> ReadEncBytes(const std::string& name);
  static std::string ReadEncString(const std::string& name);
  static int ReadEncInt(const std::string& name, int def);
  static float ReadEncFloat(const std::string& name, float def);
  static eng::Vec3 ReadEncVector3(const std::string& name);

  // Where the stored text of a field that could not be read goes before the field is
  // written over, so the right key (or a mended reader) can still bring it back.
  static constexpr const char* UnreadableSuffix = ".unreadable";
  // How many different texts one field keeps: "<name>.unreadable", then "-2" … "-5".
  static constexpr int KeptTexts = 5;
  static std::string AsideName(const std::string& name, int slot);
  // Keeps the stored text of name in the first free kept slot (nothing when a slot holds
  // that text already; the older texts are never replaced). No flush: the next write
  // commits it together with the value that replaces the field.
  static void KeepAside(const std::string& name);
  // Whether name is stored but is not Base64 or does not decrypt with the current keys.
  static bool StoredUnreadable(const std::string& name);

  static void RemoveField(const std::string& name);
  static void RemoveComboField(const std::string& name);
  static void RemoveAllFields();

 private:
  static void storeText(const std::string& name, const std::string& text);
  static void writeEncNoFlush(const std::string& name, const std::optional<Bytes>& bytes);
  static void keepIfUnreadable(const std::string& name);
  static std::optional<Bytes> decryptStored(const std::string& stored);
  static eng::Vec3 readVec(const std::string& name, bool enc);
};
