// The script twins of the data files: the page's own helper script, run in node with a twin,
// gets back the data file's exact bytes whatever the text holds; the framed form is the file's
// bytes between head and tail; a text that would end the frame takes the escaped form; and the
// archive holds both files as they lie on disk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mapwriter/DataTwin.h"
#include "mapwriter/MapFileWriter.h"
#include "mapwriter/PageHelpers.h"
#include "platform/ZipWriter.h"
#include "support/TestSupport.h"

namespace {
using krvtest::ReadFile;
using krvtest::RunTool;
using krvtest::WriteFile;

class DataTwinTest : public krvtest::CoreTest {
 protected:
  // The helper block every page carries, as the page writes it.
  std::string Helpers() {
    CMapFileWriter w;
    EXPECT_TRUE(w.Open((tmp / "helpers.js").string()));
    WritePageHelpers(w, 1, MapScriptSetting::GoogleMaps);
    EXPECT_TRUE(w.Close());
    return ReadFile(tmp / "helpers.js");
  }
};

struct TwinCase {
  const char* what;
  std::string text;
  bool framed;
};

TEST_F(DataTwinTest, ThePageGetsTheDataFilesExactBytesBack) {
  if (!krvtest::HaveTool("node")) GTEST_SKIP() << "node is not installed";
  const TwinCase cases[] = {
      {"track data, CR LF",
       "<params>\r\n\t\t<param lat=\"25.0339640\" lng=\"121.5644680\" vv=\"2013-03-25T10:20:30Z+08:00\"/>\r\n"
       "\t\t<param lat=\"25.0340640\" lng=\"121.5645680\" vv=\"&lt;br&gt;Speed: 0 km/hr&lt;br&gt;\"/>\r\n</params>\r\n",
       true},
      {"quotes, backslashes, script end, template marks",
       "<params>\n<photolink des='it\\'s \"q\" \\\\ </script><!-- ${x} `t`' />\n</params>\n", true},
      {"line separators and other scripts",
       "<params des=\"a\xE2\x80\xA8"
       "b\xE2\x80\xA9"
       "c \xE5\xBC\xB5\"/>\n",
       true},
      {"comment marks that do not end the frame", "/*<params a=\"/* * / **\"/>*", true},
      {"a slash next to the frame's ends", "/<params/>/", true},
      {"empty", "", true},
      {"a comment end", "<params des=\"*/ x() /*\" q='\\' \"\r\n\xE2\x80\xA8</script>\"/>\n", false},
      {"only a comment end", "*/", false},
  };
  const std::string helpers = Helpers();
  for (const TwinCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DataTwinFramed(c.text), c.framed);
    const std::string dataPath = (tmp / "D_1.xml").string();
    WriteFile(dataPath, c.text);
    ASSERT_TRUE(WriteDataTwin(DataTwinName(dataPath), "D_1.xml", c.text));
    const std::string twin = ReadFile(tmp / "D_1.xml.js");
    EXPECT_EQ(twin, DataTwinText("D_1.xml", c.text));
    if (c.framed) {
      EXPECT_EQ(twin, DataTwinHead("D_1.xml") + c.text + std::string(kDataTwinTail));
    }
    // The twin runs as the script element would run it, after the page's own script.
    WriteFile(tmp / "run.js", helpers + "\n" + twin +
                                  "\nconst same = Buffer.from(DataTexts[\"D_1.xml\"], \"utf8\")"
                                  ".equals(require(\"fs\").readFileSync(process.argv[2]));\n"
                                  "process.stdout.write(same ? \"same\" : JSON.stringify(DataTexts[\"D_1.xml\"]));\n");
    const krvtest::ToolResult r = RunTool({"node", (tmp / "run.js").string(), dataPath});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "same");
  }
}

TEST_F(DataTwinTest, TheEscapedFormCannotEndItsScriptOrString) {
  const std::string twin = DataTwinText("a\"b.xml", "x */ </script> \" ' \\ \r\n\xE2\x80\xA8");
  EXPECT_EQ(twin, "DataFileText(\"a\\\"b.xml\", \"x */ \\x3C/script\\x3E \\\" \\' \\\\ \\r\\n\\u2028\");\n");
  EXPECT_EQ(DataTwinHead("a\"b</script>.xml"), "DataFileText(\"a\\\"b\\x3C/script\\x3E.xml\", function(){/*");
}

// The twin of a file being written sees its bytes piece by piece; a "*/" split between two pieces
// still counts, and then no twin is left (the text could not stand in the frame).
TEST_F(DataTwinTest, AStreamedTwinIsTheFileBetweenHeadAndTailUnlessTheTextWouldEndTheFrame) {
  const std::vector<std::vector<std::string>> good = {{"<params>\r\n", "</params>\r\n"}, {"a*", "b/"}, {"/", "*"}};
  for (const auto& pieces : good) {
    DataTwinFile twin;
    ASSERT_TRUE(twin.Open((tmp / "S.xml.js").string(), "S.xml"));
    const OutputFile::Tee tee = twin.Tee();
    std::string all;
    for (const std::string& p : pieces) {
      tee(p.data(), p.size());
      all += p;
    }
    ASSERT_TRUE(twin.Close()) << all;
    EXPECT_EQ(ReadFile(tmp / "S.xml.js"), DataTwinHead("S.xml") + all + std::string(kDataTwinTail));
  }
  for (const auto& pieces : std::vector<std::vector<std::string>>{{"a*", "/b"}, {"x*/y"}}) {
    std::filesystem::remove(tmp / "S.xml.js");
    DataTwinFile twin;
    ASSERT_TRUE(twin.Open((tmp / "S.xml.js").string(), "S.xml"));
    const OutputFile::Tee tee = twin.Tee();
    for (const std::string& p : pieces) tee(p.data(), p.size());
    EXPECT_FALSE(twin.Close()) << pieces[0];
    EXPECT_FALSE(std::filesystem::exists(tmp / "S.xml.js"));
  }
}

TEST_F(DataTwinTest, TheArchiveHoldsTheDataFileAndItsTwinAsOnDisk) {
  for (const std::string& text : {std::string("<params>\r\n</params>\r\n"), std::string("<params d=\"*/\"/>\n")}) {
    SCOPED_TRACE(text);
    const std::string dataPath = (tmp / "D_2.xml").string();
    WriteFile(dataPath, text);
    ASSERT_TRUE(WriteDataTwin(DataTwinName(dataPath), "D_2.xml", text));
    const std::string archive = (tmp / "d.zip").string();
    ZipWriter zip;
    ASSERT_TRUE(zip.Create(archive));
    EXPECT_TRUE(AddDataFileAndTwin(zip, dataPath, DataTwinName(dataPath), "D_2.xml", DataTwinFramed(text)));
    ASSERT_TRUE(zip.Close());
    EXPECT_EQ(RunTool({"unzip", "-Z1", archive}).out, "D_2.xml\nD_2.xml.js\n");
    EXPECT_EQ(RunTool({"unzip", "-p", archive, "D_2.xml"}).out, text);
    EXPECT_EQ(RunTool({"unzip", "-p", archive, "D_2.xml.js"}).out, ReadFile(tmp / "D_2.xml.js"));
    EXPECT_EQ(RunTool({"unzip", "-tq", archive}).exitCode, 0);
  }
}

}  // namespace
