/*
 * Holds the rules of the print settings: limits on values, the folder and name of PDF files, and
 * number formatting by mask. A PDF's path comes from the folder and document name set earlier, or
 * from the defaults, through NomeArquivoPDF. SalvarPDFsDaExecucao runs a whole batch on top of
 * that, using a TArquivosPDFExecucao to keep the names of one run distinct and recording each file
 * after it is saved. The quantity, unit price and rate formatters choose a mask and leave the
 * digits to FormatarMascara.
 */
#include "print/report_settings.h"

#include <algorithm>
#include <cmath>

#include "platform/util/files/files.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace print {

namespace util = platform::util;

// Out-of-range values are pulled to the nearest limit instead of refused: 7 becomes 4 here, and -1
// becomes 0.
void TCasasDecimais::SetqCom(int v) { qCom_ = std::clamp(v, 0, 4); }
void TCasasDecimais::SetvUnCom(int v) { vUnCom_ = std::clamp(v, 0, 10); }
void TCasasDecimais::SetAliquota(int v) { aliquota_ = std::clamp(v, 0, 4); }

ZEVIrAZaReport::ZEVIrAZaReport() : Sistema("Projeto VAZa - www.projetovaza.com.br") {
  casasDecimais_.Name = "CasasDecimais";
  expandeLogoMarcaConfig_.Name = "ExpandeLogoMarcaConfig";
}

void ZEVIrAZaReport::SetNumCopias(int value) {
  // A negative count is ignored and the old one stays. Zero is accepted and makes AjustarReport
  // leave the engine's printer alone.
  if (value >= 0) numCopias_ = value;
}

std::string ZEVIrAZaReport::PathPDF() const {
  // While designing, the stored text is returned untouched, without the default folder.
  if (Designing()) return pathPDF_;
  std::string p = util::Trim(pathPDF_);
  if (p.empty()) p = util::ApplicationPath() + "pdf/";
  if (UsaSeparadorPathPDF) p = util::PathWithDelim(GetSeparadorPathPDF(p));
  return p;
}

namespace {
bool HasExtension(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  // The dot needs something after it: "nota.pdf" counts, "nota." does not.
  return dot != std::string::npos && dot + 1 < fileName.size();
}
}  // namespace

void ZEVIrAZaReport::SetPathPDF(const std::string& value) {
  if (value == pathPDF_) return;
  std::string v = util::Trim(value);
  // A full file path is split: "/out/nota.pdf" sets the document name to "nota.pdf" and the folder
  // to "/out/".
  if (HasExtension(util::ExtractFileName(v))) {
    SetNomeDocumento(util::ExtractFileName(v));
    v = util::ExtractFilePath(v);
  }
  // An empty folder never clears one that was set.
  if (!v.empty()) pathPDF_ = util::PathWithDelim(v);
}

void ZEVIrAZaReport::SetNomeDocumento(const std::string& value) {
  if (value == nomeDocumento_) return;
  std::string v = util::Trim(value);
  const std::string folder = util::ExtractFilePath(v);
  // A folder given with the name replaces the PDF folder, even if no name follows it. "/out/nota"
  // ends up as folder "/out/" and name "nota.pdf".
  if (!folder.empty()) {
    pathPDF_ = util::PathWithDelim(folder);
    v = util::ExtractFileName(v);
  }
  if (v.empty()) return;
  if (!HasExtension(v)) v += ".pdf";
  nomeDocumento_ = v;
}

// Here and in the three setters below, a zero is ignored while designing but is a valid margin at
// run time.
void ZEVIrAZaReport::SetMargemInferior(double v) {
  if (!(Designing() && v == 0)) margemInferior_ = v;
}
void ZEVIrAZaReport::SetMargemSuperior(double v) {
  if (!(Designing() && v == 0)) margemSuperior_ = v;
}
void ZEVIrAZaReport::SetMargemEsquerda(double v) {
  if (!(Designing() && v == 0)) margemEsquerda_ = v;
}
void ZEVIrAZaReport::SetMargemDireita(double v) {
  if (!(Designing() && v == 0)) margemDireita_ = v;
}

std::string ZEVIrAZaReport::GetSeparadorPathPDF(const std::string& pathInicial) const { return pathInicial; }

namespace {
// Two decimals give ",0.00", so 1234 prints as "1.234,00". Zero decimals give "0", which has no
// comma and therefore no grouping: "1234".
std::string MaskOf(int decimals) { return decimals <= 0 ? "0" : ",0." + std::string(static_cast<size_t>(decimals), '0'); }
}  // namespace

std::string ZEVIrAZaReport::FormatarQuantidade(double dValor, bool dForcarDecimais) const {
  if (dValor - std::trunc(dValor) > 0 || dForcarDecimais) {
    const auto& c = casasDecimais_;
    return FormatarMascara(dValor, c.Formato == dfe::TDetFormato::tdetMascara ? c.MaskqCom : MaskOf(c.qCom()));
  }
  return util::FloatToString(dValor, ',');
}

std::string ZEVIrAZaReport::FormatarValorUnitario(double dValor) const {
  const auto& c = casasDecimais_;
  return FormatarMascara(dValor, c.Formato == dfe::TDetFormato::tdetMascara ? c.MaskvUnCom : MaskOf(c.vUnCom()));
}

