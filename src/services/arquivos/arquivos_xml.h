#pragma once
// The logic of the XML archive window (TfrmBackupXML): one month of the
// company's XML files (CT-e, MDF-e, CT-e OS and the CT-e cancellation events)
// and PDF prints into "yyyymm_XML.zip" and "yyyymm_PDF.zip" in the target
// folder, and the e-mail that carries them to the accountant. No widgets.
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/dialogos/ask_inform.h"

namespace services {

inline constexpr std::string_view kCaptionBackupXML = "Backup XML";
inline constexpr std::string_view kNenhumTipoXML = "Nenhum tipo de XML selecionado!";
inline constexpr std::string_view kNenhumTipoArquivo = "É necessário selecionar um tipo de arquivo!";
inline constexpr std::string_view kSemCaminho = "Selecione um caminho para salvar o arquivo!";
inline constexpr std::string_view kErroDeletar = "Erro ao deletar arquivo: ";
inline constexpr std::string_view kNadaEncontrado =
    "A T E N Ç Ã O! Backup não gerado, não foi encontrado nenhum XML!";
inline constexpr std::string_view kBackupXMLConcluido = "Backup Concluído!";
inline constexpr std::string_view kStatusGerando = "Aguarde... Gerando Backup.";

inline constexpr std::array<std::string_view, 12> kMeses = {"JANEIRO", "FEVEREIRO", "MARCO",    "ABRIL",
                                                            "MAIO",    "JUNHO",     "JULHO",    "AGOSTO",
                                                            "SETEMBRO", "OUTUBRO",  "NOVEMBRO", "DEZEMBRO"};
inline constexpr int kPrimeiroAno = 2015;
inline constexpr int kUltimoAno = 2500;

// Where the company's documents are, as the document components keep them.
struct TOrigensXML {
  std::string pathCTe;   // the CT-e component's PathCTe (CT-e and, below "CTeOS", CT-e OS)
  std::string pathMDFe;  // the MDF-e component's PathMDFe
  std::string base;      // the company's base folder as data::PastasDocumentos resolves it
  std::string cnpj;      // the current company's CNPJ
};

struct TEscolhaXML {
  int mes = 1, ano = kPrimeiroAno;
  bool cte = true, mdfe = true, cteos = true;
  bool xml = true, pdf = true;
  std::string destino;  // the target folder
};

// The e-mail to the accountant, for the e-mail window.
struct TEmailXML {
  std::string para, assunto, mensagem;
  std::vector<std::string> anexos;
};

// "yyyymm" of the choice.
std::string AnoMes(const TEscolhaXML& e);

class TBackupXMLLogic {
public:
  // `processaEventos` keeps the window answering while files are zipped.
  TBackupXMLLogic(app::IAskInform& ai, std::function<void(bool)> mostraStatus = {},
                  std::function<void()> processaEventos = {});

  // The default target folder: "FISCAIS/XML/" beside the program, created;
  // the user's home folder takes it when the program folder is read-only.
  static std::string PastaPadrao(const std::filesystem::path& pastaPrograma);

  // The checks before a generation; false when one failed (and was shown).
  bool Confere(const TEscolhaXML& e);
  // "Gerar Backup  ": checks and generation; true when an archive of the month exists afterwards.
  bool GerarBackup(const TEscolhaXML& e, const TOrigensXML& o) { return Gera(e, o, true); }
  // The files that would go into each archive (tests and the generation).
  std::vector<std::filesystem::path> ArquivosXML(const TEscolhaXML& e, const TOrigensXML& o) const;
  std::vector<std::filesystem::path> ArquivosPDF(const TEscolhaXML& e, const TOrigensXML& o) const;
  // The archives of the chosen month that exist in the target folder.
  std::vector<std::string> ArquivosDoMes(const TEscolhaXML& e) const;

  // "Enviar Email": generates when the month has no archive yet; then the
  // e-mail to show, or nothing when there is nothing to send.
  std::optional<TEmailXML> PreparaEmail(const TEscolhaXML& e, const TOrigensXML& o, const std::string& ultimoPara,
                                        const std::string& razao, const std::string& cnpjEmpresa);

private:
  struct TXMLsDoMes {
    std::vector<std::filesystem::path> documentos, eventos;
  };
  TXMLsDoMes XMLsDoMes(const TEscolhaXML& e, const TOrigensXML& o) const;
  // The lines after the end message: what each archive took, what found nothing.
  std::string Resumo(const TEscolhaXML& e, const TOrigensXML& o, const TXMLsDoMes& xml, size_t pdfs) const;
  bool Gera(const TEscolhaXML& e, const TOrigensXML& o, bool avisaConcluido);

  app::IAskInform& ai_;
  std::function<void(bool)> mostraStatus_;
  std::function<void()> processaEventos_;
};

}  // namespace services
