// ToASCII through ICU's UTS #46 implementation. The error bits that the URL
// Standard turns off (CheckHyphens and VerifyDnsLength false: hyphen
// placement, empty labels, label and name lengths) are masked out of ICU's
// result; every other error bit fails the domain.
//
// ICU's processing is quadratic in the number of labels it Punycode-encodes
// (each encoded label is spliced into the whole name), so a domain that
// needs ICU is refused past kMaxDomainBytes, some sixty times the 253 bytes
// that DNS allows. ICU itself refuses to encode a label of more than about a
// thousand code points. ASCII domains without "xn--" labels never come here
// and have no such bound.

#include "url/idna.h"

#include <unicode/uidna.h>

#include <cstdint>

namespace url {
namespace {

constexpr std::uint32_t kOptions =
    UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE;

constexpr std::uint32_t kIgnoredErrors = UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN |
                                         UIDNA_ERROR_HYPHEN_3_4 | UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                         UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;

constexpr std::size_t kMaxDomainBytes = 16 * 1024;

// ICU documents a UIDNA object as immutable and safe to share between
// threads, so one instance serves every call for the life of the process.
const UIDNA* uts46() {
  static const UIDNA* const instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* p = uidna_openUTS46(kOptions, &status);
    return U_SUCCESS(status) ? p : nullptr;
  }();
  return instance;
}

}  // namespace

std::optional<std::string> uts46_to_ascii(std::string_view domain) {
  const UIDNA* idna = uts46();
  if (idna == nullptr || domain.size() > kMaxDomainBytes) return std::nullopt;
  const auto length = static_cast<int32_t>(domain.size());
  std::string out(domain.size() + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    int32_t written = uidna_nameToASCII_UTF8(idna, domain.data(), length, out.data(), static_cast<int32_t>(out.size()),
                                             &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0 && written > 0) {
      out.assign(static_cast<std::size_t>(written), '\0');
      continue;
    }
    if (U_FAILURE(status) || written < 0 || (info.errors & ~kIgnoredErrors) != 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(written));
    return out;
  }
  return std::nullopt;
}

}  // namespace url
