// The document set: fileN entries, loading, removal and saving vocabularies.
#include "documents/files.h"

#include <gtest/gtest.h>

#include "base/paths.h"
#include "base/filestatus.h"
#include "run_context.h"
#include "temp_dir.h"

using Entries = std::vector<std::string>;

namespace {

// The full paths in the order of the set, so that one comparison checks both which documents are
// left and where they stand.
std::vector<std::string> paths(const TFiles& files) {
  std::vector<std::string> result;
  for (int i = 0; i < files.size(); ++i) result.push_back(files.document(i)->fullPath());
  return result;
}

}  // namespace

// Either kind of slash separates, and the last one decides. An entry that cannot be split is
// skipped with a warning without ending the list; the missing file7 is what ends it, so file8 is
// named but not added.
TEST(Files, AddFilesSplitsEntriesAtTheLastSeparator) {
  RunContext context({{"isToshowWarning", "1"}});
  TKeyValueFile store;
  store.setValue("file1", "C:\\texts\\a.txt");
  store.setValue("file2", "C:/texts/b.txt");
  store.setValue("file3", "a.txt");       // no folder: skipped
  store.setValue("file4", "C:\\texts\\");  // no file name
  store.setValue("file5", "/root.txt");   // no directory
  // Neither duplicates nor missing files are filtered out while listing: this repeats file2 and
  // becomes a document of its own, the third one counted.
  store.setValue("file6", "C:/texts/b.txt");
  store.setValue("file8", "after/the/gap.txt");
  TFiles files;
  EXPECT_EQ(files.addFiles(store), 3);
  ASSERT_EQ(files.size(), 3);
  EXPECT_EQ(files.document(0)->directory(), "C:\\texts");
  EXPECT_EQ(files.document(0)->fileName(), "a.txt");
  EXPECT_EQ(files.document(1)->directory(), "C:/texts");
  EXPECT_EQ(files.document(2)->fullPath(), files.document(1)->fullPath());
  EXPECT_EQ(context.entries(), (Entries{"3 warning_file_not_added a.txt", "3 warning_file_not_added C:\\texts\\",
                                        "3 warning_file_not_added /root.txt",
                                        "3 warning_files_after_gap file7; ignored: file8"}));

  // A store without any key gives -1, while one whose list merely starts too late gives 0. Neither
  // call touches the three documents already in the set.
  TKeyValueFile empty;
  EXPECT_EQ(files.addFiles(empty), -1);
  TKeyValueFile noFirst;
  noFirst.setValue("file2", "d/b.txt");
  EXPECT_EQ(files.addFiles(noFirst), 0);
}

// addFile returns 0 for success, not the new document's index. An index is good until the next
// removal: once 0 is removed, "b" moves from 1 to 0.
TEST(Files, IndexAccessAndRemoval) {
  TFiles files;
  EXPECT_EQ(files.addFile("", "d"), -1);
  EXPECT_EQ(files.addFile("a", ""), -1);
  EXPECT_EQ(files.addFile("a", "d"), 0);
  EXPECT_EQ(files.addFile("b", "d"), 0);
  EXPECT_EQ(files.document(-1), nullptr);
  EXPECT_EQ(files.document(2), nullptr);
  EXPECT_FALSE(files.remove(2));
  EXPECT_FALSE(files.remove(-1));
  EXPECT_TRUE(files.remove(0));
  EXPECT_EQ(files.document(0)->fileName(), "b");
}

