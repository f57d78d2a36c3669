// The library in one pass: ReadLibraryLayout finds what the window's clicks find, and
// ModuleFileReader reads it with the window's results and errors.
#include "library/module_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "library/error_text.h"
#include "tests/archive/support/zip_builder.h"
#include "tests/support/temp_dir.h"

namespace library {
namespace {

using archive::test::ZipBuilder;
using Bytes = std::vector<uint8_t>;

const std::string kPicture = "BM" + std::string(40, 'p');

// A library with the cases a one-pass reader can get wrong.
Bytes Library() {
  ZipBuilder zip;
  zip.Add("Lab/Split/Data.ini", "split on");  // a module's files apart from each other, this one before its picture
  zip.Add("Lab/Plain/Plain.bmp", kPicture);
  zip.Add("Lab/Plain/Data.ini", "plain on");
  zip.Add("Lab/Plain/Cls.ini", "plain off", 8);
  // Names in another case; the first of two equal names is the one the search finds.
  zip.Add("Lab/Cased/Cased.bmp", kPicture);
  zip.Add("LAB/CASED/DATA.INI", "first data");
  zip.Add("Lab/Cased/data.ini", "second data");
  zip.Add("lab\\cased\\cls.ini", "cased off");  // backslashes, as some Windows tools store them
  // A "?" in a module's name is a wildcard in its picture's name: the search finds the first
  // picture of the folder it matches. Folders are compared as they are.
  zip.Add("Lab/abc/abc.bmp", kPicture);
  zip.Add("Lab/abc/Data.ini", "abc on");
  zip.Add("Lab/a?c/abc.bmp", kPicture + "matched by a?c.bmp");
  zip.Add("Lab/a?c/a?c.bmp", kPicture);
  zip.Add("Lab/a?c/Data.ini", "a?c on");
  zip.Add("Lab/a?c/Cls.ini", "a?c off");
  // Broken files: a CRC that does not match, a script larger than a script may be, no scripts.
  zip.Add("Lab/Broken/Broken.bmp", "GIF89a, no bitmap");
  zip.Add("Lab/Broken/Data.ini", "damaged").crc = 0x12345678;
  zip.Add("Lab/Broken/Cls.ini", std::string(kMaxScriptBytes + 1, 'x'), 8);
  zip.Add("Lab/Bare/other.bmp", kPicture);  // listed, but its own picture is missing, as are its scripts
  // Scripts without a picture: the window never lists the folder.
  zip.Add("Lab/Hidden/Data.ini", "hidden on");
  zip.Add("Lab/Hidden/Cls.ini", "hidden off");
  zip.Add("Lab/Deep/er/Data.ini", "no module folder");
  // A folder listed again further down, once as it is and once in another case: the same files.
  zip.Add("Lab/Plain/again.bmp", kPicture);
  zip.Add("lab/PLAIN/more.bmp", kPicture);
  zip.Add("Lab/Split/Split.bmp", kPicture);
  zip.Add("Lab/Split/Cls.ini", "split off");
  return zip.Build();
}

struct Opened {
  test_support::TempDir dir;
  std::string path;
  archive::ArchiveReader archiver;
  Opened() {
    path = dir.Write("lib.zip", Library()).string();
    archiver.FileName = path;
    archiver.Open(archive::kOpenExisting);
  }
};

// What a read gave: the bytes, or the error's text.
std::string Outcome(const std::function<Bytes()>& read) {
  try {
    const Bytes bytes = read();
    return "bytes: " + std::string(bytes.begin(), bytes.end());
  } catch (const std::exception& e) {
    return "error: " + ErrorText(e);
  }
}

TEST(LibraryLayout, ListsTheCatalogueAndFindsEachFileAsTheWindowsSearchDoes) {
  Opened library;
  const LibraryLayout layout = ReadLibraryLayout(library.archiver);
  std::vector<std::string> names;
  for (const ModuleEntries& module : layout.Modules) names.push_back(module.Category + '\\' + module.Module);
  EXPECT_EQ(names, (std::vector<std::string>{"Lab\\Plain", "Lab\\Cased", "Lab\\abc", "Lab\\a?c", "Lab\\Broken",
                                             "Lab\\Bare", "Lab\\Plain", "lab\\PLAIN", "Lab\\Split"}));
  EXPECT_EQ(layout.FoldersWithoutPicture, std::vector<std::string>{"Lab\\Hidden"});

  // Each module's files, read by slot, against the window's way: open, search, extract, close.
  ModuleFileReader reader(library.path, *library.archiver.Directory());
  for (const ModuleEntries& module : layout.Modules) {
    SCOPED_TRACE(module.Module);
    archive::ArchiveReader windowArchiver;
    ModuleLibrary window(windowArchiver);
    window.SetArchiveName(library.path);
    EXPECT_EQ(Outcome([&] { return reader.Picture(module); }),
              Outcome([&] { return window.SelectModule(module.Category, module.Module); }));
    for (const ScriptKind kind : {ScriptKind::OnScript, ScriptKind::ClearScript}) {
      EXPECT_EQ(Outcome([&] { return reader.Script(module, kind); }), Outcome([&] { return window.LoadTestScript(kind); }))
          << ScriptFileName(kind);
    }
  }
  // The cases above are not all alike: make sure the comparison saw the ones it is about.
  EXPECT_EQ(Outcome([&] { return reader.Script(layout.Modules[1], ScriptKind::OnScript); }), "bytes: first data");
  EXPECT_EQ(Outcome([&] { return reader.Picture(layout.Modules[3]); }), "bytes: " + kPicture + "matched by a?c.bmp");
  EXPECT_EQ(Outcome([&] { return reader.Script(layout.Modules[3], ScriptKind::OnScript); }), "bytes: a?c on");
  for (const size_t again : {6, 7}) {
    EXPECT_EQ(Outcome([&] { return reader.Script(layout.Modules[again], ScriptKind::ClearScript); }), "bytes: plain off");
  }
  EXPECT_EQ(Outcome([&] { return reader.Script(layout.Modules[8], ScriptKind::OnScript); }), "bytes: split on");
  EXPECT_EQ(layout.Modules[5].Picture, -1);
  EXPECT_EQ(layout.Modules[5].Data, -1);
}

TEST(LibraryLayout, AnEncryptedEntryIsReportedInsteadOfReadAsEmpty) {
  ZipBuilder zip;
  zip.Add("Lab/M/M.bmp", kPicture);
  archive::test::ZipEntry secret;
  secret.name = "Lab/M/Data.ini";
  secret.content = archive::test::ToBytes("on");
  secret.flags = 0x0001;
  secret.rawData = Bytes(14, 0x55);  // a 12-byte encryption header and two bytes
  zip.Add(secret);
  test_support::TempDir dir;
  const std::string path = dir.Write("lib.zip", zip.Build()).string();
  archive::ArchiveReader archiver;
  archiver.FileName = path;
  archiver.Open(archive::kOpenExisting);
  const LibraryLayout layout = ReadLibraryLayout(archiver);
  ASSERT_EQ(layout.Modules.size(), 1u);
  ModuleFileReader reader(path, *archiver.Directory());
  EXPECT_EQ(Outcome([&] { return reader.Script(layout.Modules[0], ScriptKind::OnScript); }),
            "error: \"Lab\\M\\Data.ini\" is encrypted: the window has no password for it and reads it as empty");
}

}  // namespace
}  // namespace library
