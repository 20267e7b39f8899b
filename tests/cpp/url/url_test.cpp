// parse_url on rows of input and expected outcome: the host kind, the
// serialized host and the href of a parse, or the failure text. The public
// conformance data runs separately (url_conformance_test.cpp); these rows
// pin the forms our own callers depend on and the inputs that stress the
// parser's bounds.

#include "url/url.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Maps each HostKind to the word the expected strings use. The switch has no default, so a value
// outside the six listed enumerators falls through to "?", and any row expecting a real kind then
// fails.
const char* kind_name(url::HostKind k) {
  switch (k) {
    case url::HostKind::none: return "none";
    case url::HostKind::empty: return "empty";
    case url::HostKind::domain: return "domain";
    case url::HostKind::ipv4: return "ipv4";
    case url::HostKind::ipv6: return "ipv6";
    case url::HostKind::opaque: return "opaque";
  }
  return "?";
}

// "<host kind> <serialized host> <href>", or the failure text.
std::string outcome(std::string_view input) {
  auto r = url::parse_url(input);
  // On failure the outcome is the bare error text, so failure rows compare against the message
  // alone, with no kind or href in front.
  if (!r) return r.error();
  return std::string(kind_name(r->host.kind)) + " " + r->host.serialized + " " + url::serialize_url(*r);
}

struct Row {
  std::string input;
  std::string expected;
};

// Each row is checked with SCOPED_TRACE naming its input. EXPECT_EQ rather than ASSERT lets every
// row run, so one mismatch does not hide the rest.
void check_rows(const std::vector<Row>& rows) {
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(outcome(row.input), row.expected);
  }
}

// These rows show how shortened and padded addresses collapse to one serialized form. For example,
// "127.1" has two parts: 127 fills the first byte and the last number fills the remaining three
// bytes, giving 127.0.0.1.
TEST(ParseUrl, LoopbackForms) {
  check_rows({
      {"http://LOCALHOST:8080/mcp", "domain localhost http://localhost:8080/mcp"},
      {"http://127.0.0.1:3000/mcp", "ipv4 127.0.0.1 http://127.0.0.1:3000/mcp"},
      {"http://127.1/", "ipv4 127.0.0.1 http://127.0.0.1/"},
      {"http://127.5.6.7", "ipv4 127.5.6.7 http://127.5.6.7/"},
      {"https://[::1]:8443/x", "ipv6 [::1] https://[::1]:8443/x"},
      {"http://[0:0:0:0:0:0:0:1]", "ipv6 [::1] http://[::1]/"},
      {"http://localhost./", "domain localhost. http://localhost./"},
      {"http://[::ffff:127.0.0.1]/", "ipv6 [::ffff:7f00:1] http://[::ffff:7f00:1]/"},
      // No "//": the scheme is "localhost" and "8080" an opaque path.
      {"localhost:8080", "none  localhost:8080"},
      {"ws://localhost/", "domain localhost ws://localhost/"},
      {"${MCP_URL}", "relative URL without a base"},
  });
}

// Checks the binary host fields that callers read, beside the text form the row tests compare.
TEST(ParseUrl, HostRecordValues) {
  auto v4 = url::parse_url("http://0x7f.1/");
  ASSERT_TRUE(v4);
  // In "0x7f.1" the first part is hex 127 in the top byte, and the last part 1 fills the low 24
  // bits, so the value is 0x7F000001.
  EXPECT_EQ(v4->host.ipv4, 0x7F000001u);

  auto v6 = url::parse_url("http://[::ffff:127.0.0.1]/");
  ASSERT_TRUE(v6);
  // The IPv4-mapped form stores ten zero bytes, two 0xFF bytes, then the four address bytes. These
  // are the same bytes that serialize as [::ffff:7f00:1].
  const std::array<std::uint8_t, 16> expected = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 127, 0, 0, 1};
  EXPECT_EQ(v6->host.ipv6, expected);

  auto opaque = url::parse_url("localhost:8080");
  ASSERT_TRUE(opaque);
  EXPECT_EQ(opaque->scheme, "localhost");
  EXPECT_TRUE(opaque->opaque_path);
  EXPECT_EQ(opaque->path, "8080");
  EXPECT_FALSE(opaque->is_special());
  EXPECT_TRUE(url::parse_url("WSS://h")->is_special());
}

