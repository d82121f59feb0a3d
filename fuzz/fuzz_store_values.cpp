// Encrypted store values as they sit in a damaged or hostile store: Base64, decryption,
// the text form and the number reads never crash, and a value read back is what was
// written.
#include "FuzzSupport.h"
#include "data/Prefstash.h"
#include "engine/prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::quiet();
  fuzzsupport::scratchDataDir();
  const std::string t = fuzzsupport::text(data, size);
  if (auto raw = PrefstashCrypto::Base64Decode(t)) {
    FUZZ_CHECK(PrefstashCrypto::Base64Decode(PrefstashCrypto::Base64Encode(*raw)) == raw || raw->empty());
    std::string plain = PrefstashCrypto::BytesToText(PrefstashCrypto::DecryptWithAES(*raw));
    (void)PrefstashConversion::ToInt(plain, 0);
    (void)PrefstashConversion::ToFloat(plain, 0);
  }
  // The stored text as a field: reading it, then writing over it, keeps it aside.
  eng::Prefs::setString("FUZZ", t);
  const bool unreadable = Prefstash::StoredUnreadable("FUZZ");
  (void)Prefstash::ReadEncString("FUZZ");
  Prefstash::WriteEnc("FUZZ", std::string("42"));
  FUZZ_CHECK(Prefstash::ReadEncInt("FUZZ", 0) == 42);
  if (unreadable) FUZZ_CHECK(eng::Prefs::getString("FUZZ.unreadable") == t);
  eng::Prefs::deleteKey("FUZZ");
  eng::Prefs::deleteKey("FUZZ.unreadable");
  // Whole-text conversions of the raw input.
  (void)PrefstashConversion::ToInt(t, 0);
  (void)PrefstashConversion::ToFloat(t, 0);
  if (auto b = PrefstashCrypto::TextToBytes(t)) {
    auto enc = PrefstashCrypto::EncryptWithAES(*b);
    FUZZ_CHECK(enc.has_value());
    FUZZ_CHECK(PrefstashCrypto::DecryptWithAES(*enc) == b);
  }
  return 0;
}
