/*
 * Checks the typed preference store and the encryption beneath it. A value becomes text, then
 * UTF-8 bytes with a leading byte-order mark, then AES-256-CBC ciphertext, and is stored as
 * Base64; reading runs the same path backwards. A step that fails on the way back yields the
 * caller's default and leaves the stored text as it was. The pass phrase and key block are shared
 * static settings, loaded on first use, so a test that changes the settings file must call
 * ResetSettings before the next read or write. The openssl command line serves as an independent
 * reference for the ciphertext.
 */
#include <cstdio>
#include <fstream>

#include "DataFixture.h"

namespace {

std::string hex(const Bytes& b) {
  static const char* d = "0123456789abcdef";
  std::string s;
  // The high half of the byte comes first, so 0xEF gives "ef".
  for (uint8_t c : b) {
    s += d[c >> 4];
    s += d[c & 15];
  }
  return s;
}

std::string hex(const std::string& s) { return hex(Bytes(s.begin(), s.end())); }

// Returns what a shell command prints on standard output, without trailing line breaks. If the
// pipe cannot be opened the result is empty, which the callers' assertions on the output then
// catch.
std::string run(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

}  // namespace

using PrefstashTest = DataTest;

TEST_F(PrefstashTest, CiphertextMatchesTheOpensslCommandLine) {
  // The key comes from PBKDF2-HMAC-SHA1 over the built-in settings, computed here by the
  // openssl tool; the IV is the first 16 bytes of the same stream.
  const std::string& pass = PrefstashCrypto::DefaultPublicKey2Str();
  const Bytes& block = PrefstashCrypto::DefaultPublicKey();
  ASSERT_EQ(pass.size(), 100u);
  ASSERT_EQ(block.size(), 1024u);
  // Both inputs go in as hex, so no character of theirs can upset the shell quoting. The tool
  // prints the key as byte pairs separated by colons; tr removes these, leaving 64 digits for 32
  // bytes.
  std::string key = run("openssl kdf -keylen 32 -kdfopt digest:SHA1 -kdfopt hexpass:" + hex(pass) +
                        " -kdfopt hexsalt:" + hex(block) + " -kdfopt iter:1000 PBKDF2 | tr -d ':\\n'");
  ASSERT_EQ(key.size(), 64u) << key;
  for (auto& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));

  // The three values cover a number, a date and multi-byte characters.
  for (std::string value : {"100", "02/01/2019 00:00:00", "ログイン 日本語"}) {
    // The byte form starts with the UTF-8 byte-order mark.
    std::string esc;
    for (unsigned char c : "\xEF\xBB\xBF" + value) {
      char b[8];
      // Three-digit octal escapes let printf emit any byte without quoting trouble: 0xEF becomes
      // \357. The loop variable is unsigned so that bytes above 127 do not turn into negative
      // numbers here.
      std::snprintf(b, sizeof b, "\\%03o", c);
      esc += b;
    }
    // The first 32 hex digits are the 16 bytes of the IV. The -A option keeps the Base64 on one
    // line, as the store writes it.
    std::string expected = run("printf '" + esc + "' | openssl enc -aes-256-cbc -K " + key + " -iv " +
                               key.substr(0, 32) + " -base64 -A");
    ASSERT_FALSE(expected.empty());
    Prefstash::WriteEnc("K", value);
    EXPECT_EQ(eng::Prefs::getString("K"), expected) << value;
    EXPECT_EQ(Prefstash::ReadEncString("K"), value);
  }
}

