/*
 * Checks that ParseGeocodeReply accepts only bodies made of a status, one digit and a quoted,
 * non-empty address whose characters pass its filter, handing that address back, and refuses
 * everything else: stray spaces, a longer status or digit, missing quotes, embedded newlines,
 * tabs, NUL, DEL, invalid UTF-8 and invisible format or control characters.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/GeocodeReply.h"

namespace {

TEST(GeocodeReply, StrictParsing) {
  struct Case {
    std::string body;
    const char* address;  // nullptr: refused
  };
  const Case cases[] = {
      {"200,8,\"Main St, 5, Town\"", "Main St, 5, Town"},
      {"200,8,\"Main St\"\r\n", "Main St"},
      {"200,0,\"台北市\"", "台北市"},
      {"200,8,\"<script>x</script>\"", "<script>x</script>"},
      {"602,0,\"\"", nullptr},
      {" 200,8,\"a\"", nullptr},
      {"2000,8,\"a\"", nullptr},
      {"200,x,\"a\"", nullptr},
      {"200,88,\"a\"", nullptr},
      {"200,8,a", nullptr},
      {"200,8,\"a", nullptr},
      {"200,8,\"\"", nullptr},
      {"200,8,\"Where?\"", nullptr},
      {"200,8,\"a\"\nb\"", nullptr},
      {"200,8,\"a\tb\"", nullptr},
      {std::string("200,8,\"a\0b\"", 11), nullptr},
      {"200,8,\"\xff\xfe\"", nullptr},
      {"200,8,\"\xe2\x80\xae"
       "evil\"",
       nullptr},  // a bidi override would reorder what is shown
      {"200,8,\"a\xC2\x85"
       "b\"",
       nullptr},  // C1 control (next line)
      {"200,8,\"\xEF\xBB\xBF"
       "a\"",
       nullptr},  // zero-width no-break space
      {"200,8,\"a\x7F\"", nullptr},
      {"200,8,\"\xF0\x9F\x97\xBA Map\"", "\xF0\x9F\x97\xBA Map"},
      {"200", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    // The output starts as a known text so an accepted reply must overwrite it; after a refusal
    // its content is not checked.
    std::string address = "unchanged";
    const bool ok = ParseGeocodeReply(c.body, &address);
    // The result must be true exactly for the rows that list an address.
    EXPECT_EQ(ok, c.address != nullptr) << c.body;
    if (c.address) {
      EXPECT_EQ(address, c.address) << c.body;
    }
  }
}

}  // namespace