TEST(ParseUrl, Components) {
  // The last '@' ends the userinfo and the first ':' splits user from password. So the password's
  // inner '@' and ':' are percent-encoded, while the username's existing %65 is kept as given. The
  // path /a/./b/../c reduces to /a/c.
  auto u = url::parse_url("HTTPS://us%65r:p@ss:w@rd@Example.COM:444/a/./b/../c?q=1#frag");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->scheme, "https");
  EXPECT_EQ(u->username, "us%65r");
  EXPECT_EQ(u->password, "p%40ss%3Aw%40rd");
  EXPECT_EQ(u->host.serialized, "example.com");
  EXPECT_EQ(u->port, 444);
  EXPECT_EQ(u->path, "/a/c");
  EXPECT_EQ(u->query, "q=1");
  EXPECT_EQ(u->fragment, "frag");

  // Absent and empty query and fragment are told apart.
  auto bare = url::parse_url("http://h/");
  auto empty = url::parse_url("http://h/?#");
  ASSERT_TRUE(bare && empty);
  // query and fragment are optional, and this tests their presence. Both must be absent for a URL
  // with neither '?' nor '#'.
  EXPECT_FALSE(bare->query || bare->fragment);
  EXPECT_EQ(empty->query, "");
  EXPECT_EQ(empty->fragment, "");
  auto only_user = url::parse_url("http://u@h/");
  ASSERT_TRUE(only_user);
  EXPECT_EQ(only_user->username, "u");
  // Userinfo without ':' still yields a password that compares equal to an empty string.
  EXPECT_EQ(only_user->password, "");
}

TEST(ParseUrl, Structure) {
  check_rows({
      // Trimming of C0 controls and spaces; tabs and newlines anywhere.
      {" \x01http://h/ \x1f", "domain h http://h/"},
      {"ht\ttp://h\n/p\r", "domain h http://h/p"},
      // Default ports are dropped, others kept.
      {"http://h:80/", "domain h http://h/"},
      {"http://h:0080/", "domain h http://h/"},
      {"https://h:80/", "domain h https://h:80/"},
      {"ftp://h:21", "domain h ftp://h/"},
      {"wss://h:443", "domain h wss://h/"},
      {"http://h:/", "domain h http://h/"},
      {"sc://h:80/", "opaque h sc://h:80/"},
      // Special schemes: backslashes are slashes, missing slashes are fine.
      {"http:\\\\h\\a\\b", "domain h http://h/a/b"},
      {"https:h/x", "domain h https://h/x"},
      {"http:///h", "domain h http://h/"},
      // Dot segments, in their percent-encoded forms too.
      {"http://h/a/%2e%2E/b/.", "domain h http://h/b/"},
      {"http://h/a/../../..", "domain h http://h/"},
      {"sc://h/a/../b", "opaque h sc://h/b"},
      // Percent-encode sets: path, special query, query, fragment.
      {"http://h/a b\"<>`{}^?x y'\"#f `<", "domain h http://h/a%20b%22%3C%3E%60%7B%7D%5E?x%20y%27%22#f%20%60%3C"},
      {"sc://h/?'", "opaque h sc://h/?'"},
      {"http://h/\xC3\xA9?\xC3\xA9#\xC3\xA9", "domain h http://h/%C3%A9?%C3%A9#%C3%A9"},
      // Non-special schemes: opaque hosts, empty hosts, paths.
      {"sc://", "empty  sc://"},
      {"sc:///p", "empty  sc:///p"},
      {"sc://%41b\xC3\xA9/", "opaque %41b%C3%A9 sc://%41b%C3%A9/"},
      {"sc:/a/b", "none  sc:/a/b"},
      {"sc:/.//p", "none  sc:/.//p"},
      {"sc:a b  ?q", "none  sc:a b %20?q"},
      {"mailto:A@B", "none  mailto:A@B"},
      // file: the empty host, localhost dropped, drive letters.
      {"file:///etc/x", "empty  file:///etc/x"},
      {"file://localhost/x", "empty  file:///x"},
      {"file://LocalHost/x", "empty  file:///x"},
      {"file://Server/share", "domain server file://server/share"},
      {"file:c:/x", "empty  file:///c:/x"},
      {"file://C|/x/../..", "empty  file:///C:/"},
      {"file:", "empty  file:///"},
  });
}

