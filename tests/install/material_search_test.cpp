// SPDX-License-Identifier: GPL-3.0-or-later
// Which Material folder the game plays with: the order of the places, how
// $XDG_DATA_DIRS is read, and the line shown when no place has one.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "shell/harness_material.h"

namespace {

using Places = std::vector<std::string>;

TEST(MaterialPlaces, ComeInTheirOrder) {
  struct Case {
    const char* what;
    const char* exeDir;
    const char* dataDir;
    const char* xdg;  // nullptr: unset
    Places expected;
  };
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
    EXPECT_EQ(MaterialPlaces(c.exeDir, c.dataDir, c.xdg), c.expected) << c.what;
  }
}

// Real folders: a scratch tree with a working folder, a program folder, a
// data folder and two XDG folders, each of which may hold Material/.
class MaterialSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/material_search_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    ASSERT_NE(getcwd(oldCwd_, sizeof oldCwd_), nullptr);
    for (const char* dir :
         {"/work", "/bin", "/data", "/xdg1", "/xdg2", "/xdg1/games",
          "/xdg1/games/sorvelin", "/xdg2/games", "/xdg2/games/sorvelin"}) {
      ASSERT_EQ(mkdir((root_ + dir).c_str(), 0755), 0) << dir;
    }
    ASSERT_EQ(chdir((root_ + "/work").c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(oldCwd_), 0);
    const std::string command = "rm -rf '" + root_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  Places SearchOrder() const {
    const std::string xdg = root_ + "/xdg1:" + root_ + "/xdg2";
    return MaterialPlaces(root_ + "/bin", root_ + "/data", xdg.c_str());
  }
  void AddMaterial(const std::string& folder) {
    ASSERT_EQ(mkdir((root_ + folder + "/Material").c_str(), 0755), 0);
  }
  std::string root_;
  char oldCwd_[4096];
};

TEST_F(MaterialSearch, TheFirstPlaceWithMaterialWins) {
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
    const std::string expected = *c.winner == '\0' ? ""
                                 : std::string(c.winner) == "."
                                     ? "."
                                     : root_ + c.winner;
    EXPECT_EQ(FindMaterialRoot(SearchOrder()), expected)
        << "holding " << holding;
    for (const char* folder : c.holding) {
      ASSERT_EQ(rmdir((root_ + folder + "/Material").c_str()), 0);
    }
  }
}

TEST_F(MaterialSearch, AFileNamedMaterialIsNotAFolder) {
  const std::string file = root_ + "/work/Material";
  std::FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  AddMaterial("/data");
  EXPECT_EQ(FindMaterialRoot(SearchOrder()), root_ + "/data");
}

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