TEST_F(PrefstashTest, EncryptedNumbersAndTexts) {
  Prefstash::WriteEnc("N", 100);
  std::string stored = eng::Prefs::getString("N");
  EXPECT_NE(stored, "100");
  EXPECT_TRUE(PrefstashCrypto::Base64Decode(stored).has_value());
  EXPECT_EQ(Prefstash::ReadEncInt("N", 0), 100);

  // Fixed key and IV: the same value always gives the same text.
  Prefstash::WriteEnc("N2", 100);
  EXPECT_EQ(eng::Prefs::getString("N2"), stored);

  Prefstash::WriteEnc("F", 2.5f);
  EXPECT_FLOAT_EQ(Prefstash::ReadEncFloat("F", 0), 2.5f);

  Prefstash::WriteEnc("T", std::string("héllo"));
  // The byte form still carries the byte-order mark, while ReadEncString removes it.
  auto bytes = Prefstash::ReadEncBytes("T");
  ASSERT_TRUE(bytes);
  ASSERT_GE(bytes->size(), 3u);
  EXPECT_EQ((*bytes)[0], 0xEF);
  EXPECT_EQ((*bytes)[1], 0xBB);
  EXPECT_EQ((*bytes)[2], 0xBF);
  EXPECT_EQ(std::string(bytes->begin() + 3, bytes->end()), "héllo");
  EXPECT_EQ(Prefstash::ReadEncString("T"), "héllo");

  // An empty text removes the field.
  Prefstash::WriteEnc("T", std::string());
  EXPECT_FALSE(eng::Prefs::has("T"));
  EXPECT_EQ(Prefstash::ReadEncString("T"), "");
  EXPECT_EQ(Prefstash::ReadEncInt("T", -1), -1);
  EXPECT_FALSE(Prefstash::ReadEncBytes("T").has_value());
}

TEST_F(PrefstashTest, DamagedEncryptedFieldReadsAsAbsentAndIsKept) {
  // The cases fail at successive stages. The first three are rejected by the Base64 decoder: five
  // characters form no whole group, "@" is outside the alphabet, and padding may not stand in the
  // middle. The fourth decodes to two bytes, which is no whole cipher block, and the last is a
  // full block that does not decrypt to valid padding.
  struct Case {
    const char* name;
    std::string stored;
  } cases[] = {
      {"not base64", "12345"},
      {"bad characters", "@@@@"},
      {"wrong padding", "QUJD=A=="},
      {"base64 of plain text", PrefstashCrypto::Base64Encode(Bytes{'4', '2'})},
      {"one block of noise", PrefstashCrypto::Base64Encode(Bytes(16, 0x5A))},
  };
  for (const auto& c : cases) {
    // Clearing here makes the count of 3 below belong to this case alone.
    logs.clear();
    eng::Prefs::setString("G", c.stored);
    EXPECT_FALSE(Prefstash::ReadEncBytes("G").has_value()) << c.name;
    EXPECT_EQ(Prefstash::ReadEncInt("G", 7), 7) << c.name;
    EXPECT_EQ(Prefstash::ReadEncString("G"), "") << c.name;
    EXPECT_EQ(eng::Prefs::getString("G"), c.stored) << c.name;
    EXPECT_EQ(countLogs("\"G\""), 3) << c.name;  // one line per read
  }
}

TEST_F(PrefstashTest, OtherSettingsGiveOtherCiphertextAndCannotReadOldFields) {
  Prefstash::WriteEnc("A", 5);
  // Kept to show later that the same number 5 encrypts differently under another pair of settings.
  std::string withDefaults = eng::Prefs::getString("A");

  Bytes block(1024);
  for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 7);
  std::string pass(100, 'q');
  {
    // The enclosing braces close the stream, so the text is on disk before the settings are loaded
    // again.
    std::ofstream f(eng::Files::dataPath(PrefstashCrypto::SettingsFileName));
    f << R"({"PublicKey2Str": ")" << pass << R"(", "PublicKey": ")" << PrefstashCrypto::Base64Encode(block) << "\"}";
  }
  PrefstashCrypto::ResetSettings();
  // ResetSettings empties the settings and does not load the file itself; the read on the next
  // line triggers that.
  EXPECT_EQ(PrefstashCrypto::PublicKey2Str.size(), 0u);
  EXPECT_EQ(Prefstash::ReadEncInt("A", -3), -3);  // stored under the other pair
  EXPECT_EQ(PrefstashCrypto::PublicKey2Str, pass);
  EXPECT_EQ(PrefstashCrypto::PublicKey, block);
  Prefstash::WriteEnc("B", 5);
  EXPECT_NE(eng::Prefs::getString("B"), withDefaults);
  EXPECT_EQ(Prefstash::ReadEncInt("B", 0), 5);
  // The explicit-key operations agree with the settings in use.
  auto plain = PrefstashCrypto::DecryptWithAES(*PrefstashCrypto::Base64Decode(eng::Prefs::getString("B")), pass, block);
  EXPECT_EQ(PrefstashCrypto::BytesToText(plain), "5");

  // A settings file with a short key block is refused as a whole part: the built-in block stays.
  {
    // "QUJD" decodes to three bytes, far from the 1024 that a key block needs.
    std::ofstream f(eng::Files::dataPath(PrefstashCrypto::SettingsFileName));
    f << R"({"PublicKey": "QUJD"})";
  }
  PrefstashCrypto::ResetSettings();
  logs.clear();
  // Field A was written under the built-in pair, so reading 5 shows that both built-in settings
  // are in use again.
  EXPECT_EQ(Prefstash::ReadEncInt("A", 0), 5);
  EXPECT_EQ(countLogs("PublicKey"), 1);

  {
    std::ofstream f(eng::Files::dataPath(PrefstashCrypto::SettingsFileName));
    f << "{ not json";
  }
  PrefstashCrypto::ResetSettings();
  logs.clear();
  // A file that does not parse also falls back to the built-in pair, so A stays readable.
  EXPECT_EQ(Prefstash::ReadEncInt("A", 0), 5);
  EXPECT_EQ(countLogs("not a JSON object"), 1);
}

