// SPDX-License-Identifier: GPL-3.0-or-later
// Which Material folder the game plays with: the order of the places, how
// $XDG_DATA_DIRS is read, and the line shown when no place has one.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "manifest/material.h"
#include "shell/harness_material.h"

namespace {

using Places = std::vector<std::string>;

// With the last argument false, the working folder comes first, then the program's folder, the
// data folder and one place for each usable XDG entry, which gets "/games/sorvelin" added.
// Trailing slashes are dropped, so "/opt/build/" comes back as "/opt/build" and "/b/" as
// "/b/games/sorvelin".
TEST(MaterialPlaces, ComeInTheirOrder) {
  struct Case {
    const char* what;
    const char* exeDir;
    const char* dataDir;
    const char* xdg;  // nullptr: unset
    Places expected;
  };
  // In the skipping case "::rel/dir:/ok//:" splits at its colons into "", "", "rel/dir", "/ok//"
  // and "". Only "/ok//" is absolute, and it loses both slashes before the suffix is added. In the
  // duplicate case "/usr/share" yields the data folder again, which keeps its earlier position.
  const Case cases[] = {
      {"every kind of place",
       "/opt/build/",
       "/usr/share/games/sorvelin",
       "/a:/b/",
       {".", "/opt/build", "/usr/share/games/sorvelin", "/a/games/sorvelin",
        "/b/games/sorvelin"}},
      {"XDG_DATA_DIRS unset means its default",
       "/x",
       "/d",
       nullptr,
       {".", "/x", "/d", "/usr/local/share/games/sorvelin",
        "/usr/share/games/sorvelin"}},
      {"an empty XDG_DATA_DIRS means its default too",
       "/x",
       "/d",
       "",
       {".", "/x", "/d", "/usr/local/share/games/sorvelin",
        "/usr/share/games/sorvelin"}},
      {"empty and relative entries are skipped",
       "/x",
       "/d",
       "::rel/dir:/ok//:",
       {".", "/x", "/d", "/ok/games/sorvelin"}},
      {"a place named twice is looked in once",
       "/usr/games/",
       "/usr/share/games/sorvelin",
       "/usr/share:/usr/local/share",
       {".", "/usr/games", "/usr/share/games/sorvelin",
        "/usr/local/share/games/sorvelin"}},
      {"an unknown program folder is left out",
       "",
       "/d",
       "/s",
       {".", "/d", "/s/games/sorvelin"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MaterialPlaces(c.exeDir, c.dataDir, c.xdg, false), c.expected)
        << c.what;
  }
}

// An installed program never plays a stray ./Material (desktops start it
// in $HOME) nor one beside itself in /usr/games.
TEST(MaterialPlaces, AnInstalledProgramLooksOnlyInTheDataFolders) {
  struct Case {
    const char* what;
    const char* xdg;
    Places expected;
  };
  // The program folder is passed here as well, yet neither it nor "." may appear in the result.
  // With the variable unset, the default gives two places, but the second equals the data folder,
  // so two entries remain rather than three.
  const Case cases[] = {
      {"the data folder, then XDG_DATA_DIRS",
       "/a",
       {"/usr/share/games/sorvelin", "/a/games/sorvelin"}},
      {"XDG_DATA_DIRS unset",
       nullptr,
       {"/usr/share/games/sorvelin", "/usr/local/share/games/sorvelin"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        MaterialPlaces("/usr/games/", "/usr/share/games/sorvelin", c.xdg, true),
        c.expected)
        << c.what;
  }
}

// The folders are compared as folders on disk, not as text: a trailing slash or a "/../bin" makes
// no difference, while two equal names of a folder that does not exist give false. An empty name
// on either side also gives false. The rows rely on the machine having a /usr/bin that is not the
// same folder as /tmp.
TEST(InstalledProgram, IsTheOneInTheInstallsProgramFolder) {
  struct Case {
    const char* exeDir;
    const char* binDir;
    bool installed;
  };
  const Case cases[] = {
      {"/usr/bin/", "/usr/bin", true},
      {"/usr/bin", "/usr/bin/", true},
      {"/usr/bin/../bin/", "/usr/bin", true},
      {"/tmp/", "/usr/bin", false},
      {"", "/usr/bin", false},
      {"/usr/bin/", "", false},
      {"/no/such/folder/", "/no/such/folder", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsInstalledProgram(c.exeDir, c.binDir), c.installed)
        << c.exeDir << " in " << c.binDir;
  }
}

// Real folders: a scratch tree with a working folder, a program folder, a
// data folder and two XDG folders, each of which may hold Material/.
class MaterialSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X's, so the template has to be a writable array
    // and not a string literal.
    char tmpl[] = "/tmp/material_search_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    // The working folder belongs to the whole process, so it is saved before the chdir below for
    // TearDown to restore.
    ASSERT_NE(getcwd(oldCwd_, sizeof oldCwd_), nullptr);
    // mkdir makes one level at a time, so each parent stands in the list before its children.
    for (const char* dir :
         {"/work", "/bin", "/data", "/xdg1", "/xdg2", "/xdg1/games",
          "/xdg1/games/sorvelin", "/xdg2/games", "/xdg2/games/sorvelin"}) {
      ASSERT_EQ(mkdir((root_ + dir).c_str(), 0755), 0) << dir;
    }
    // From here on "." in the search order means the scratch tree's /work.
    ASSERT_EQ(chdir((root_ + "/work").c_str()), 0);
  }
  void TearDown() override {
    // The tree is left before it is deleted, and later tests start from the folder this one
    // started in.
    ASSERT_EQ(chdir(oldCwd_), 0);
    const std::string command = "rm -rf '" + root_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  // Gives ".", then /bin, /data, /xdg1/games/sorvelin and /xdg2/games/sorvelin under root_. The
  // final false keeps the first two in the list.
  Places SearchOrder() const {
    const std::string xdg = root_ + "/xdg1:" + root_ + "/xdg2";
    return MaterialPlaces(root_ + "/bin", root_ + "/data", xdg.c_str(), false);
  }
  // Makes an empty Material/ and expects none to be there yet, so a test that reuses a folder must
  // remove it between rows. A failed ASSERT here returns from this helper only; the calling test
  // goes on.
  void AddMaterial(const std::string& folder) {
    ASSERT_EQ(mkdir((root_ + folder + "/Material").c_str(), 0755), 0);
  }
  // Empty files under the manifest's names: the first `count` of them.
  void FillMaterial(const std::string& folder, int count) {
    const std::string top = root_ + folder + "/Material";
    // The count indexes the manifest's table, so it must not exceed manifest::kMaterialCount.
    for (int i = 0; i < count; ++i) {
      std::string path = top + "/" + manifest::kMaterial[i].path;
      // Makes the parent folders one by one: for a manifest path "a/b/c" it creates top/a, then
      // top/a/b. The search starts past top's own slash because AddMaterial has already made top.
      // mkdir's result is ignored since files that share a folder find it there already.
      for (std::size_t slash = top.size() + 1;
           (slash = path.find('/', slash)) != std::string::npos; ++slash) {
        mkdir(path.substr(0, slash).c_str(), 0755);
      }
      std::FILE* f = std::fopen(path.c_str(), "w");
      ASSERT_NE(f, nullptr) << path;
      std::fclose(f);
    }
  }
  // Absolute and without a trailing slash, so the folder names joined to it begin with "/".
  std::string root_;
  char oldCwd_[4096];
};

TEST_F(MaterialSearch, TheFirstPlaceWithMaterialWins) {
  // No row puts a file in its folders, so the table also shows that empty Material folders are
  // still chosen, in order, when no place holds a file.
  struct Case {
    std::vector<const char*> holding;  // folders given a Material/
    const char* winner;                // "" for none
  };
  const Case cases[] = {
      {{"/work", "/bin", "/data", "/xdg1/games/sorvelin"}, "."},
      {{"/bin", "/data", "/xdg1/games/sorvelin"}, "/bin"},
      {{"/data", "/xdg1/games/sorvelin", "/xdg2/games/sorvelin"}, "/data"},
      {{"/xdg1/games/sorvelin", "/xdg2/games/sorvelin"},
       "/xdg1/games/sorvelin"},
      {{"/xdg2/games/sorvelin"}, "/xdg2/games/sorvelin"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    std::string holding;
    for (const char* folder : c.holding) {
      AddMaterial(folder);
      holding += std::string(folder) + " ";
    }
    // "." is expected back exactly as it was listed, not as an absolute path. The other winners
    // need the random root in front, and no winner is the empty string.
    const std::string expected = *c.winner == '\0' ? ""
                                 : std::string(c.winner) == "."
                                     ? "."
                                     : root_ + c.winner;
    EXPECT_EQ(FindMaterialRoot(SearchOrder()), expected)
        << "holding " << holding;
    // The next row needs a tree without any Material/. rmdir removes only empty folders, which is
    // enough here.
    for (const char* folder : c.holding) {
      ASSERT_EQ(rmdir((root_ + folder + "/Material").c_str()), 0);
    }
  }
}

// A ~/Material with none of the game's files in it never wins over a set
// further down the order; a set with files missing is still the one asked
// for (the bad-file tests play such sets).
TEST_F(MaterialSearch, AFolderWithNoneOfTheFilesGivesWay) {
  const int all = manifest::kMaterialCount;
  struct Case {
    const char* what;
    // 0 and -1 differ: 0 makes a Material/ with nothing in it, -1 makes none, and only the former
    // can be passed over.
    int work, bin, data;  // files in each Material/, -1 for no folder
    const char* winner;
    const char* passedOver;  // "" when the first Material/ is chosen
  };
  // A single file is enough to win: in the second row work is empty, bin has no folder and data
  // holds one file, so data is chosen. With two empty folders passedOver names only the first.
  // When no folder holds a file, the choice falls back to the first one and nothing counts as
  // passed over.
  const Case cases[] = {
      {"an empty ./Material is passed over", 0, all, -1, "/bin", "."},
      {"for the next that has any", 0, -1, 1, "/data", "."},
      {"a set lacking a file still comes first", all - 1, all, all, ".", ""},
      {"as does a whole one", all, all, all, ".", ""},
      {"two empty folders give way", 0, 0, all, "/data", "."},
      {"with none holding a file, the first folder", 0, 0, -1, ".", ""},
  };
  for (const Case& c : cases) {
    const std::pair<const char*, int> folders[] = {
        {"/work", c.work}, {"/bin", c.bin}, {"/data", c.data}};
    for (const auto& [folder, count] : folders) {
      if (count < 0) continue;
      AddMaterial(folder);
      FillMaterial(folder, count);
    }
    const MaterialChoice choice = ChooseMaterial(SearchOrder());
    // Turns a row's short name into the path expected from the search: "." and "" stay as they
    // are, anything else gets the scratch root in front.
    const auto place = [&](const char* p) {
      return std::string(p) == "." ? std::string(".")
             : *p == '\0'          ? std::string()
                                   : root_ + p;
    };
    EXPECT_EQ(choice.root, place(c.winner)) << c.what;
    EXPECT_EQ(choice.passedOver, place(c.passedOver)) << c.what;
    // The line exists only to tell of a folder passed over, so it is empty exactly when passedOver
    // is.
    EXPECT_EQ(MaterialChoiceLine(choice).empty(), *c.passedOver == '\0')
        << c.what;
    for (const auto& [folder, count] : folders) {
      if (count < 0) continue;
      // These folders may hold files and subfolders, which rmdir would refuse.
      const std::string command = "rm -rf '" + root_ + folder + "/Material'";
      ASSERT_EQ(std::system(command.c_str()), 0);
    }
  }
}

TEST_F(MaterialSearch, CountsTheGamesFilesOnly) {
  AddMaterial("/work");
  FillMaterial("/work", 3);
  // The fourth file has a name that is not in the manifest, so the count stays at 3.
  std::FILE* f = std::fopen((root_ + "/work/Material/notes.txt").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(MaterialFilesIn(root_ + "/work/Material"), 3);
  // A folder that does not exist counts as holding nothing; it is not an error.
  EXPECT_EQ(MaterialFilesIn(root_ + "/no-such-folder"), 0);
}

// The choice is filled in by hand, so no folder is needed on disk. Both roots are written with
// "/Material" added, which turns "." into "./Material".
TEST(MaterialChoiceLine, NamesBothFoldersOnOneLine) {
  MaterialChoice choice;
  choice.root = "/usr/share/games/sorvelin";
  choice.found = manifest::kMaterialCount;
  choice.passedOver = ".";
  EXPECT_EQ(MaterialChoiceLine(choice),
            "playing with /usr/share/games/sorvelin/Material: ./Material "
            "holds none of the game's files");
}

// A plain file takes the name Material in the first place. The search has to check that it found a
// folder, and so goes on to /data, although the Material/ there is empty.
TEST_F(MaterialSearch, AFileNamedMaterialIsNotAFolder) {
  const std::string file = root_ + "/work/Material";
  std::FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  AddMaterial("/data");
  EXPECT_EQ(FindMaterialRoot(SearchOrder()), root_ + "/data");
}

// The places are joined by commas with "or" before the last, each with "/Material" added.
TEST(MaterialNotFound, NamesEveryPlaceOnOneLine) {
  const std::string line = MaterialNotFoundMessage(
      {".", "/usr/games", "/usr/share/games/sorvelin", "/x/games/sorvelin"});
  EXPECT_EQ(line,
            "no Material folder in ./Material, /usr/games/Material, "
            "/usr/share/games/sorvelin/Material or "
            "/x/games/sorvelin/Material");
  EXPECT_EQ(line.find('\n'), std::string::npos);
}

}  // namespace
