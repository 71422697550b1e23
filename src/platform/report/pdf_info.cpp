// Qt's PDF writer fills only title and creator of the document information;
// the prints also carry keywords. They are added by an incremental update: a
// new information dictionary, an xref section for it and a trailer pointing
// back to the original one, which readers take over the first dictionary.
#include <cctype>
#include <cstdio>
#include <vector>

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

// After `key` in `text`: the whole numbers that follow it, each after blanks
// (as many as `count`), and, when `r` is set, a blank and "R" after them.
// Empty when the first occurrence of the key followed by that shape is none.
// A plain scan: compiling regular expressions cost a process's first print
// more than the rest of this update.
std::vector<long> Numbers(const std::string& text, const std::string& key, int count, bool r) {
  auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
    size_t p = at + key.size();
    std::vector<long> found;
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
      const size_t b = p;
      while (p < text.size() && blank(text[p])) ++p;
      const size_t d = p;
      while (p < text.size() && digit(text[p])) ++p;
      ok = p > b && d > b && p > d;
      if (ok) found.push_back(std::stol(text.substr(d, p - d)));
    }
    if (ok && r) {
      const size_t b = p;
      while (p < text.size() && blank(text[p])) ++p;
      ok = p > b && p < text.size() && text[p] == 'R';
    }
    if (ok) return found;
  }
  return {};
}

}  // namespace

std::string AddPdfInfo(const std::string& pdf, const TDocumentInfo& info) {
  const size_t trailer = pdf.rfind("trailer");
  const size_t startxref = pdf.rfind("startxref");
  if (trailer == std::string::npos || startxref == std::string::npos || startxref < trailer)
    throw EReportError("Erro ao gerar PDF: estrutura inesperada");
  const std::string dict = pdf.substr(trailer, startxref - trailer);
  long size = 0, root = 0, rootGen = 0, infoObj = 0;
  if (auto n = Numbers(dict, "/Size", 1, false); !n.empty()) size = n[0];
  if (auto n = Numbers(dict, "/Root", 2, true); !n.empty()) {
    root = n[0];
    rootGen = n[1];
  }
  if (auto n = Numbers(dict, "/Info", 2, true); !n.empty()) infoObj = n[0];
  const std::string tail = pdf.substr(startxref);
  long prev = -1;
  if (auto n = Numbers(tail, "startxref", 1, false); !n.empty()) prev = n[0];
  if (size <= 0 || root <= 0 || prev < 0) throw EReportError("Erro ao gerar PDF: estrutura inesperada");

  // The creation date stays as the writer set it.
  std::string created;
  if (infoObj > 0) {
    const std::string head = std::to_string(infoObj) + " 0 obj";
    const size_t at = pdf.find("\n" + head);
    if (at != std::string::npos) {
      const size_t end = pdf.find("endobj", at);
      const std::string obj = pdf.substr(at, end == std::string::npos ? std::string::npos : end - at);
      // "/CreationDate", optional blanks, then the string in parentheses.
      if (size_t c = obj.find("/CreationDate"); c != std::string::npos) {
        size_t p = c + 13;
        while (p < obj.size() && std::isspace(static_cast<unsigned char>(obj[p]))) ++p;
        const size_t close = p < obj.size() && obj[p] == '(' ? obj.find(')', p) : std::string::npos;
        if (close != std::string::npos) created = obj.substr(p, close - p + 1);
      }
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