TEST_F(PrefstashTest, KeyAndIvComeFromOneStream) {
  Bytes key, iv;
  PrefstashCrypto::BuildAESKeys(key, iv, "pw", Bytes(1024, 1));
  ASSERT_EQ(key.size(), 32u);
  ASSERT_EQ(iv.size(), 16u);
  // The IV is not derived separately: it repeats the first 16 bytes of the key.
  EXPECT_TRUE(std::equal(iv.begin(), iv.end(), key.begin()));
  EXPECT_FALSE(PrefstashCrypto::EncryptWithAES(Bytes{}).has_value());
  EXPECT_FALSE(PrefstashCrypto::DecryptWithAES(Bytes{}).has_value());
  // Long input goes through the 512-byte read buffer in several pieces.
  Bytes big(5000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i);
  auto enc = PrefstashCrypto::EncryptWithAES(big);
  ASSERT_TRUE(enc);
  // Padding fills the last block: 5000 is 312 blocks of 16 plus 8 bytes, so 8 more are added.
  // Input that already fits would gain a whole block.
  EXPECT_EQ(enc->size(), 5008u);
  EXPECT_EQ(PrefstashCrypto::DecryptWithAES(*enc), big);
}

TEST_F(PrefstashTest, PlainFieldsVectorsAndRemoval) {
  Prefstash::Write("I", 42);
  EXPECT_EQ(eng::Prefs::getString("I"), "42");
  Prefstash::Write("F", 0.1f);
  EXPECT_EQ(eng::Prefs::getString("F"), "0.1");
  // Floats are written with seven significant digits, so the fraction is rounded away here, while
  // 0.1f above keeps its short form.
  Prefstash::Write("F", 1234567.8f);
  EXPECT_EQ(eng::Prefs::getString("F"), "1234568");
  Prefstash::Write("S", std::string("abc"));
  EXPECT_EQ(Prefstash::ReadString("S"), "abc");
  EXPECT_EQ(Prefstash::ReadInt("S", 9), 9);
  Prefstash::Write("S", std::string());
  EXPECT_FALSE(eng::Prefs::has("S"));

  Prefstash::Write("P", eng::Vec3(1.5f, -2, 3));
  // A vector lives in three fields, V1_, V2_ and V3_ before the name, and nothing is stored under
  // the bare name.
  EXPECT_FALSE(eng::Prefs::has("P"));
  EXPECT_EQ(eng::Prefs::getString("V2_P"), "-2");
  EXPECT_EQ(Prefstash::ReadVector3("P"), eng::Vec3(1.5f, -2, 3));
  Prefstash::WriteEnc("Q", eng::Vec3(4, 5, 6));
  EXPECT_NE(eng::Prefs::getString("V1_Q"), "4");
  EXPECT_EQ(Prefstash::ReadEncVector3("Q"), eng::Vec3(4, 5, 6));
  // One missing component: the whole vector reads as zero.
  eng::Prefs::deleteKey("V2_Q");
  EXPECT_EQ(Prefstash::ReadEncVector3("Q"), eng::Vec3(0));

  // RemoveField deletes the exact key when it exists, else the combo keys.
  eng::Prefs::setString("P", "x");
  // The first call finds the exact key "P" and stops there, leaving the vector's parts. The second
  // finds no such key and clears the prefixed ones.
  Prefstash::RemoveField("P");
  EXPECT_FALSE(eng::Prefs::has("P"));
  EXPECT_TRUE(eng::Prefs::has("V1_P"));
  eng::Prefs::setString("T2DW_P", "1");
  Prefstash::RemoveField("P");
  EXPECT_FALSE(eng::Prefs::has("V1_P"));
  EXPECT_FALSE(eng::Prefs::has("V3_P"));
  EXPECT_FALSE(eng::Prefs::has("T2DW_P"));

  // Dictionary writes: in order, an empty value removes, one flush at the end.
  eng::Prefs::setString("D2", "old");
  Prefstash::WriteEnc(Prefstash::Dict{{"D1", "one"}, {"D2", ""}, {"D3", "three"}});
  EXPECT_EQ(Prefstash::ReadEncString("D1"), "one");
  EXPECT_FALSE(eng::Prefs::has("D2"));
  EXPECT_EQ(Prefstash::ReadEncString("D3"), "three");
  // Reopening the store shows that the dictionary write reached the disk and not just memory.
  eng::Prefs::close();
  eng::Prefs::open();
  EXPECT_EQ(Prefstash::ReadEncString("D3"), "three");

  Prefstash::RemoveAllFields();
  EXPECT_FALSE(eng::Prefs::has("D1"));
  EXPECT_FALSE(eng::Prefs::has("I"));
}