TEST(ParseUrl, Ipv4Notations) {
  // Each notation is traced to one 32-bit value: 2130706433 equals 0x7F000001, which is 127.0.0.1.
  // In "1.2.65535" the last part fills the two remaining bytes, so 65535 becomes 255.255. A host
  // that ends in a number but overflows its remaining bytes fails instead of becoming a domain.
  check_rows({
      {"http://2130706433/", "ipv4 127.0.0.1 http://127.0.0.1/"},
      {"http://0x7F000001/", "ipv4 127.0.0.1 http://127.0.0.1/"},
      {"http://0177.0.0.1/", "ipv4 127.0.0.1 http://127.0.0.1/"},
      {"http://0x7f.0.0x0.1/", "ipv4 127.0.0.1 http://127.0.0.1/"},
      {"http://127.0.1/", "ipv4 127.0.0.1 http://127.0.0.1/"},
      {"http://127.0.0.1./", "ipv4 127.0.0.1 http://127.0.0.1/"},
      {"http://0x/", "ipv4 0.0.0.0 http://0.0.0.0/"},
      {"http://4294967295/", "ipv4 255.255.255.255 http://255.255.255.255/"},
      {"http://1.2.65535/", "ipv4 1.2.255.255 http://1.2.255.255/"},
      {"http://%31%32%37.1/", "ipv4 127.0.0.1 http://127.0.0.1/"},
      {"http://0x000000000000000000000000000000000000000000007f.1/", "ipv4 127.0.0.1 http://127.0.0.1/"},
      {"http://00000000000000000000000000000000000000000000177.1/", "ipv4 127.0.0.1 http://127.0.0.1/"},
      // Not ending in a number: a domain, even when earlier labels are numbers.
      {"http://127.0.0.1.a/", "domain 127.0.0.1.a http://127.0.0.1.a/"},
      {"http://1.0x/", "ipv4 1.0.0.0 http://1.0.0.0/"},
      {"http://0xg/", "domain 0xg http://0xg/"},
      // Ending in a number but not an address.
      {"http://4294967296/", "invalid IPv4 address"},
      {"http://256.0.0.1/", "invalid IPv4 address"},
      {"http://1.2.3.4.5/", "invalid IPv4 address"},
      {"http://1.2.16777216/", "invalid IPv4 address"},
      {"http://09/", "invalid IPv4 address"},
      {"http://foo.09/", "invalid IPv4 address"},
      {"http://1..2/", "invalid IPv4 address"},
      {"http://99999999999999999999999999/", "invalid IPv4 address"},
      // Opaque hosts are never addresses.
      {"sc://127.1/", "opaque 127.1 sc://127.1/"},
  });
}

TEST(ParseUrl, Ipv6) {
  check_rows({
      {"http://[1:0:0:2:0:0:0:3]/", "ipv6 [1:0:0:2::3] http://[1:0:0:2::3]/"},
      {"http://[1:0:0:2:0:0:3:4]/", "ipv6 [1::2:0:0:3:4] http://[1::2:0:0:3:4]/"},
      {"http://[1:0:2:3:4:5:6:7]/", "ipv6 [1:0:2:3:4:5:6:7] http://[1:0:2:3:4:5:6:7]/"},
      {"http://[::]/", "ipv6 [::] http://[::]/"},
      {"http://[1::]/", "ipv6 [1::] http://[1::]/"},
      {"http://[ABCD:0EF::1.2.3.4]/", "ipv6 [abcd:ef::102:304] http://[abcd:ef::102:304]/"},
      {"sc://[::1]:5/", "ipv6 [::1] sc://[::1]:5/"},
      {"http://[::1", "invalid IPv6 address"},
      {"http://[:::1]/", "invalid IPv6 address"},
      {"http://[1::2::3]/", "invalid IPv6 address"},
      {"http://[1:2:3:4:5:6:7:8:9]/", "invalid IPv6 address"},
      {"http://[1:2:3:4:5:6:7]/", "invalid IPv6 address"},
      {"http://[1:]/", "invalid IPv6 address"},
      {"http://[12345::]/", "invalid IPv6 address"},
      {"http://[::1.2.3]/", "invalid IPv6 address"},
      {"http://[::1.2.3.4.5]/", "invalid IPv6 address"},
      {"http://[::01.2.3.4]/", "invalid IPv6 address"},
      {"http://[::256.0.0.1]/", "invalid IPv6 address"},
      {"http://[1:2:3:4:5:6:7:1.2.3.4]/", "invalid IPv6 address"},
      {"http://[%3A%3A1]/", "invalid IPv6 address"},
      {"http://[::1]x/", "invalid IPv6 address"},
      {"http://x[::1]/", "invalid domain character"},
      {"http://[]/", "invalid IPv6 address"},
  });
}

