#pragma once
// Tests only: a PDF file checked with qpdf's and poppler's tools: a clean
// structure, the title, fonts referenced and never embedded, and a text
// that pdftotext finds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/os/files.h"
#include "platform/text/cp1252.h"

namespace kuv::test {

// A tool's output (stdout and stderr), its exit code checked; scratch is a
// file the output passes through.
inline std::string PdfTool(const std::string& command, const std::string& scratch) {
  EXPECT_EQ(std::system((command + " >" + scratch + " 2>&1").c_str()), 0) << command << "\n" << ReadFileBytes(scratch);
  return ReadFileBytes(scratch);
}

// Checks the file and answers what pdfinfo says of it; text is cp1252.
inline std::string CheckPdfFile(const std::string& pdf, const std::string& title, const std::string& text,
                                const std::string& scratch) {
  EXPECT_NE(PdfTool("qpdf --check " + pdf, scratch).find("No syntax or stream encoding errors"), std::string::npos);
  const std::string info = PdfTool("pdfinfo " + pdf, scratch);
  EXPECT_NE(info.find("Title:           " + title + "\n"), std::string::npos) << info;
  const std::string fonts = PdfTool("pdffonts " + pdf, scratch);
  EXPECT_EQ(fonts.find(" yes "), std::string::npos) << "nothing embedded\n" << fonts;
  EXPECT_NE(fonts.find("TrueType          WinAnsi          no  no "), std::string::npos) << fonts;
  EXPECT_NE(PdfTool("pdftotext -layout " + pdf + " -", scratch).find(Cp1252ToUtf8(text)), std::string::npos)
      << pdf << ": " << text;
  return info;
}

// The page count pdfinfo gives.
inline int PdfPages(const std::string& info) {
  const size_t at = info.find("Pages:");
  return at == std::string::npos ? 0 : std::stoi(info.substr(at + 6));
}

}  // namespace kuv::test
