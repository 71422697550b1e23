#pragma once
// The document component's side of the two-way link with its printer. The
// CT-e and MDF-e components implement it next to their printer property
// (DACTE, DAMDFE); the printers (print/dfe_printers.h) find it on the
// component they are given and link themselves back.
#include <optional>
#include <string>

#include "platform/util/component_links.h"
#include "platform/util/types.h"

namespace dfe {

// Data of the first loaded document that a printer's PDF subfolder rule reads.
struct TDadosPathPDF {
  bool EmissaoPath = false;       // EmissaoPathCTe / EmissaoPathMDFe of the file configuration
  bool AdicionarLiteral = false;  // the file configuration's literal option
  int Modelo = 0;                 // the document's model number (57, 67, 64, 58)
  std::string NomeModeloDFe;      // the component's GetNomeModeloDFe
  platform::util::TDateTime dhEmi;
  std::string CNPJ, IE;           // of the document's issuer
};

class TDFeImpressoraLink {
public:
  enum class TTipoDFe { tdCTe, tdMDFe };
  virtual ~TDFeImpressoraLink() = default;

  virtual TTipoDFe TipoDFe() const = 0;
  // The component's printer property; setting it links the printer back.
  virtual platform::util::TComponent* GetImpressora() const = 0;
  virtual void SetImpressora(platform::util::TComponent* printer) = 0;
  // Nothing when no document is loaded.
  virtual std::optional<TDadosPathPDF> DadosPathPDF() const = 0;
  // The file configuration's folder rule (TArquivosConf::GetPath).
  virtual std::string GetPath(const std::string& path, const std::string& literal, const std::string& cnpj,
                              const std::string& ie, platform::util::TDateTime data,
                              const std::string& modeloDescr) = 0;
};

}  // namespace dfe
