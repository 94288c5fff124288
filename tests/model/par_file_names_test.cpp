// File names of an iteration, the output directory, unreadable files, reading from
// memory and the copy of a parameter set that did not converge.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "foundation/utilities.h"
#include "par_test_util.h"
#include "scratch_dir.h"

namespace {

TEST(ParFileNames, NamesOfAnIterationAndTheOutputDirectory) {
  resetConsoleFormat();
  TRunSwitches switches = quietSwitches();
  TScratchDir dir("model_names");
  std::filesystem::create_directories("in.dir");
  std::filesystem::copy_file(ORV_EXAMPLES "/two_demes.par", "in.dir/my.model.par");
  TSimSettings s(switches);
  {
    TCapture capture;
    ASSERT_TRUE(s.readInputFile(my_string("in.dir/my.model.par"), true, 2, true, false))
        << capture.err.str();
  }
  EXPECT_EQ(s.inputFileName.str(), "in.dir/my.model.par");
  EXPECT_EQ(s.genericName.str(), "my.model");
  EXPECT_EQ(s.workingDirectory.str(), "my.model/");
  EXPECT_EQ(s.iterationName.str(), "my.model_3");
  EXPECT_EQ(s.outputPrefix.str(), "my.model/my.model_3");
  EXPECT_EQ(s.batchListFileName.str(), "my.model/my.model_3.tsb");
  EXPECT_EQ(s.batFileName.str(), "my.model/my.model_3.bat");
  EXPECT_EQ(s.paupFileName.str(), "my.model/my.model_3.paup");
  EXPECT_EQ(s.trueTreesFileName.str(), "my.model/my.model_3_true_trees.trees");
  EXPECT_EQ(s.mutTreesFileName.str(), "my.model/my.model_3_mut_trees.trees");
  EXPECT_EQ(s.ascTreesFileName.str(), "");
  EXPECT_EQ(s.logFileName.str(), "my.model/my.model.log");
  EXPECT_EQ(s.simParamFileName.str(), "my.model/my.model_3.simparam");
  // The directory is made in the current directory, not beside the input file.
  EXPECT_TRUE(checkDirExist("my.model"));
  EXPECT_FALSE(checkDirExist("in.dir/my.model"));
  EXPECT_TRUE(std::filesystem::exists("my.model/my.model_3.simparam"));

  switches.SNPascertainment = true;
  s.setFileNames("x.par", 0);
  switches.SNPascertainment = false;
  EXPECT_EQ(s.ascTreesFileName.str(), "x/x_1_asc_trees.trees");

  // No directory and no conditions file when asked for neither.
  std::filesystem::copy_file(ORV_EXAMPLES "/two_demes.par", "quiet.par");
  TSimSettings q(switches);
  ASSERT_TRUE(q.readInputFile(my_string("quiet.par"), true, 0, false, true));
  EXPECT_FALSE(std::filesystem::exists("quiet"));

  // A long name needs no fixed buffer.
  const std::string longName(300, 'n');
  std::filesystem::copy_file(ORV_EXAMPLES "/two_demes.par", longName.substr(0, 200) + ".par");
  TSimSettings l(switches);
  ASSERT_TRUE(l.readInputFile(my_string(longName.substr(0, 200) + ".par"), true, 0, true, false));
  EXPECT_EQ(l.simParamFileName.str(),
            longName.substr(0, 200) + "/" + longName.substr(0, 200) + "_1.simparam");
}

TEST(ParFileNames, UnreadableFilesAreReported) {
  resetConsoleFormat();
  TRunSwitches switches = quietSwitches();
  TScratchDir dir("model_unreadable");
  TSimSettings s(switches);
  TCapture capture;
  EXPECT_FALSE(s.readInputFile(my_string("absent.par"), true, 0, true, false));
  EXPECT_EQ(capture.err.str(), "ERROR: unable to open the parameter file \"absent.par\"\n");
  EXPECT_FALSE(std::filesystem::exists("absent"));

  capture.err.str("");
  EXPECT_FALSE(s.readInputFile(my_string("dir/.par"), true, 0, true, false));
  EXPECT_EQ(capture.err.str(),
            "ERROR: no output name can be made from the parameter file name \"dir/.par\"\n");

  // Names whose part without extension is "." or ".." would put the outputs into the
  // current directory as hidden files, or into the parent directory.
  for (const char* dots : {"..par", "...par", "dir/...par"}) {
    const std::string generic = std::string(dots).find("...") != std::string::npos ? ".." : ".";
    capture.err.str("");
    EXPECT_FALSE(s.readInputFile(my_string(dots), true, 0, true, false));
    EXPECT_EQ(capture.err.str(),
              "ERROR: no output name can be made from the parameter file name \"" +
                  std::string(dots) + "\": its name without extension, \"" + generic +
                  "\", names a directory\n");
  }
  EXPECT_TRUE(std::filesystem::is_empty("."));

  // A directory is not a parameter file.
  std::filesystem::create_directories("folder.par");
  capture.err.str("");
  EXPECT_FALSE(s.readInputFile(my_string("folder.par"), true, 0, false, true));
  EXPECT_EQ(capture.err.str(), "ERROR: unable to read the parameter file \"folder.par\"\n");

  // A conditions file that cannot be created (a plain file stands where the
  // directory should be) is an error too.
  std::filesystem::copy_file(ORV_EXAMPLES "/two_demes.par", "blocked.par");
  { std::ofstream("blocked") << "x"; }
  capture.err.str("");
  EXPECT_FALSE(s.readInputFile(my_string("blocked.par"), true, 0, true, false));
  EXPECT_EQ(
      capture.err.str(),
      "ERROR: unable to open the simulation-conditions file \"./blocked/blocked_1.simparam\"\n");

  // An error names the file being read.
  std::ofstream("bad.par") << "//t\n0 demes\n";
  capture.err.str("");
  EXPECT_FALSE(s.readInputFile(my_string("bad.par"), true, 0, false, true));
  EXPECT_EQ(capture.err.str(),
            "ERROR in file \"bad.par\", line 2: the number of demes must be at least 1, read \"0 "
            "demes\"\n");
}

TEST(ParFileNames, ReadingFromMemoryAndWritingABadParameterSet) {
  resetConsoleFormat();
  TRunSwitches switches = quietSwitches();
  TScratchDir dir("model_memory");
  TSimSettings s(switches);
  TParText t;
  t.demes = {"  1000", "2000"};
  s.parFileText = t.text();
  ASSERT_TRUE(s.readParFileFromString(true, 0, false));
  EXPECT_EQ(s.demeSizes[1], 2000);
  ASSERT_TRUE(s.readParFileFromString(false, 1, false));
  EXPECT_EQ(s.demeSizes.GetItemsInContainer(), 2);

  switches.parFileName = "model.par";
  TCapture capture;
  s.write_bad_param_file();
  switches.parFileName = " ";
  EXPECT_EQ(capture.err.str(),
            "Bad parameters leading to non-convergent coalescent are written in file "
            "model_bad.par\n");
  std::string expected = t.text();
  expected.replace(expected.find("  1000"), 6, "1000");  // leading blanks dropped
  EXPECT_EQ(fileText("model_bad.par"), expected + "\n");
}

// The copy of a parameter file the old way: each line read with read_line (leading blanks
// dropped; newline, NUL and byte 255 end a line) and written with a line end, then one
// more line end.
std::string badParCopy(const std::string& text) {
  std::istringstream in(text);
  std::string copy;
  my_string line;
  while (in.peek() != std::char_traits<char>::eof()) {
    line.read_line(in);
    copy += line.str() + "\n";
  }
  return copy + "\n";
}

// A regular file is read where it stands and copied from there into _bad.par; a named
// pipe, which gives its text once, is kept in memory for both and for later readings.
TEST(ParFileNames, RegularFilesAndNamedPipes) {
  TRunSwitches switches = quietSwitches();
  TScratchDir dir("model_pipe");
  TParText t;
  t.demes = {"  1000", "\t2000 // size"};
  // A NUL and a byte 255 end lines too; no line end at the end.
  const std::string text = t.text() + "// a" + std::string(1, '\0') + " of file\r\xff// b";
  const std::string unread =
      "line 23: \"of file\\x0D\" follows the last block line and is not read\n";
  { std::ofstream("model.par") << text; }
  switches.parFileName = "model.par";
  TCapture capture;

  TSimSettings file(switches);
  std::string kept;
  ASSERT_TRUE(file.readInputFile(my_string("model.par"), true, 0, false, true, &kept))
      << capture.err.str();
  EXPECT_EQ(file.demeSizes[1], 2000);
  EXPECT_NE(capture.err.str().find(unread), std::string::npos) << capture.err.str();
  EXPECT_EQ(kept, "");
  EXPECT_EQ(file.parFileText, "");
  file.write_bad_param_file();
  EXPECT_EQ(fileText("model_bad.par"), badParCopy(text));

  std::filesystem::remove("model.par");
  std::filesystem::remove("model_bad.par");
  ASSERT_EQ(mkfifo("model.par", 0644), 0);
  std::thread writer([&] { std::ofstream("model.par") << text; });
  capture.err.str("");
  TSimSettings pipe(switches);
  const bool read = pipe.readInputFile(my_string("model.par"), true, 0, false, true, &kept);
  writer.join();
  ASSERT_TRUE(read) << capture.err.str();
  EXPECT_EQ(pipe.demeSizes[1], 2000);
  EXPECT_EQ(capture.err.str(), "WARNING in file \"model.par\", " + unread);
  EXPECT_EQ(kept, text);
  pipe.write_bad_param_file();
  EXPECT_EQ(fileText("model_bad.par"), badParCopy(text));
  // Read again from what was kept: the pipe, which has no writer now, is not opened.
  ASSERT_TRUE(pipe.readInputFile(my_string("model.par"), false, 1, false, true, &kept));
  EXPECT_EQ(pipe.demeSizes[0], 1000);
  switches.parFileName = " ";
}

// A file larger than the blocks it is read in gives what its text read from memory gives:
// the same records and echo, and the same messages.
TEST(ParFileNames, LargeFilesReadInBlocksAsFromMemory) {
  resetConsoleFormat();
  TRunSwitches switches = quietSwitches();
  TScratchDir dir("model_blocks");
  const int n = 300;
  TParText t;
  t.numDemes = std::to_string(n) + " demes";
  t.demes.assign(n, "1000");
  t.samples.assign(n, "0");
  t.samples[0] = t.samples[1] = "2";
  t.growth.assign(n, "0");
  t.numMatrices = "1";
  t.matrices.resize(1);
  for (int i = 0; i < n; ++i) {
    std::string row;
    for (int j = 0; j < n; ++j)
      row += (j == i ? "0" : (i + j) % 7 ? "0.0001" : "2.5e-5") + std::string(j % 5 ? " " : "  ");
    t.matrices[0].push_back(row);
  }
  // Four matrices of 300 x 300 rates need more bytes than the file has left.
  const std::string oneMatrix = "//Migration matrices\n1\n";
  std::string tooShort = t.text();
  tooShort.replace(tooShort.find(oneMatrix), oneMatrix.size(), "//Migration matrices\n4\n");
  std::string shortRow = t.text();  // "0.0001 0 " taken from the end of the last row
  shortRow.erase(shortRow.find("//Historical") - 10, 9);
  const struct {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"whole", t.text(), ""},
      {"too short", tooShort, "line 907: the file is too short to hold 4 migration matrices"},
      {"short row", shortRow, "line 1208: row 299 of migration matrix 0 needs 300 rates, only 298"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.text.size(), 2u << 18);
    std::ofstream("large.par") << c.text;
    TCapture capture;
    TSimSettings file(switches);
    const bool fromFile = file.readInputFile(my_string("large.par"), true, 0, true, false);
    file.TsySimulConditions.close();
    const std::string fileErr = capture.err.str();
    EXPECT_NE(fileErr.find(c.message), std::string::npos) << fileErr;
    const std::string fileEcho = fileText("large/large_1.simparam");
    capture.err.str("");
    TSimSettings memory(switches);
    std::string kept = c.text;
    EXPECT_EQ(memory.readInputFile(my_string("large.par"), true, 0, true, false, &kept), fromFile);
    memory.TsySimulConditions.close();
    EXPECT_EQ(capture.err.str(), fileErr);
    EXPECT_EQ(fileText("large/large_1.simparam"), fileEcho);
    if (!fromFile) continue;
    ASSERT_EQ(file.migrMatrices[0].rows, memory.migrMatrices[0].rows);
    EXPECT_EQ(file.migrMatrices[0][3][4], 2.5e-5 * kCTTimeUnit);
  }
}