TEST(ParseUrl, DomainToAscii) {
  // Hosts of special schemes go through domain-to-ASCII mapping before the IPv4 test. So a host
  // can become an address only after mapping, while opaque hosts of "sc" keep their bytes
  // percent-encoded.
  check_rows({
      {"http://B\xC3\xBC"
       "cher.DE/",
       "domain xn--bcher-kva.de http://xn--bcher-kva.de/"},
      {"http://%C3%BC/", "domain xn--tda http://xn--tda/"},
      {"http://XN--TDA/", "domain xn--tda http://xn--tda/"},
      // Hyphen placement and empty labels are not checked.
      {"http://-x-.a..b/", "domain -x-.a..b http://-x-.a..b/"},
      {"http://\xEF\xBC\xA1.com/", "domain a.com http://a.com/"},
      {"http://\xE2\x91\xA0.com/", "domain 1.com http://1.com/"},
      // Mapped to an IPv4 address after mapping (fullwidth digits).
      {"http://\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x97.1/", "ipv4 127.0.0.1 http://127.0.0.1/"},
      {"http://xn--a/", "invalid international domain name"},
      {"http://a\xE2\x80\x8D"
       "b/",
       "invalid international domain name"},
      {"http://\xEF\xBF\xBD/", "invalid international domain name"},
      {"http://\xC2\xAD/", "empty host"},
      {"http://a%25b/", "invalid domain character"},
      {"http://a%20b/", "invalid domain character"},
      {"http://a b/", "invalid domain character"},
      {"http://a<b/", "invalid domain character"},
      {"http://a^b/", "invalid domain character"},
      {"http://a%00b/", "invalid domain character"},
      {"http://a\x7f"
       "b/",
       "invalid domain character"},
      {"sc://a^b/", "invalid domain character"},
      {"sc://a b/", "invalid domain character"},
      {"sc://a%00b\x7f/", "opaque a%00b%7F sc://a%00b%7F/"},
  });
}

TEST(ParseUrl, Failures) {
  // The port bound is shown at its edge: 65535 passes and 65536 fails. Leading text with no
  // scheme, or a scheme not starting with a letter, is treated as relative and refused here, since
  // no base is given.
  check_rows({
      {"", "relative URL without a base"},
      {"   ", "relative URL without a base"},
      {"/mcp", "relative URL without a base"},
      {"//localhost/mcp", "relative URL without a base"},
      {"localhost", "relative URL without a base"},
      {"1http://h/", "relative URL without a base"},
      {"ht tp://h/", "relative URL without a base"},
      {"http://", "empty host"},
      {"http:///", "empty host"},
      {"http://?x", "empty host"},
      {"http://u@/", "empty host"},
      {"http://u:p@", "empty host"},
      {"http://:80/", "empty host"},
      {"http://h:65535/", "domain h http://h:65535/"},
      {"http://h:65536/", "invalid port number"},
      {"http://h:99999999999999999999/", "invalid port number"},
      {"http://h:8a/", "invalid port number"},
      {"http://h:-1/", "invalid port number"},
      {"http://h: 80/", "invalid port number"},
      {"http://h:80:80/", "invalid port number"},
      {"sc://h:x/", "invalid port number"},
  });
}