TEST(PrefstashConversionTest, NumbersFromText) {
  // The default is -5, so a row with -5 means the text was refused. The whole text must be a
  // number: "12abc" fails, while surrounding spaces and a plus sign pass. 2147483648 is one too
  // large for an int but fine as a float, and 1e99 exceeds both.
  struct C {
    const char* text;
    int i;
    float f;
  } cases[] = {
      {"", -5, -5},        {"12", 12, 12},     {"  -7 ", -7, -7},     {"+3", 3, 3},
      {"1.5", -5, 1.5f},   {"2e3", -5, 2000},  {"abc", -5, -5},       {"12abc", -5, -5},
      {"-", -5, -5},       {"2147483647", 2147483647, 2147483647.f},  {"2147483648", -5, 2147483648.f},
      {"0x10", -5, -5},    {"nan", -5, -5},    {"1e99", -5, -5},      {"-1e99", -5, -5},
      {"1e-40", -5, 1e-40f},  // below the normal range, still a number
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PrefstashConversion::ToInt(c.text, -5), c.i) << c.text;
    EXPECT_FLOAT_EQ(PrefstashConversion::ToFloat(c.text, -5), c.f) << c.text;
  }
}

TEST(PrefstashCryptoTest, TextAndBase64Forms) {
  EXPECT_FALSE(PrefstashCrypto::TextToBytes("").has_value());
  EXPECT_EQ(PrefstashCrypto::BytesToText(std::nullopt), "");
  EXPECT_EQ(PrefstashCrypto::BytesToText(Bytes{}), "");
  EXPECT_EQ(PrefstashCrypto::BytesToText(Bytes{'a', 'b'}), "ab");  // no mark is fine
  // The leading mark is dropped, and the stray byte 0xFF, which is not valid UTF-8, becomes the
  // replacement character EF BF BD.
  EXPECT_EQ(PrefstashCrypto::BytesToText(Bytes{0xEF, 0xBB, 0xBF, 'x', 0xFF, 'y'}), "x\xEF\xBF\xBDy");
  EXPECT_EQ(PrefstashCrypto::Base64Encode(Bytes{'a'}), "YQ==");
  EXPECT_EQ(PrefstashCrypto::Base64Encode(Bytes{'a', 'b', 'c', 'd'}), "YWJjZA==");
  EXPECT_EQ(PrefstashCrypto::Base64Decode("YWJjZA=="), (Bytes{'a', 'b', 'c', 'd'}));
  // A line break inside the text is skipped and does not count towards the groups of four.
  EXPECT_EQ(PrefstashCrypto::Base64Decode("YWJj\nZA=="), (Bytes{'a', 'b', 'c', 'd'}));
  // In order: empty text, an incomplete last group, padding in the middle, a character outside the
  // alphabet, and padding with no data.
  for (const char* bad : {"", "YWJjZA=", "YW=jZA==", "YWJj*A==", "===="})
    EXPECT_FALSE(PrefstashCrypto::Base64Decode(bad).has_value()) << bad;
}
