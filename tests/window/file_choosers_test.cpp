// The choosers' settings: where the Save dialog starts, and the title and filter of a page's
// file picker for what the page accepts.
#include "desktop/gtk/file_choosers.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "temp_dir.hpp"

namespace tavrena::desktop::gtk {
namespace {

namespace fs = std::filesystem;

// The folders and the file are made on disk for real, because save_folder's answer depends on what
// exists at the path it is given. The temporary folder itself stands for home, so each fallback
// case must return exactly that path.
TEST(SaveFolder, TheDocumentsFolderWhenItIsThereElseHome) {
  testing::TempDir dir;
  const fs::path documents = dir.path() / "Hujjatlar";
  const fs::path file = dir.path() / "a file";
  fs::create_directory(documents);
  std::ofstream(file) << "x";
  const std::string home = dir.path().string();
  struct Case {
    const char* what;
    const char* documents;
    std::string expected;
  };
  // Case keeps bare pointers, so these strings are named locals that outlive the table. Calling
  // c_str() on a temporary would leave a pointer to freed text.
  const std::string documents_text = documents.string(), file_text = file.string(),
                    missing = (dir.path() / "Documents").string();
  // The last row names something that exists but is no folder, so a check for existence alone
  // would not pass.
  const Case cases[] = {
      {"the Documents folder", documents_text.c_str(), documents_text},
      {"none named", nullptr, home},
      {"named empty", "", home},
      {"named but missing", missing.c_str(), home},
      {"named a file", file_text.c_str(), home},
  };
  for (const auto& c : cases) EXPECT_EQ(save_folder(c.documents, home.c_str()), c.expected) << c.what;
}

TEST(OpenChooser, PictureTypesGiveThePhotoChooserWithTheirEndingsInAnyCase) {
  const auto photo = open_chooser_settings({"image/jpeg", "image/png", "image/webp"});
  EXPECT_EQ(photo.title, "Rasm tanlash");
  EXPECT_EQ(photo.filter_name, "Rasmlar (JPG, PNG, WebP)");
  // Three types give four patterns, since JPEG has two endings. Each letter becomes a pair in
  // brackets, so "*.[jJ][pP][gG]" matches both osh.jpg and OSH.JPG.
  EXPECT_EQ(photo.patterns,
            (std::vector<std::string>{"*.[jJ][pP][gG]", "*.[jJ][pP][eE][gG]", "*.[pP][nN][gG]", "*.[wW][eE][bB][pP]"}));
  // Order and repeats on the page's side change nothing; a part of the types names just those.
  EXPECT_EQ(open_chooser_settings({"image/webp", "image/jpeg", "image/webp", "image/png"}).patterns, photo.patterns);
  const auto png = open_chooser_settings({"image/png"});
  EXPECT_EQ(png.filter_name, "Rasmlar (PNG)");
  EXPECT_EQ(png.patterns, std::vector<std::string>{"*.[pP][nN][gG]"});
}

TEST(OpenChooser, AnythingElseGetsAPlainFileChooserWithoutFilter) {
  // In the last list image/jpeg is a known picture type, but image/gif beside it is enough to drop
  // the whole filter.
  for (const auto& types :
       std::vector<std::vector<std::string>>{{}, {"application/pdf"}, {"image/jpeg", "image/gif"}}) {
    const auto plain = open_chooser_settings(types);
    EXPECT_EQ(plain.title, "Fayl tanlash");
    EXPECT_TRUE(plain.filter_name.empty());
    EXPECT_TRUE(plain.patterns.empty());
  }
}

}  // namespace
}  // namespace tavrena::desktop::gtk
