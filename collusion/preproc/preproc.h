// Normalising every document's text before its chunks are extracted.
#pragma once

#include <string>

#include "config/config.h"
#include "documents/files.h"
#include "preproc/languagelists.h"

class TPreProc {
 public:
  virtual ~TPreProc() = default;
  virtual void configure(const TConfig& config) = 0;
  virtual int preProcessAll(TFiles& files) = 0;
};

class TPreProcDoc : public TPreProc {
 public:
  // Copies the four switches and loads the lists file (a missing one leaves the lists empty).
  void configure(const TConfig& config) override;
  // Rewrites every document's text; the number of documents in the set.
  int preProcessAll(TFiles& files) override;

  // The steps, each changing the working text in place, in linear time.
  void stripPunctuation(std::string& text) const;
  void stripNumbers(std::string& text) const;
  void lowerText(std::string& text) const;
  void stripStopWords(std::string& text) const;
  // Turns line breaks, tabs and CRs into blanks and runs of blanks into one; no step calls it.
  bool collapseBlanks(std::string& text) const;

  TLanguageLists& getLists() { return lists; }

 private:
  TLanguageLists lists;
  bool removePunctuationFlag = false;
  bool removeStopWordsFlag = false;
  bool removeNumbersFlag = false;
  bool lowerCaseFlag = false;
  const std::string blank = " ";
};
