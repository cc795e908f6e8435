// The outcome of comparing two documents and its small report file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "config/keyvaluefile.h"
#include "vocabulary/vocabulary.h"

class TReport {
 public:
  virtual ~TReport() = default;
  // Writes "<file1Name>.<file2Name>" into directory; false for an empty directory or a file that
  // could not be opened or fully written.
  virtual bool save(const std::string& directory) = 0;
  // Sets the fields from the comparison's pair record; missing values read as 0 or empty.
  virtual void fill(TKeyValueFile& record) = 0;
  // Takes ownership of the shared-chunk vocabulary.
  virtual void setVocabulary(std::unique_ptr<TVocabulary> vocabulary) = 0;
  virtual TVocabulary* getVocabulary() const = 0;

  std::string file1Name() const { return file1NameText; }
  // "<file1Name>.<file2Name>", the report file's name.
  std::string fileName() const { return file1NameText + "." + file2NameText; }
  std::string file2Name() const { return file2NameText; }
  double similarity() const { return similarityValue; }
  void setFile1Name(const std::string& value) { file1NameText = value; }
  void setFile2Name(const std::string& value) { file2NameText = value; }
  void setSimilarity(double value) { similarityValue = value; }

 private:
  std::string file1NameText;
  std::string file2NameText;
  double similarityValue = 0;
};

class TReportGrams : public TReport {
 public:
  bool save(const std::string& directory) override;
  // Writes the report file at a path already claimed; false when it could not be written whole.
  bool saveAs(const std::string& path) const;
  void fill(TKeyValueFile& record) override;
  void setVocabulary(std::unique_ptr<TVocabulary> vocabulary) override { vocabularyPtr = std::move(vocabulary); }
  TVocabulary* getVocabulary() const override { return vocabularyPtr.get(); }

  int32_t chunksInDoc1() const { return chunks1; }
  int32_t chunksInDoc2() const { return chunks2; }
  int32_t commonChunks() const { return common; }
  void setChunksInDoc1(int32_t value) { chunks1 = value; }
  void setChunksInDoc2(int32_t value) { chunks2 = value; }
  void setCommonChunks(int32_t value) { common = value; }

 private:
  int32_t chunks1 = 0;
  int32_t chunks2 = 0;
  int32_t common = 0;
  std::unique_ptr<TVocabulary> vocabularyPtr;
};

// The six lines of a report file, "\n" between them and none after the last.
std::string formatReport(const TReportGrams& report);
// printf "%6.4g" as in the "C" locale, whatever locale the process runs in.
std::string formatSimilarity(double similarity);
