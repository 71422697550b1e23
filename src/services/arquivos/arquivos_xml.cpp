/*
 * Collects one month's fiscal files by folder and file name and zips them into one XML and one PDF
 * archive in the target folder. Gera drives the run: Confere checks the choice, the month's old
 * archives are removed, XMLsDoMes and ArquivosPDF gather the paths, Resumo words the result, and
 * the zipping goes through RodaEmSegundoPlano. Success is judged by the disk, through
 * ArquivosDoMes, and not by a flag kept during the run. PreparaEmail starts from the same check
 * and generates only when the month has no archive yet.
 */
#include "services/arquivos/arquivos_xml.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "data/pastas_documentos.h"
#include "platform/util/text/text.h"
#include "platform/zip/zip.h"
#include "services/backup/backup_segundo_plano.h"

namespace services {

namespace fs = std::filesystem;

namespace {

// Changes the ASCII letters only, so the bytes of accented UTF-8 characters pass through
// unchanged.
std::string Minusculas(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// `ext` must come in lower case and with its dot: "nota.XML" matches ".xml" but not "xml".
bool Extensao(const fs::path& p, std::string_view ext) { return Minusculas(p.extension().string()) == ext; }

// The year and month of a document file's access key, at `pos` of its name:
// 2 for documents and prints (the key first), 8 for events (type, key, sequence).
bool DoMes(const fs::path& p, size_t pos, const std::string& yymm) {
  // With `pos` 2 and `yymm` "2403", a name starting with "352403" matches, and one starting with
  // "352404" does not.
  const std::string nome = p.filename().string();
  // The length is tested first because compare throws when `pos` lies beyond the end of the name.
  return nome.size() >= pos + 4 && nome.compare(pos, 4, yymm) == 0;
}

// Walks the whole tree below `pasta`. A missing folder gives no files, and an error while walking
// ends the search quietly, keeping what was already handed to `cada`.
void Arquivos(const fs::path& pasta, const std::function<void(const fs::path&)>& cada) {
  std::error_code ec;
  if (!fs::is_directory(pasta, ec)) return;
  for (auto it = fs::recursive_directory_iterator(pasta, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec)) cada(it->path());
}

// The same walk for folders, at any depth; `pasta` itself is not handed to `cada`.
void Pastas(const fs::path& pasta, const std::function<void(const fs::path&)>& cada) {
  std::error_code ec;
  if (!fs::is_directory(pasta, ec)) return;
  for (auto it = fs::recursive_directory_iterator(pasta, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_directory(ec)) cada(it->path());
}

// Tells month folders from others by shape alone: "202403" passes, and so would "202499", as the
// month's range is not checked.
bool SeisDigitos(const std::string& s) {
  return s.size() == 6 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Month folders named `mes` (any month when empty) anywhere below `raiz`; in
// each, the files below `sub` whose key is of `yymm`.
void BuscaMeses(const fs::path& raiz, const std::string& mes, const fs::path& sub, size_t pos, const std::string& yymm,
                std::vector<fs::path>& saida) {
  Pastas(raiz, [&](const fs::path& p) {
    const std::string nome = p.filename().string();
    // Without `mes`, any six-digit folder is opened and the key in the file name alone decides. A
    // March document cancelled in April is thus still found for March.
    if (mes.empty() ? !SeisDigitos(nome) : nome != mes) return;
    Arquivos(sub.empty() ? p : p / sub, [&](const fs::path& a) {
      if (Extensao(a, ".xml") && DoMes(a, pos, yymm)) saida.push_back(a);
    });
  });
}

// "202403" becomes "2403", the form in which the access key holds the month. This counts on a
// four-digit year.
std::string Yymm(const TEscolhaXML& e) { return AnoMes(e).substr(2); }

fs::path PastaDaEmpresa(const TOrigensXML& o) { return fs::path(o.base) / data::PastaEmpresa(o.cnpj); }

std::string Numero(size_t n) { return std::to_string(n); }

}  // namespace

// Month 3 of 2024 gives "202403". The text names both the month folders searched and the archives
// written, so a change here affects both.
std::string AnoMes(const TEscolhaXML& e) {
  std::string mm = std::to_string(e.mes);
  if (mm.size() < 2) mm = "0" + mm;
  return std::to_string(e.ano) + mm;
}

TBackupXMLLogic::TBackupXMLLogic(app::IAskInform& ai, std::function<void(bool)> mostraStatus,
                                 std::function<void()> processaEventos)
    : ai_(ai), mostraStatus_(std::move(mostraStatus)), processaEventos_(std::move(processaEventos)) {}

std::string TBackupXMLLogic::PastaPadrao(const fs::path& pastaPrograma) {
  std::error_code ec;
  fs::path p = pastaPrograma / "FISCAIS" / "XML";
  fs::create_directories(p, ec);
  if (!ec && fs::is_directory(p, ec)) {
    // An existing folder does not prove that it can be written to, so a small file is created and
    // removed as a test.
    const fs::path teste = p / ".dunel-teste";
    if (FILE* f = std::fopen(teste.c_str(), "wb")) {
      std::fclose(f);
      fs::remove(teste, ec);
      return p.string() + "/";
    }
  }
  const char* home = std::getenv("HOME");
  // Without HOME the current directory stands in for it.
  p = fs::path(home ? home : ".") / "FISCAIS" / "XML";
  fs::create_directories(p, ec);
  return p.string() + "/";
}

// Stops at the first failed check, so the clerk gets one message at a time.
bool TBackupXMLLogic::Confere(const TEscolhaXML& e) {
  const std::string titulo(kCaptionBackupXML);
  if (!e.cte && !e.mdfe && !e.cteos) {
    ai_.Inform(std::string(kNenhumTipoXML), titulo, data::TDialogKind::Erro);
    return false;
  }
  if (!e.xml && !e.pdf) {
    ai_.Inform(std::string(kNenhumTipoArquivo), titulo, data::TDialogKind::Erro);
    return false;
  }
  if (platform::util::Trim(e.destino).empty()) {
    ai_.Inform(std::string(kSemCaminho), titulo, data::TDialogKind::Erro);
    return false;
  }
  return true;
}

std::vector<fs::path> TBackupXMLLogic::ArquivosXML(const TEscolhaXML& e, const TOrigensXML& o) const {
  TXMLsDoMes m = XMLsDoMes(e, o);
  m.documentos.insert(m.documentos.end(), m.eventos.begin(), m.eventos.end());
  return m.documentos;
}

TBackupXMLLogic::TXMLsDoMes TBackupXMLLogic::XMLsDoMes(const TEscolhaXML& e, const TOrigensXML& o) const {
  TXMLsDoMes r;
  // With XML unticked both lists stay empty, and Gera then writes no XML archive.
  if (!e.xml) return r;
  const std::string mes = AnoMes(e), yymm = Yymm(e);
  const fs::path cte = PastaDaEmpresa(o) / data::kPastaCTe;
  // Folder names as the components write them: model, month, model again;
  // events under the month they were sent in, "Evento/Cancelamento", named
  // by event type, key and sequence.
  if (e.cte) {
    // The "CTeOS" tree lies below the same path. Looking only in the "CTe" folder of a month keeps
    // its documents out of this search.
    if (!o.pathCTe.empty()) BuscaMeses(o.pathCTe, mes, "CTe", 2, yymm, r.documentos);
    // No month is given here because the folder's month is that of sending, while the archive goes
    // by the month in the document's key.
    BuscaMeses(cte / data::kPastaEventos / "CTe", {}, fs::path("Evento") / "Cancelamento", 8, yymm, r.eventos);
  }
  // MDF-e files are looked for in the month folder itself, with no model folder below it.
  if (e.mdfe && !o.pathMDFe.empty()) BuscaMeses(o.pathMDFe, mes, {}, 2, yymm, r.documentos);
  if (e.cteos) {
    if (!o.pathCTe.empty()) BuscaMeses(fs::path(o.pathCTe) / "CTeOS", mes, "CTeOS", 2, yymm, r.documentos);
    BuscaMeses(cte / data::kPastaEventos / "CTeOS", {}, fs::path("Evento") / "Cancelamento", 8, yymm, r.eventos);
  }
  return r;
}

std::vector<fs::path> TBackupXMLLogic::ArquivosPDF(const TEscolhaXML& e, const TOrigensXML& o) const {
  std::vector<fs::path> r;
  if (!e.pdf) return r;
  const std::string yymm = Yymm(e);
  const fs::path empresa = PastaDaEmpresa(o);
  // The DACTE printer writes the CT-e and the CT-e OS into the one folder
  // "CTe/PDFs", both named by their key: the key's model (characters 21 and
  // 22, "67" for the CT-e OS) tells them apart.
  auto modelo = [](const fs::path& a) {
    const std::string nome = a.filename().string();
    // A name too short to hold a model gives an empty text, which the test below treats as a CT-e.
    return nome.size() >= 22 ? nome.substr(20, 2) : std::string();
  };
  auto busca = [&](const fs::path& pasta, const std::function<bool(const fs::path&)>& aceita) {
    Arquivos(pasta, [&](const fs::path& a) {
      if (Extensao(a, ".pdf") && DoMes(a, 2, yymm) && aceita(a)) r.push_back(a);
    });
  };
  // One walk serves both kinds: model "67" follows the CT-e OS box, anything else the CT-e box.
  if (e.cte || e.cteos)
    busca(empresa / data::kPastaCTe / data::kPastaPDFs,
          [&](const fs::path& a) { return modelo(a) == "67" ? e.cteos : e.cte; });
  if (e.mdfe) busca(empresa / data::kPastaMDFe / data::kPastaPDFs, [](const fs::path&) { return true; });
  return r;
}

// For March 2024 it looks for "202403_XML.zip" and "202403_PDF.zip", in that order, which is also
// the order of the e-mail's attachments.
std::vector<std::string> TBackupXMLLogic::ArquivosDoMes(const TEscolhaXML& e) const {
  std::vector<std::string> r;
  std::error_code ec;
  for (const char* tipo : {"_XML.zip", "_PDF.zip"}) {
    const fs::path p = fs::path(e.destino) / (AnoMes(e) + tipo);
    if (fs::is_regular_file(p, ec)) r.push_back(p.string());
  }
  return r;
}

bool TBackupXMLLogic::Gera(const TEscolhaXML& e, const TOrigensXML& o, bool avisaConcluido) {
  if (!Confere(e)) return false;
  const std::string titulo(kCaptionBackupXML);
  if (mostraStatus_) mostraStatus_(true);
  std::string falha, resumo;
  try {
    std::error_code ec;
    fs::create_directories(e.destino, ec);
    // Only this month's earlier archives go: other months stay as they are.
    for (const std::string& a : ArquivosDoMes(e)) {
      std::error_code rm;
      // A false return without an error code means the file was already gone; its path is then
      // shown instead of an error text.
      if (!fs::remove(a, rm) || rm)
        ai_.Informa(std::string(kErroDeletar) + (rm ? rm.message() : a), titulo);
    }
    // Documents and events are kept apart until here because Resumo counts them separately, though
    // they share an archive.
    const TXMLsDoMes doMes = XMLsDoMes(e, o);
    std::vector<fs::path> xml = doMes.documentos;
    xml.insert(xml.end(), doMes.eventos.begin(), doMes.eventos.end());
    const std::vector<fs::path> pdf = ArquivosPDF(e, o);
    resumo = Resumo(e, o, doMes, pdf.size());
    // The work captures locals by reference, so this call must not return before the work has
    // ended.
    RodaEmSegundoPlano(
        [&](const TEnviaLinha&) {
          auto grava = [&](const std::vector<fs::path>& arquivos, const char* tipo) {
            // An empty list creates no file, which is how ArquivosDoMes can later tell that
            // nothing was found.
            if (arquivos.empty()) return;
            platform::zip::TZipWriter z((fs::path(e.destino) / (AnoMes(e) + tipo)).string(), true);
            for (const fs::path& a : arquivos) z.AddFile(a.filename().string(), a.string());
            z.Close();
          };
          grava(xml, "_XML.zip");
          grava(pdf, "_PDF.zip");
        },
        {}, processaEventos_);
  } catch (const std::exception& ex) {
    // The text is only stored here, so that the status is hidden before any message appears, after
    // a failure as after a success.
    falha = ex.what();
  }
  if (mostraStatus_) mostraStatus_(false);
  if (!falha.empty()) {
    ai_.Inform(falha, titulo, data::TDialogKind::Erro);
    // An archive already on disk still counts after a failure, for example the XML one when the
    // PDF one failed.
    return !ArquivosDoMes(e).empty();
  }
  if (ArquivosDoMes(e).empty()) {
    ai_.Inform(std::string(kNadaEncontrado) + resumo, titulo, data::TDialogKind::Info);
    return false;
  }
  if (avisaConcluido) ai_.Inform(std::string(kBackupXMLConcluido) + resumo, titulo, data::TDialogKind::Info);
  return true;
}

std::string TBackupXMLLogic::Resumo(const TEscolhaXML& e, const TOrigensXML& o, const TXMLsDoMes& xml,
                                    size_t pdfs) const {
  using app::Catalogo;
  using app::Formata;
  using app::Mensagem;
  // What each archive took, and for each kind asked for that found nothing,
  // where it was looked for: a kind missing is never hidden behind a success.
  const std::string onde = PastaDaEmpresa(o).string();
  std::string r;
  // Each line brings its own leading "\r", so the summary can be appended directly to the end
  // message.
  auto linha = [&](Mensagem m, const std::vector<std::string>& args) { r += "\r" + Formata(Catalogo(m).texto, args); };
  if (e.xml) {
    if (!xml.documentos.empty() || !xml.eventos.empty())
      linha(Mensagem::BackupXMLArquivoXML,
            {AnoMes(e) + "_XML.zip", Numero(xml.documentos.size()), Numero(xml.eventos.size())});
    if (xml.documentos.empty()) linha(Mensagem::BackupXMLSemDocumentos, {onde});
    // Events are searched only for CT-e and CT-e OS, so a run for MDF-e alone does not report them
    // as missing.
    if (xml.eventos.empty() && (e.cte || e.cteos)) linha(Mensagem::BackupXMLSemEventos, {onde});
  }
  if (e.pdf) {
    if (pdfs > 0) linha(Mensagem::BackupXMLArquivoPDF, {AnoMes(e) + "_PDF.zip", Numero(pdfs)});
    else linha(Mensagem::BackupXMLSemPDF, {onde});
  }
  return r;
}

std::optional<TEmailXML> TBackupXMLLogic::PreparaEmail(const TEscolhaXML& e, const TOrigensXML& o,
                                                       const std::string& ultimoPara, const std::string& razao,
                                                       const std::string& cnpjEmpresa) {
  // An archive already there is attached as it is, whatever boxes are ticked now. Gera runs
  // without its closing message, as the e-mail window follows.
  if (ArquivosDoMes(e).empty() && !Gera(e, o, false)) return std::nullopt;
  std::vector<std::string> anexos = ArquivosDoMes(e);
  if (anexos.empty()) return std::nullopt;
  TEmailXML m;
  m.para = ultimoPara;
  m.assunto = "Envio de XML - " + razao;
  // The clamp keeps the index inside kMeses: month 0 reads as JANEIRO and month 13 as DEZEMBRO.
  m.mensagem = "Segue em anexo o backup do XML referente ao mes de " +
               std::string(kMeses[static_cast<size_t>(std::clamp(e.mes, 1, 12) - 1)]) + "/" + std::to_string(e.ano) +
               ". Empresa: " + razao + " CNPJ: " + cnpjEmpresa;
  m.anexos = std::move(anexos);
  return m;
}

}  // namespace services
