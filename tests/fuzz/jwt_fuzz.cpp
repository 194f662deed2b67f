// The ID-token reader: arbitrary tokens, and tokens whose header and claims are arbitrary JSON
// but carry a valid signature, so the checks after the signature are reached too.
#include "identity.h"

#include <sodium.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

struct Harness {
  Harness() {
    char pattern[] = "/tmp/historias-jwt-fuzz-XXXXXX";
    dir = ::mkdtemp(pattern);
    std::string error;
    if (!identity.Open(dir, "historias-local", 3600, &error)) {
      std::fprintf(stderr, "identity: %s\n", error.c_str());
      std::abort();
    }
    // Must follow Open, which is given this folder and leaves the signing key in it. The harness
    // signs with the same key that Verify checks against.
    std::ifstream in(dir + "/token-signing.key", std::ios::binary);
    key.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string Base64(const std::string& bytes) const {
    // The length libsodium returns includes the closing NUL, so the text is cut at that NUL below.
    // A 32-byte code needs 44 bytes here and ends up as 43 characters.
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    out.resize(out.find('\0'));
    return out;
  }
  // Builds a compact HS256 token: the code is computed over the encoded "header.claims" text, not
  // over the raw JSON, and is then appended as the third part.
  std::string Signed(const std::string& header, const std::string& claims) const {
    std::string input = Base64(header) + "." + Base64(claims);
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    // The call takes no key length and reads a fixed number of bytes from key, so callers must
    // check the key's size first.
    crypto_auth_hmacsha256(mac, reinterpret_cast<const unsigned char*>(input.data()), input.size(),
                           reinterpret_cast<const unsigned char*>(key.data()));
    return input + "." + Base64(std::string(reinterpret_cast<char*>(mac), sizeof mac));
  }
  ~Harness() { std::filesystem::remove_all(dir); }  // open files go once closed
  std::string dir, key;
  server::Identity identity;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static Harness h;
  std::string text(reinterpret_cast<const char*>(bytes), size);
  nlohmann::json claims;
  // The raw input is tried as a token first. Accepted or refused makes no difference; it must just
  // not crash.
  h.identity.Verify(text, &claims);
  // "header\nclaims": both signed with the server's key.
  size_t cut = text.find('\n');
  // Without a newline the whole input becomes the claims under a fixed, valid header. With one,
  // "{}\n[]" gives the header {} and the claims [].
  std::string header = cut == std::string::npos ? R"({"alg":"HS256","typ":"JWT"})" : text.substr(0, cut);
  std::string body = cut == std::string::npos ? text : text.substr(cut + 1);
  if (h.key.size() == crypto_auth_hmacsha256_KEYBYTES) h.identity.Verify(h.Signed(header, body), &claims);
  return 0;
}