// The failures stand before, between and after the first kept document, so readAll has to close
// gaps of different widths: "b.txt" moves from index 1 to 0 and "d.txt" from 4 to 1, and the set
// is then cut to two.
TEST(Files, LoadFilesRemovesUnreadableDocumentsAndKeepsOrder) {
  RunContext context({{"isToshowWarning", "1"}, {"isToshowLog", "1"}});
  TempDir dir;
  dir.write("b.txt", "bee");
  dir.write("empty.txt", "");
  dir.write("d.txt", "dee");
  TFiles files;
  for (const char* name : {"missing.txt", "b.txt", "empty.txt", "gone.txt", "d.txt"}) files.addFile(name, dir.str());
  EXPECT_EQ(files.loadFiles(), 2);
  EXPECT_EQ(paths(files), (std::vector<std::string>{joinPath(dir.str(), "b.txt"), joinPath(dir.str(), "d.txt")}));
  const std::string missing = joinPath(dir.str(), "missing.txt");
  const std::string empty = joinPath(dir.str(), "empty.txt");
  const std::string gone = joinPath(dir.str(), "gone.txt");
  // A failed document leaves two entries side by side, the warning with the reason and then the
  // note of its removal. They follow document order although the files may be read on several
  // threads, because reporting is a separate, ordered step.
  EXPECT_EQ(context.entries(), (Entries{"3 warning_file_not_found " + missing, "1 log_file_removed_from_process " + missing,
                                        "3 warning_empty_File " + empty, "1 log_file_removed_from_process " + empty,
                                        "3 warning_file_not_found " + gone, "1 log_file_removed_from_process " + gone,
                                        "1 log_files_loaded "}));
  EXPECT_TRUE(files.allFilesExist());
}

// With no document left, loadFiles passes a null first document to reportLoaded, which must return
// before it uses it. The error is the last entry, after the warning about the file itself.
TEST(Files, NothingLoadedIsAnError) {
  RunContext context({{"isToshowWarning", "1"}});
  TFiles files;
  files.addFile("missing.txt", "no-such-dir");
  EXPECT_FALSE(files.allFilesExist());
  EXPECT_EQ(files.loadFiles(), 0);
  EXPECT_TRUE(files.allFilesExist());  // holds for the empty set
  EXPECT_EQ(context.entries().back(), "3 error_files_not_loaded ");
}

// The documents are never loaded and the folder "in" need not exist: a vocabulary is written from
// memory, even an empty one. Calling configure again replaces the output folder and keeps the
// documents.
TEST(Files, SaveVocabulariesCountsWhatWasWritten) {
  TempDir dir;
  RunContext context({{"isToshowWarning", "1"}, {"dirVocabularies", dir.str().c_str()}});
  TFiles files;
  files.addFile("a.txt", "in");
  files.addFile("b.txt", "in");
  files.configure(context.environment->config);
  EXPECT_EQ(files.saveVocabularies(), 2);
  EXPECT_TRUE(pathExists(dir.file("a.voc")));
  EXPECT_TRUE(pathExists(dir.file("b.voc")));

  RunContext noDir({{"isToshowWarning", "1"}});
  files.configure(noDir.environment->config);
  // Without a folder the answer is -1, for nothing attempted; with a folder that cannot be written
  // to it is 0, and the documents concerned are named.
  EXPECT_EQ(files.saveVocabularies(), -1);
  RunContext badDir({{"isToshowWarning", "1"}, {"dirVocabularies", "no-such-dir"}});
  files.configure(badDir.environment->config);
  EXPECT_EQ(files.saveVocabularies(), 0);
  EXPECT_EQ(badDir.entries(), (Entries{"3 warning_vocabulary_not_saved " + joinPath("in", "a.txt"),
                                       "3 warning_vocabulary_not_saved " + joinPath("in", "b.txt")}));
}

