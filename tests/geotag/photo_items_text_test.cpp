/*
 * Checks the two escapers of user text on the same inputs: both escape the HTML-special
 * characters, drop control bytes and replace invalid UTF-8, and they differ only on a newline,
 * which the balloon text turns into a break tag and the attribute text holds escaped.
 */
#include <gtest/gtest.h>

#include <string>

#include "geotag/PhotoItems.h"
#include "sections/PhotoTrackDataFile.h"

namespace {

TEST(PhotoItemsText, BalloonAndAttributeTextStayWellFormed) {
  const struct {
    std::string in, balloon, attribute;
  } cases[] = {
      {"a<b>&'\"\nc", "a&lt;b&gt;&amp;&#39;&quot;<br>c", "a&lt;b&gt;&amp;&#39;&quot;&lt;br&gt;c"},
      {std::string("N\0a\x01m\x7F", 6), "Nam\x7F", "Nam\x7F"},
      {"x\xFFy\xC3", "x\xEF\xBF\xBDy\xEF\xBF\xBD", "x\xEF\xBF\xBDy\xEF\xBF\xBD"},  // invalid UTF-8 as U+FFFD
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HtmlBalloonText(c.in), c.balloon) << c.in;
    EXPECT_EQ(DataFileAttributeText(c.in, false), c.attribute) << c.in;
  }
}

}  // namespace