// Bytes that are not UTF-8 are encoded where the standard encodes code
// points, and refused inside a special host.
TEST(ParseUrl, BytesThatAreNotUtf8) {
  check_rows({
      {"http://h/\xFF\xC3?\x80#\xED\xA0\x80", "domain h http://h/%FF%C3?%80#%ED%A0%80"},
      {"sc://\xFF/", "opaque %FF sc://%FF/"},
      {"http://u\xFE:p\xFF@h/", "domain h http://u%FE:p%FF@h/"},
      {"sc:\xC0\xAF", "none  sc:%C0%AF"},
      {"http://\xFF/", "invalid international domain name"},
      {"http://a\xC3/", "invalid international domain name"},
      {"http://%FF/", "invalid international domain name"},
      {"http://\xED\xA0\x80/", "invalid international domain name"},
      {"http://\xF4\x90\x80\x80/", "invalid international domain name"},
      {"http://\xC0\xAE/", "invalid international domain name"},
  });
}

// Only an opaque path may keep a space; everything else is encoded.
bool printable_ascii(const std::string& s, bool space_allowed) {
  // With space_allowed the lowest passing byte is 0x20; without it 0x20 fails too. Bytes above
  // 0x7E always fail. For example, "a b" passes only when space_allowed is true.
  for (char c : s)
    if (static_cast<unsigned char>(c) <= (space_allowed ? 0x1F : 0x20) || static_cast<unsigned char>(c) > 0x7E)
      return false;
  return true;
}

// Every byte value at every place of a few URLs: the parse succeeds or
// fails with one of the fixed texts, a success serializes to printable
// ASCII, and its href parses back to itself.
TEST(ParseUrl, EveryByteEverywhere) {
  // These seven texts are the only failures the sweep accepts. Any other error text from an
  // inserted byte fails the test and prints the text.
  const std::vector<std::string> fixed = {
      "empty host",           "invalid international domain name", "invalid port number",        "invalid IPv4 address",
      "invalid IPv6 address", "invalid domain character",          "relative URL without a base"};
  // Each template reaches a different part of the parser: a special URL with every component, a
  // non-special one, file with a drive letter, an IPv6 host, an opaque path, and an IPv4 host.
  const std::string templates[] = {"http://u:p@host.example:81/a/b?q=1#f",
                                   "sc://u:p@host:81/a/b?q#f",
                                   "file://host/C:/a?q#f",
                                   "http://[::1]/",
                                   "sc:opaque?q#f",
                                   "https://127.0.0.1/"};
  int parsed = 0;
  for (const auto& t : templates) {
    // at runs up to t.size() inclusive, so each byte is also tried appended after the last
    // character. A 36-byte template yields 37 × 256 inputs.
    for (std::size_t at = 0; at <= t.size(); ++at) {
      for (int b = 0; b < 256; ++b) {
        std::string input = t;
        input.insert(at, 1, static_cast<char>(b));
        auto r = url::parse_url(input);
        if (!r) {
          EXPECT_NE(std::find(fixed.begin(), fixed.end(), r.error()), fixed.end()) << r.error();
          continue;
        }
        ++parsed;
        const std::string href = url::serialize_url(*r);
        // opaque_path is passed as space_allowed, because only an opaque path keeps a raw space,
        // as the "sc:a b  ?q" row shows.
        EXPECT_TRUE(printable_ascii(href, r->opaque_path)) << testing::PrintToString(input) << " -> " << href;
        // The href must parse again and serialize to the same text. This holds only if
        // serialization produces a fixed point of the parser.
        auto again = url::parse_url(href);
        ASSERT_TRUE(again) << testing::PrintToString(input) << " -> " << href << ": " << again.error();
        EXPECT_EQ(url::serialize_url(*again), href) << testing::PrintToString(input);
      }
    }
  }
  // This ensures the sweep actually reached successful parses, so the printable and round-trip
  // checks were not skipped by every input failing.
  EXPECT_GT(parsed, 1000);
}