// Names are claimed in document order. The first "essay" gets the plain name and the next two get
// ~2 and ~3. The last document's own name, essay~2, is taken by then, so it becomes essay~2~2.
TEST(Files, DocumentsOfTheSameNameNeverShareAVocabularyFile) {
  TempDir dir;
  RunContext context({{"isToshowWarning", "1"}, {"dirVocabularies", dir.str().c_str()}});
  TFiles files;
  for (const char* folder : {"ann", "bob", "cy"}) {
    files.addFile("essay.txt", folder);
    // The folder's name serves as the chunk, so the content of a written file tells which document
    // it came from.
    files.document(files.size() - 1)->vocabulary()->addChunk(folder);
  }
  files.addFile("essay~2.txt", "dee");  // takes a name before the renamed one can
  files.document(3)->vocabulary()->addChunk("dee");
  files.configure(context.environment->config);
  EXPECT_EQ(files.saveVocabularies(), 4);
  EXPECT_EQ(readBytes(dir.file("essay.voc")), "1\r\nann");
  EXPECT_EQ(readBytes(dir.file("essay~2.voc")), "1\r\nbob");
  EXPECT_EQ(readBytes(dir.file("essay~3.voc")), "1\r\ncy");
  EXPECT_EQ(readBytes(dir.file("essay~2~2.voc")), "1\r\ndee");
  // The warning gives the path actually written, not the one that was wanted; the first document
  // kept its name and so has no entry.
  EXPECT_EQ(context.entries(), (Entries{"3 warning_output_renamed " + dir.file("essay~2.voc"),
                                        "3 warning_output_renamed " + dir.file("essay~3.voc"),
                                        "3 warning_output_renamed " + dir.file("essay~2~2.voc")}));
}

// The first missing number ends the list, and existing keys with higher numbers are reported. At
// most five are spelled out: with file2 missing and 3 to 9 present, file3 to file7 are named and
// the last two become "and 2 more".
TEST(Files, AGapInTheNumbersNamesTheEntriesItIgnores) {
  struct Case { std::vector<int> numbers; std::string want; };
  const Case cases[] = {
      {{1, 2, 3}, ""},
      {{1, 3}, "3 warning_files_after_gap file2; ignored: file3"},
      {{2}, "3 warning_files_after_gap file1; ignored: file2"},
      {{1, 3, 4, 5, 6, 7, 8, 9}, "3 warning_files_after_gap file2; ignored: file3, file4, file5, file6, file7 and 2 more"},
  };
  for (const Case& c : cases) {
    RunContext context({{"isToshowWarning", "1"}});
    TKeyValueFile store;
    for (const int n : c.numbers) store.setValue("file" + std::to_string(n), "d/x.txt");
    // entryNumber gives 0 for digits that start with a zero, and 0 is not above the missing
    // number, so the key is passed over in every case.
    store.setValue("file03", "d/x.txt");  // never looked up, so never in the list
    TFiles files;
    files.addFiles(store);
    SCOPED_TRACE(c.want);
    EXPECT_EQ(context.entries(), c.want.empty() ? Entries{} : Entries{c.want});
  }
}

// Two documents are listed but one fails to load, so the pair is lost during loading and not
// during listing. Mode 1 needs no pair and gets no warning; modes 2 and 3 do.
TEST(Files, OneLoadedDocumentInAComparingModeSaysThereIsNoPair) {
  TempDir dir;
  dir.write("a.txt", "one two");
  for (const char* mode : {"1", "2", "3"}) {
    SCOPED_TRACE(mode);
    RunContext context({{"isToshowWarning", "1"}, {"collusionMode", mode}});
    TFiles files;
    files.configure(context.environment->config);
    files.addFile("a.txt", dir.str());
    // This file's warning also keeps the log from being empty in mode 1, where back() would
    // otherwise be called on an empty vector.
    files.addFile("missing.txt", dir.str());
    EXPECT_EQ(files.loadFiles(), 1);
    const Entries entries = context.entries();
    const std::string last = "3 warning_no_pair " + joinPath(dir.str(), "a.txt");
    // One check serves both outcomes: the last entry must be the no-pair warning exactly when the
    // mode is not 1.
    EXPECT_EQ(entries.back() == last, std::string(mode) != "1");
  }
}

