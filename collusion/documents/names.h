// What a document is called: where its file lies, how the configuration named it, whose it is and
// the name the archive keeps it under, set once when it is listed, and the names made of those.
#pragma once

#include <string>

class TDocumentNames {
 public:
  // The setters ignore an empty value.
  TDocumentNames(const std::string& fileName, const std::string& directory);

  const std::string& fileName() const { return fileNameText; }
  const std::string& directory() const { return directoryText; }
  void setFileName(const std::string& value);
  void setDirectory(const std::string& value);
  // directory, separator, file name
  std::string path() const;

  // The fileN entry exactly as the configuration gave it, or a folder's document's path below the
  // folder; path() when nothing else was set.
  std::string given() const { return givenText.empty() ? path() : givenText; }
  void setGiven(const std::string& value) { givenText = value; }
  // The student's name when the document came from a folder per student; empty otherwise.
  const std::string& student() const { return studentText; }
  void setStudent(const std::string& value) { studentText = value; }
  // The name the archive keeps it under: the fileN entry, or for a document from a folder of
  // submissions the folder with its path below it, so that every year's "alice/essay.txt" differs.
  std::string archive() const { return archiveText.empty() ? given() : archiveText; }
  void setArchive(const std::string& value) { archiveText = value; }
  // A document of an earlier year, from the archive.
  bool archived() const { return archivedFlag; }
  void setArchived() { archivedFlag = true; }

  // The name a person reads: the student's, else given(); an archived document's marked as such.
  std::string shown() const;
  // The name its output files are named by: the student's with the file's extension when it has a
  // readable name (every student hands in "essay.txt"), else the file name. Characters no Windows
  // name may hold become "_".
  std::string output() const;
  // Its vocabulary file's name: output() before its last dot (the whole of a name without one)
  // and ".voc".
  std::string vocabularyFile() const;

 private:
  std::string fileNameText;
  std::string directoryText;
  std::string givenText;
  std::string studentText;
  std::string archiveText;
  bool archivedFlag = false;
};