TEST(ParseUrl, LongInputs) {
  // n is 1,048,576, a mebibyte, so each long case is far past any size the ordinary rows reach.
  const std::size_t n = 1 << 20;
  auto long_path = url::parse_url("http://h/" + std::string(n, 'a') + "?" + std::string(n, ' ') + "x");
  ASSERT_TRUE(long_path);
  // The path is "/" plus n 'a', so its size is n + 1.
  EXPECT_EQ(long_path->path.size(), n + 1);
  // Each space in the query encodes to "%20", three bytes, and the trailing 'x' adds one, giving
  // 3n + 1.
  EXPECT_EQ(long_path->query->size(), 3 * n + 1);

  auto long_host = url::parse_url("http://" + std::string(n, 'A') + "/");
  ASSERT_TRUE(long_host);
  EXPECT_EQ(long_host->host.serialized, std::string(n, 'a'));
  // Label and name lengths are not checked, but a domain that needs ICU is
  // bounded: ICU refuses to Punycode a label of more than about a thousand
  // code points, and we refuse such a domain past 16 KiB (ICU's work grows
  // with the square of its encoded labels). ASCII domains have no bound.
  std::string labels;
  while (labels.size() < 16 * 1024) labels += "\xC3\xBC.";
  // The loop stops at 16386 bytes, since 3-byte units overshoot 16384. Resizing to 16383 ends the
  // text on a dot, so appending "a" makes exactly 16384 bytes, which passes, and "ab" makes 16385,
  // which is refused.
  labels.resize(16 * 1024 - 1);
  auto idn = url::parse_url("http://" + labels + "/");
  ASSERT_TRUE(idn);
  EXPECT_EQ(idn->host.serialized.substr(0, 8), "xn--tda.");
  EXPECT_EQ(outcome("http://" + labels + "a/").substr(0, 7), "domain ");
  EXPECT_EQ(outcome("http://" + labels + "ab/"), "invalid international domain name");
  std::string many;
  for (std::size_t i = 0; i < n / 3; ++i) many += "\xC3\xBC.";
  // n/3 units of three bytes make 1,048,575 bytes, far past the 16 KiB bound.
  EXPECT_EQ(outcome("http://" + many + "/"), "invalid international domain name");
  std::string label(1000, 'u');
  // Each replace turns one byte into two, shifting the rest. So index 2i is always the next
  // original 'u', and the label becomes 500 two-byte characters followed by 500 'u': 1000 code
  // points. Prefixing "a" makes 1001, which is refused.
  for (std::size_t i = 0; i < 500; ++i) label.replace(2 * i, 1, "\xC3\xBC");
  EXPECT_EQ(outcome("http://" + label + "/").substr(0, 12), "domain xn--u");
  EXPECT_EQ(outcome("http://a" + label + "/"), "invalid international domain name");
  const std::string xn_long = "xn--tda." + std::string(n, 'a');
  const std::string plain(n, 'a');
  EXPECT_EQ(outcome("http://" + plain + "/"), "domain " + plain + " http://" + plain + "/");
  // Both hosts have about a megabyte of ASCII. The plain one passes, while the one with an xn--
  // label fails, so the size bound applies only to the second.
  EXPECT_EQ(outcome("http://" + xn_long + "/"), "invalid international domain name");

  std::string dots;
  for (std::size_t i = 0; i < n / 3; ++i) dots += "../";
  // n/3 "../" segments pop past the root, which stays "/", so only "x" is left.
  EXPECT_EQ(outcome("http://h/" + dots + "x"), "domain h http://h/x");
  // n leading zeros before 81 are skipped, and the port is 81.
  EXPECT_EQ(outcome("http://h:" + std::string(n, '0') + "81/"), "domain h http://h:81/");
  EXPECT_EQ(outcome("http://" + std::string(n, '1') + "/"), "invalid IPv4 address");
  EXPECT_EQ(outcome("http://[" + std::string(n, ':') + "]/"), "invalid IPv6 address");
  EXPECT_EQ(outcome("http://h:" + std::string(n, '9') + "/"), "invalid port number");
}

TEST(ExactLoopbackHost, OnlyTheThreeHostsOnceParsed) {
  struct Row {
    const char* input;
    bool loopback;
  };
  const Row rows[] = {
      {"http://localhost/", true},
      {"http://LOCALHOST:8080/", true},
      {"http://127.0.0.1/", true},
      {"http://127.1/", true},
      {"http://[::1]/", true},
      {"http://[0:0::1]/", true},
      {"http://localhost./", false},
      {"http://127.0.0.2/", false},
      {"http://[::ffff:127.0.0.1]/", false},
      {"http://example.com/", false},
      {"file:///x", false},
      {"x://localhost/", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    auto parsed = url::parse_url(row.input);
    // Every row must parse, so a false result comes from the host check and not from a parse
    // failure.
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(url::is_exact_loopback_host(parsed->host), row.loopback);
  }
}

}  // namespace