// A run is closed once it holds its share, the total text divided by parts and rounded up. For
// sizes 1, 100, 1, 1 in 4 parts the share is 103 / 4, so 26: the first two documents fill a run
// with 101 and the last two make another, two runs where four were asked for.
TEST(Files, TextRunsCoverEveryDocumentOnceInOrder) {
  struct Case {
    const char* name;
    std::vector<size_t> sizes;
    int parts;
    // The first index of each run followed by the number of documents, so neighbouring values
    // bound a run. An empty set gives an empty list, without that closing value.
    std::vector<int> want;
  };
  // The last two rows rest on lower bounds in textRuns. Parts below 1 count as 1, which avoids
  // dividing by zero. The share is at least 1; with a share of 0 every empty document would start
  // a run of its own.
  const Case cases[] = {
      {"no documents", {}, 4, {}},
      {"one run per document when each is a share", {10, 10, 10, 10}, 4, {0, 1, 2, 3, 4}},
      {"short documents go together", {1, 1, 1, 1, 1, 1, 1, 1}, 2, {0, 4, 8}},
      {"a long document ends its run", {1, 100, 1, 1}, 4, {0, 2, 4}},
      {"fewer parts than one leave one run", {5, 5}, 0, {0, 2}},
      {"empty texts still belong to a run", {0, 0, 0}, 2, {0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFiles files;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      files.addFile(std::to_string(i) + ".txt", "in");
      // The text is filled in directly, since textRuns looks at sizes in memory and the files do
      // not exist.
      files.document(static_cast<int>(i))->mutableText().assign(c.sizes[i], 'x');
    }
    EXPECT_EQ(files.textRuns(c.parts), c.want);
  }
}

namespace {

// Each document as "givenPath | displayName", and whether it reads the file at the path below folder.
std::vector<std::string> namesBelow(const TFiles& files, const std::string& folder) {
  std::vector<std::string> names;
  for (int i = 0; i < files.size(); ++i) {
    const TDocument& document = *files.document(i);
    std::string below = document.names().given();
    // A given path has "/" between its names on every platform, while a full path uses the
    // platform's separator, so it is converted before the two are compared.
    for (char& c : below) {
      if (c == '/') c = kPathSeparator;
    }
    // A comparison of strings that opens no file. A mismatch adds "(elsewhere)" to the line, which
    // makes the caller's comparison fail and show where.
    const bool reachable = document.fullPath() == joinPath(folder, below);
    names.push_back(document.names().given() + " | " + document.names().shown() + (reachable ? "" : " (elsewhere)"));
  }
  return names;
}

}  // namespace

// Students are named when every file lies exactly one folder down and no subfolder holds two. One
// file that breaks this, whether at the top, deeper or second in its subfolder, turns the names
// off for the whole folder, and the paths are shown uncut.
TEST(Files, AFolderGivesItsFilesNamedByTheirPathsAndEachSubfolderOfOneFileItsStudent) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    Entries want;
  };
  // The suffix is cut when it matches in full. Kept whole are "Bo_x_", without digits; "Cy_12_",
  // without the closing underscore; "Di_12_", with an empty word; "Ed_12_", with two words; and
  // "_7_", where no name would remain. In byte order "-" comes before "." and "." before "/",
  // hence "a-b/x.txt", "a.txt", "a/b.txt".
  const Case cases[] = {
      {"a submission system's suffixes left off",
       {"Emma Dubois_234750_assignsubmission_file_/essay.txt", "Zoe_99_assignsubmission_onlinetext_/text.html",
        "Al Ng/essay.txt", "_7_assignsubmission_file_/a.txt", "Bo_x_assignsubmission_file_/a.txt",
        "Cy_12_assignsubmission_file/a.txt", "Di_12_assignsubmission__/a.txt", "Ed_12_assignsubmission_file_x_/a.txt"},
       {"Al Ng/essay.txt | Al Ng", "Bo_x_assignsubmission_file_/a.txt | Bo_x_assignsubmission_file_",
        "Cy_12_assignsubmission_file/a.txt | Cy_12_assignsubmission_file",
        "Di_12_assignsubmission__/a.txt | Di_12_assignsubmission__",
        "Ed_12_assignsubmission_file_x_/a.txt | Ed_12_assignsubmission_file_x_",
        "Emma Dubois_234750_assignsubmission_file_/essay.txt | Emma Dubois",
        "Zoe_99_assignsubmission_onlinetext_/text.html | Zoe",
        "_7_assignsubmission_file_/a.txt | _7_assignsubmission_file_"}},
      {"byte order of the paths, at any depth",
       {"b/z.txt", "a/b/c.txt", "a/b.txt", "a.txt", "Z.txt", "a-b/x.txt"},
       {"Z.txt | Z.txt", "a-b/x.txt | a-b/x.txt", "a.txt | a.txt", "a/b.txt | a/b.txt", "a/b/c.txt | a/b/c.txt",
        "b/z.txt | b/z.txt"}},
      {"two files in one subfolder: no student names",
       {"ann_1_assignsubmission_file_/a.txt", "ann_1_assignsubmission_file_/b.txt", "bob/c.txt"},
       {"ann_1_assignsubmission_file_/a.txt | ann_1_assignsubmission_file_/a.txt",
        "ann_1_assignsubmission_file_/b.txt | ann_1_assignsubmission_file_/b.txt", "bob/c.txt | bob/c.txt"}},
      {"a file beside the subfolders: no student names",
       {"ann/a.txt", "readme.txt"},
       {"ann/a.txt | ann/a.txt", "readme.txt | readme.txt"}},
      {"a file deeper down: no student names",
       {"ann/a.txt", "bob/draft/b.txt"},
       {"ann/a.txt | ann/a.txt", "bob/draft/b.txt | bob/draft/b.txt"}},
      {"one subfolder of one file names its student", {"ann_5_assignsubmission_file_/a.txt"},
       {"ann_5_assignsubmission_file_/a.txt | ann"}},
      {"an empty folder", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunContext context({{"isToshowWarning", "1"}});
    TempDir dir;
    // Made even when the case lists no files, because a missing folder would log a warning and an
    // empty one must not.
    std::filesystem::create_directories(dir.file("in"));
    for (const std::string& file : c.files) dir.write("in/" + file, "text");
    TKeyValueFile store;
    store.setValue("folder1", dir.file("in"));
    TFiles files;
    EXPECT_EQ(files.addFiles(store), static_cast<int>(c.want.size()));
    EXPECT_EQ(namesBelow(files, dir.file("in")), c.want);
    EXPECT_EQ(context.entries(), Entries{});
  }
}

