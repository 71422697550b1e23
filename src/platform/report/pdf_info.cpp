// Qt's PDF writer fills only title and creator of the document information;
// the prints also carry keywords. They are added by an incremental update: a
// new information dictionary, an xref section for it and a trailer pointing
// back to the original one, which readers take over the first dictionary.
#include <cstdio>
#include <regex>

#include <QString>

#include "platform/report/report_internal.h"

namespace platform::report {

namespace {

std::string PdfText(const std::string& utf8) {
  const QString s = QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()));
  std::string out = "<FEFF";
  char buf[8];
  for (QChar ch : s) {
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(ch.unicode()));
    out += buf;
  }
  return out + ">";
}

}  // namespace

std::string AddPdfInfo(const std::string& pdf, const TDocumentInfo& info) {
  const size_t trailer = pdf.rfind("trailer");
  const size_t startxref = pdf.rfind("startxref");
  if (trailer == std::string::npos || startxref == std::string::npos || startxref < trailer)
    throw EReportError("Erro ao gerar PDF: estrutura inesperada");
  const std::string dict = pdf.substr(trailer, startxref - trailer);
  // Compiled once: compiling them cost more than the rest of the update.
  static const std::regex sizeRe(R"(/Size\s+(\d+))"), rootRe(R"(/Root\s+(\d+)\s+(\d+)\s+R)"),
      infoRe(R"(/Info\s+(\d+)\s+\d+\s+R)"), startRe(R"(startxref\s+(\d+))"), createdRe(R"(/CreationDate\s*(\([^)]*\)))");
  std::smatch m;
  long size = 0, root = 0, rootGen = 0, infoObj = 0;
  if (std::regex_search(dict, m, sizeRe)) size = std::stol(m[1]);
  if (std::regex_search(dict, m, rootRe)) {
    root = std::stol(m[1]);
    rootGen = std::stol(m[2]);
  }
  if (std::regex_search(dict, m, infoRe)) infoObj = std::stol(m[1]);
  const std::string tail = pdf.substr(startxref);
  long prev = -1;
  if (std::regex_search(tail, m, startRe)) prev = std::stol(m[1]);
  if (size <= 0 || root <= 0 || prev < 0) throw EReportError("Erro ao gerar PDF: estrutura inesperada");

  // The creation date stays as the writer set it.
  std::string created;
  if (infoObj > 0) {
    const std::string head = std::to_string(infoObj) + " 0 obj";
    const size_t at = pdf.find("\n" + head);
    if (at != std::string::npos) {
      const size_t end = pdf.find("endobj", at);
      const std::string obj = pdf.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (std::regex_search(obj, m, createdRe)) created = m[1];
    }
  }
  const long obj = infoObj > 0 ? infoObj : size;
  const long newSize = infoObj > 0 ? size : size + 1;

  std::string out = pdf;
  if (out.empty() || out.back() != '\n') out += '\n';
  const size_t offset = out.size();
  out += std::to_string(obj) + " 0 obj\n<<\n";
  auto field = [&out](const char* key, const std::string& value) {
    if (!value.empty()) out += std::string("/") + key + " " + PdfText(value) + "\n";
  };
  field("Title", info.Title);
  field("Subject", info.Subject);
  field("Author", info.Author);
  field("Keywords", info.Keywords);
  field("Creator", info.Creator);
  out += "/Producer " + PdfText("Dunel") + "\n";
  if (!created.empty()) out += "/CreationDate " + created + "\n";
  out += ">>\nendobj\n";
  const size_t xref = out.size();
  char entry[32];
  std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
  out += "xref\n" + std::to_string(obj) + " 1\n" + entry;
  out += "trailer\n<<\n/Size " + std::to_string(newSize) + "\n/Root " + std::to_string(root) + " " +
         std::to_string(rootGen) + " R\n/Info " + std::to_string(obj) + " 0 R\n/Prev " + std::to_string(prev) +
         "\n>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

}  // namespace platform::report
