/*
 * Checks, through tables of cases, how a link text is judged for each link type and how new URL
 * rows are filled and addressed by column. CheckUrlLink is called once per case and its verdict
 * compared, while MakeUrlRow builds rows whose fields are then read back both directly and through
 * Cell.
 */
#include <gtest/gtest.h>

#include <string>

#include "geotag/UrlItems.h"

namespace {

using C = UrlLinkCheck;
using T = UrlLinkType;

// Empty text gives Empty for either type; otherwise a link must start with http or https in any
// letter case, name a host, and hold no leading space, inner space or control character; a picture
// link also needs .jpg or .jpeg, all lower or all upper case, anywhere, even in the query, while a
// video link needs no extension.
TEST(UrlLink, WebLinksOnlyAndPictureLinksNeedAJpegName) {
  struct Case {
    const char* link;
    T type;
    C check;
  };
  const Case cases[] = {
      {"", T::JpegPicture, C::Empty},
      {"", T::Video, C::Empty},
      {"http://example.org/a.jpg", T::JpegPicture, C::Ok},
      {"https://example.org/b.JPEG", T::JpegPicture, C::Ok},
      {"HTTPS://example.org/c.JPG", T::JpegPicture, C::Ok},
      {"http://example.org/d.jpeg?size=2", T::JpegPicture, C::Ok},
      {"http://example.org/show?img=e.jpg", T::JpegPicture, C::Ok},  // only in the query: still a JPEG link
      {"http://example.org/f.Jpg", T::JpegPicture, C::Invalid},      // exact case
      {"http://example.org/g.png", T::JpegPicture, C::Invalid},
      {"http://example.org/g.png", T::Video, C::Ok},
      {"https://video.example.org/watch?v=1", T::Video, C::Ok},
      {"http://user@example.org/a.jpg", T::JpegPicture, C::Ok},
      {"http://[::1]:8080/a.jpg", T::JpegPicture, C::Ok},
      // Not a web link: refused whatever the type.
      {"javascript:alert(1)//a.jpg", T::JpegPicture, C::Invalid},
      {"javascript:alert(1)//a.jpg", T::Video, C::Invalid},
      {"JavaScript:alert(1)", T::Video, C::Invalid},
      {"file:///home/me/a.jpg", T::JpegPicture, C::Invalid},
      {"data:image/jpeg;base64,.jpg", T::JpegPicture, C::Invalid},
      {"ftp://example.org/a.jpg", T::JpegPicture, C::Invalid},
      {"example.org/a.jpg", T::JpegPicture, C::Invalid},
      {"//example.org/a.jpg", T::JpegPicture, C::Invalid},
      {"http:///a.jpg", T::JpegPicture, C::Invalid},
      {"http://:80/a.jpg", T::JpegPicture, C::Invalid},
      {"http://", T::Video, C::Invalid},
      {" http://example.org/a.jpg", T::JpegPicture, C::Invalid},
      {"http://example.org/a b.jpg", T::JpegPicture, C::Invalid},
      {"http://example.org/a.jpg\n<script>", T::JpegPicture, C::Invalid},
      {"http://example.org/\x7f.jpg", T::JpegPicture, C::Invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    EXPECT_EQ(CheckUrlLink(c.link, c.type), c.check);
  }
}

// A new row of either type starts with geoTag N and an empty position and description, and its
// type cell holds P or V.
TEST(UrlRow, NewRowsAreUnpositionedAndCellsFollowTheColumns) {
  const UrlRow picture = MakeUrlRow("http://example.org/a.jpg", T::JpegPicture);
  const UrlRow video = MakeUrlRow("http://example.org/v", T::Video);
  EXPECT_EQ(picture.type, "P");
  EXPECT_EQ(video.type, "V");
  EXPECT_EQ(video.geoTag, "N");
  EXPECT_TRUE(video.latitude.empty() && video.longitude.empty() && video.description.empty());

  UrlRow row = picture;
  const char* texts[] = {"link", "1.0000000 N", "2.0000000 E", "about", "V", "Y"};
  // Cell gives a writable reference per column, so the expectations below fix the column order as
  // link, latitude, longitude, description, type, geoTag; kColumnCount must not exceed the six
  // texts.
  for (int column = 0; column < UrlRow::kColumnCount; ++column) row.Cell(column) = texts[column];
  EXPECT_EQ(row.link, "link");
  EXPECT_EQ(row.latitude, "1.0000000 N");
  EXPECT_EQ(row.longitude, "2.0000000 E");
  EXPECT_EQ(row.description, "about");
  EXPECT_EQ(row.type, "V");
  EXPECT_EQ(row.geoTag, "Y");
  // The label is URL_Link followed by the index, so 2 gives URL_Link2.
  EXPECT_EQ(UrlItemLabel(2), "URL_Link2");
}

}  // namespace