// The order comes from addFiles, which goes through the file list before the folder list, and not
// from the order in which the keys were set. A bad folder costs a warning and the next number is
// still tried; the absent folder5 ends the list.
TEST(Files, FileEntriesComeFirstThenEachFolderAndAFolderThatIsNoneIsNamed) {
  RunContext context({{"isToshowWarning", "1"}});
  TempDir dir;
  dir.write("one/ann/a.txt", "a");
  dir.write("one/bob/b.txt", "b");
  dir.write("two/c.txt", "c");
  dir.write("loose.txt", "d");
  TKeyValueFile store;
  store.setValue("folder1", dir.file("one") + "/");  // the separator that ends it is dropped
  store.setValue("folder2", dir.file("missing"));
  store.setValue("folder3", dir.file("loose.txt"));
  store.setValue("folder4", dir.file("two"));
  store.setValue("folder6", dir.file("two"));
  store.setValue("file1", dir.file("loose.txt"));
  TFiles files;
  EXPECT_EQ(files.addFiles(store), 4);
  EXPECT_EQ(paths(files), (std::vector<std::string>{dir.file("loose.txt"), joinPath(joinPath(dir.file("one"), "ann"), "a.txt"),
                                                    joinPath(joinPath(dir.file("one"), "bob"), "b.txt"),
                                                    joinPath(dir.file("two"), "c.txt")}));
  EXPECT_EQ(files.document(0)->names().given(), dir.file("loose.txt"));
  // Whether students are named is decided folder by folder: the first folder has one file per
  // subfolder and the last has a file directly in it, so the latter shows its path.
  EXPECT_EQ(files.document(1)->names().shown(), "ann");
  EXPECT_EQ(files.document(3)->names().shown(), "c.txt");
  EXPECT_EQ(context.entries(), (Entries{"3 warning_folder_not_found " + dir.file("missing"),
                                        "3 warning_folder_not_found " + dir.file("loose.txt"),
                                        "3 warning_files_after_gap folder5; ignored: folder6"}));
}

