#pragma once
// The component model under the document components and their printers:
// removal notification between linked components, and the design state.
#include <optional>
#include <string>
#include <vector>

#include "platform/util/types.h"

namespace dfe {

enum class TOperation { opInsert, opRemove };

class TVAZaComponent {
public:
  TVAZaComponent() = default;
  virtual ~TVAZaComponent();
  TVAZaComponent(const TVAZaComponent&) = delete;
  TVAZaComponent& operator=(const TVAZaComponent&) = delete;

  std::string Name;

  // Both components are told (Notification with opRemove) when the other one
  // is destroyed, until RemoveFreeNotification.
  void FreeNotification(TVAZaComponent* other);
  void RemoveFreeNotification(TVAZaComponent* other);

  // The design state: some setters and readers behave differently in it.
  bool Designing() const { return designing_; }
  void SetDesigning(bool on) { designing_ = on; }

protected:
  virtual void Notification(TVAZaComponent* component, TOperation operation);
  // Tells the watchers that this component goes away. Destructors of derived
  // classes call it first, so the others still see a whole object; the base
  // destructor calls it too. Runs once.
  void NotifyRemoval();

private:
  std::vector<TVAZaComponent*> watchers_;
  bool removed_ = false;
  bool designing_ = false;
};

// Data of the first loaded document that a printer's PDF subfolder rule reads.
struct TDadosPathPDF {
  bool EmissaoPath = false;       // the file configuration asks for the emission date (EmissaoPathCTe / EmissaoPathMDFe)
  bool AdicionarLiteral = false;  // the file configuration's literal option
  int Modelo = 0;                 // the document's model number (57, 67, 64, 58; 0 none)
  std::string NomeModeloDFe;      // the component's model name (GetNomeModeloDFe)
  platform::util::TDateTime dhEmi;
  std::string CNPJ, IE;           // of the document's issuer
};

// A document component as its linked printer sees it. The CT-e and MDF-e
// components implement it; the printer property (DACTE, DAMDFE) lives in the
// component and its setter links the printer back (see print/dfe_printers.h).
class TVAZaDFeLinkedComponent : public TVAZaComponent {
public:
  enum class TTipoDFe { tdCTe, tdMDFe };
  virtual TTipoDFe TipoDFe() const = 0;

  virtual TVAZaComponent* GetImpressora() const = 0;
  virtual void SetImpressora(TVAZaComponent* printer) = 0;

  // Nothing when no document is loaded.
  virtual std::optional<TDadosPathPDF> DadosPathPDF() const = 0;
  // The file configuration's folder rule (GetPath): `path` extended by the
  // configured subfolders; the folder is created.
  virtual std::string GetPath(const std::string& path, const std::string& literal, const std::string& cnpj,
                              const std::string& ie, platform::util::TDateTime data,
                              const std::string& modeloDescr) const = 0;
};

}  // namespace dfe