std::string ZEVIrAZaReport::FormatarAliquota(double dValor) const {
  const auto& c = casasDecimais_;
  return FormatarMascara(dValor, c.Formato == dfe::TDetFormato::tdetMascara ? c.MaskAliquota : MaskOf(c.Aliquota()));
}

std::string ZEVIrAZaReport::NomeArquivoPDF(const std::string& nomePadrao) const {
  // A document name that was set wins over the default, so in a batch the same name comes back for
  // each file and Proximo has to tell them apart.
  const std::string nome = util::Trim(nomeDocumento_).empty() ? nomePadrao : nomeDocumento_;
  return util::JoinInside(util::PathWithDelim(PathPDF()), util::SafeFileName(nome));
}

void ZEVIrAZaReport::AdicionarArquivoPDF(const std::string& v) {
  if (arquivoPDF_.empty()) arquivoPDF_ = v;
  else arquivoPDF_ += "\r\n" + v;
}

// A name is recorded only after `salvar` returns, so if one fails with an exception the list still
// holds the files finished before it.
void ZEVIrAZaReport::SalvarPDFsDaExecucao(int quantos, const std::function<std::string(int)>& nome,
                                          const std::function<void(int, const std::string&)>& salvar) {
  SetArquivoPDF("");
  TArquivosPDFExecucao nomes;
  for (int i = 0; i < quantos; ++i) {
    const std::string arquivo = nomes.Proximo(*this, nome(i));
    salvar(i, arquivo);
    AdicionarArquivoPDF(arquivo);
  }
}

// The mask uses "," for grouping and "." for decimals, and the result swaps them: 1234.5 with
// ",0.00" gives "1.234,50". A "0" is a required digit; a "#" decimal is dropped when it is a
// trailing zero, so 1.5 with "0.##" gives "1,5".
std::string FormatarMascara(double valor, const std::string& mascara) {
  const size_t dot = mascara.find('.');
  const std::string intMask = mascara.substr(0, dot);
  const std::string decMask = dot == std::string::npos ? "" : mascara.substr(dot + 1);
  const bool group = mascara.find(',') != std::string::npos;
  const int minInt = static_cast<int>(std::count(intMask.begin(), intMask.end(), '0'));
  const int minDec = static_cast<int>(std::count(decMask.begin(), decMask.end(), '0'));
  const int maxDec = minDec + static_cast<int>(std::count(decMask.begin(), decMask.end(), '#'));

  std::string s = util::FormatDecimal(std::fabs(valor), maxDec, '.');
  const size_t p = s.find('.');
  std::string ip = s.substr(0, p), fp = p == std::string::npos ? "" : s.substr(p + 1);
  while (static_cast<int>(fp.size()) > minDec && !fp.empty() && fp.back() == '0') fp.pop_back();
  // Judged on the rounded digits, so -0.001 at two decimals prints "0,00" without a minus sign.
  const bool zero = ip.find_first_not_of('0') == std::string::npos && fp.find_first_not_of('0') == std::string::npos;
  // A mask with no "0" before the point leaves out a lone zero: 0.5 with "#.00" gives ",50".
  if (minInt == 0 && ip == "0") ip.clear();
  while (static_cast<int>(ip.size()) < minInt) ip.insert(0, "0");
  if (group && ip.size() > 3) {
    std::string g;
    const size_t lead = ip.size() % 3;
    for (size_t i = 0; i < ip.size(); ++i) {
      // The i >= lead test matters because i - lead is unsigned: for "12345", lead is 2, and at i
      // = 1 the wrapped value is also divisible by 3, which would put a dot after the first digit.
      if (i && (i - lead) % 3 == 0 && i >= lead) g += '.';
      g += ip[i];
    }
    ip = g;
  }
  std::string out = (valor < 0 && !zero) ? "-" : "";
  out += ip;
  if (!fp.empty()) out += "," + fp;
  return out;
}

// A repeated name gets a number before its extension: "a.pdf", then "a-2.pdf", then "a-3.pdf".
// Only names handed out by this object are compared, not the files on disk.
std::string TArquivosPDFExecucao::Proximo(const ZEVIrAZaReport& printer, const std::string& nomePadrao) {
  const std::string nome = printer.NomeArquivoPDF(nomePadrao);
  std::string escolhido = nome;
  if (std::find(usados_.begin(), usados_.end(), escolhido) != usados_.end()) {
    const size_t slash = nome.rfind('/');
    const size_t dot = nome.rfind('.');
    // A dot inside a folder name is not an extension: "/v1.2/nota" gets its number at the very
    // end.
    const bool ext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = ext ? nome.substr(0, dot) : nome, extension = ext ? nome.substr(dot) : "";
    for (int n = 2;; ++n) {
      escolhido = stem + "-" + std::to_string(n) + extension;
      if (std::find(usados_.begin(), usados_.end(), escolhido) == usados_.end()) break;
    }
  }
  // The chosen name is stored, numbered or not, so a later default equal to "a-2.pdf" is seen as
  // taken too.
  usados_.push_back(escolhido);
  return escolhido;
}

}  // namespace print