// Templates are listed after the documents and loaded with them, but stay out of the counts that
// addFiles and loadFiles return. A single document therefore has no pair even with a readable
// template beside it, and a template alone counts as nothing loaded.
TEST(Files, TemplatesComeLastAndNeverCountAsDocuments) {
  TempDir dir;
  dir.write("a.txt", "one two");
  dir.write("b.txt", "three four");
  dir.write("given.txt", "one");
  const Entries notLoaded = {"3 warning_file_not_found " + dir.file("gone.txt"),
                             "1 log_file_removed_from_process " + dir.file("gone.txt")};
  struct Case {
    const char* name;
    std::vector<std::string> documents;
    int added;
    int loaded;
    Entries lastEntries;
  };
  const Case cases[] = {
      {"two documents", {"a.txt", "b.txt"}, 2, 2, {"1 log_files_loaded "}},
      {"one document has no pair, whatever the templates", {"a.txt"}, 1, 1,
       {"1 log_files_loaded ", "3 warning_no_pair " + dir.file("a.txt")}},
      {"templates alone are no documents", {"gone.txt"}, 1, 0, {"3 error_files_not_loaded "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunContext context({{"isToshowWarning", "1"}, {"isToshowLog", "1"}, {"collusionMode", "3"}});
    TKeyValueFile store;
    for (size_t i = 0; i < c.documents.size(); ++i) store.setValue("file" + std::to_string(i + 1), dir.file(c.documents[i]));
    store.setValue("templateFile1", dir.file("given.txt"));
    store.setValue("templateFile2", "absent.txt");  // a bare name: in the current folder
    store.setValue("templateFile3", dir.file("gone.txt"));
    store.setValue("templateFile5", dir.file("given.txt"));
    TFiles files;
    files.configure(context.environment->config);
    EXPECT_EQ(files.addFiles(store), c.added);
    // The three templates before the gap are in the set, including the two whose files do not
    // exist, since existence is not checked until loading. The test stops here on a mismatch
    // because the lines below use document(i) without a null check.
    ASSERT_EQ(files.size(), c.added + 3);
    for (int i = 0; i < files.size(); ++i) EXPECT_EQ(files.document(i)->isTemplate(), i >= c.added) << i;
    EXPECT_EQ(files.document(c.added)->names().given(), dir.file("given.txt"));
    EXPECT_EQ(files.document(c.added + 1)->fullPath(), joinPath(".", "absent.txt"));
    EXPECT_EQ(files.loadFiles(), c.loaded);
    Entries want = {"3 warning_files_after_gap templateFile4; ignored: templateFile5"};
    const std::string absent = joinPath(".", "absent.txt");
    const Entries absentNotLoaded = {"3 warning_file_not_found " + absent, "1 log_file_removed_from_process " + absent};
    // The log is put together in the order it is written: the gap found while listing, then the
    // failed documents, then the failed templates, then the closing entries. "gone.txt" can appear
    // twice, once as a document and once as a template.
    for (const Entries& more :
         {c.documents[0] == "gone.txt" ? notLoaded : Entries{}, absentNotLoaded, notLoaded, c.lastEntries}) {
      want.insert(want.end(), more.begin(), more.end());
    }
    EXPECT_EQ(context.entries(), want);
    if (c.loaded == 0) continue;
    // The unreadable template is gone; the readable one waits for the study to take it.
    const std::vector<std::unique_ptr<TDocument>> templates = files.takeTemplates();
    ASSERT_EQ(templates.size(), 1u);
    EXPECT_EQ(templates[0]->fullPath(), dir.file("given.txt"));
    // Taking the templates moves them out, so afterwards the size of the set equals the count that
    // loadFiles returned.
    EXPECT_EQ(files.size(), c.loaded);
  }
}