// The parameter file of a template run: a stored value set substituted and written as
// the run's parameter file; in memory (the maximisation) from the template read once,
// with the best values' "_maxL.par" in the output folder on request.
TEST(ParFileNames, ParameterFilesFromTheTemplate) {
  TRunSwitches switches = quietSwitches();
  TScratchDir dir("model_template");
  std::ofstream("model.tpl") << "//N\nN demes? N\n";
  switches.templateFileName = "model.tpl";
  switches.parFileName = "model.par";
  TSimSettings s(switches);
  s.templateParams.paramNames = {"N"};
  TParamValues first, second;
  first.values = {"3"};
  second.values = {"4"};
  EXPECT_FALSE(s.createParFileFromTemplateFile(0));  // no stored set
  s.templateParams.paramValueSets = {first, second};
  ASSERT_TRUE(s.createParFileFromTemplateFile(1));
  EXPECT_EQ(fileText("model.par"), "//4\n4 demes? 4\n");

  s.workingDirectory = "out/";
  std::filesystem::create_directories("out");
  ASSERT_TRUE(s.createParFileFromTemplateFileNew(first, false));
  EXPECT_EQ(s.parFileText, "//3\n3 demes? 3\n");
  EXPECT_FALSE(std::filesystem::exists("out/model_maxL.par"));
  std::ofstream("model.tpl") << "changed N\n";  // the template is read once
  ASSERT_TRUE(s.createParFileFromTemplateFileNew(second, true));
  EXPECT_EQ(s.maxLikelihoodParFileName(), "out/model_maxL.par");
  EXPECT_EQ(fileText("out/model_maxL.par"), "//4\n4 demes? 4\n");

  switches.templateFileName = "missing.tpl";
  EXPECT_FALSE(s.createParFileFromTemplateFile(0));
  EXPECT_EQ(fileText("model.par"), "//4\n4 demes? 4\n");  // untouched
}

}  // namespace
