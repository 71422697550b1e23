#pragma once
// The abstract printers between the report settings and the concrete CT-e and
// MDF-e printers: document print settings, the two-way link to the document
// component, the per-document PDF subfolder and the print operations, whose
// base bodies refuse to work.
#include <set>
#include <string>

#include "cte/conhecimento.h"
#include "dfe/code_tables.h"
#include "dfe/printer_link.h"
#include "platform/report/report.h"
#include "print/report_settings.h"
#include "mdfe/damdfe_interface.h"

namespace mdfe { class TMDFe; }

namespace print {

using platform::report::TMemoryStream;

enum class TDadosExtrasMDFe { deValorTotal, deRelacaoDFe };

// The link rule both printers share: `field` is the printer's side of the link.
class TVAZaDFeLinkedReport : public ZEVIrAZaReport {
protected:
  TVAZaDFeLinkedReport(dfe::TDFeImpressoraLink::TTipoDFe tipo, std::string erroTipo)
      : tipo_(tipo), erroTipo_(std::move(erroTipo)) {}
  void Link(platform::util::TComponent* value);
  platform::util::TComponent* Linked() const { return linkedComponent_; }
  void Notification(platform::util::TComponent* component, platform::util::TOperation operation) override;
  // The folder rule of the first loaded document with the model text `literal`.
  std::string PathDoDocumento(const std::string& pathInicial, bool literalPorModelo) const;
  [[noreturn]] static void ErroAbstract(const std::string& nomeProcedure);

private:
  dfe::TDFeImpressoraLink::TTipoDFe tipo_;
  std::string erroTipo_;
  platform::util::TComponent* linkedComponent_ = nullptr;
  dfe::TDFeImpressoraLink* linked_ = nullptr;
};

// Also the printer interface of the CT-e library, through which the CT-e
// component and its documents reach the printer they are linked to.
class TVAZaCTeDACTEClass : public TVAZaDFeLinkedReport, public cte::TVAZaCTeDACTEClass {
public:
  TVAZaCTeDACTEClass();

  platform::util::TComponent* VAZaCTE() const override { return Linked(); }
  // Links both ways; a component that is not a CT-e component raises
  // "DACTE deve ser do tipo TVAZaCTE" and leaves the link as it was.
  void SetVAZaCTE(platform::util::TComponent* value) override { Link(value); }

  bool ImprimirHoraSaida = false;
  std::string ImprimirHoraSaida_Hora;
  dfe::TpcnTipoImpressao TipoDACTE = dfe::TpcnTipoImpressao::tiSemGeracao;
  dfe::TpcnTamanhoPapel TamanhoPapel = dfe::TpcnTamanhoPapel::tpA4;
  std::string Protocolo;
  bool Cancelada = false;
  bool ExibeResumoCanhoto = false;
  bool EPECEnviado = false;
  dfe::TPosRecibo PosCanhoto = dfe::TPosRecibo::prCabecalho;
  dfe::TPosReciboLayout PosCanhotoLayout = dfe::TPosReciboLayout::prlPadrao;
  bool ImprimeDescPorc = false;

  std::string GetSeparadorPathPDF(const std::string& pathInicial) const override;

  dfe::TpcnTipoImpressao GetTipoDACTE() const override { return TipoDACTE; }
  std::string GetPathPDF() const override { return PathPDF(); }
  std::string GetArquivoPDF() const override { return ArquivoPDF(); }

  void ImprimirDACTe(cte::TCTe* ACTe = nullptr) override;
  void ImprimirDACTePDF(cte::TCTe* ACTe = nullptr) override;
  virtual void ImprimirDACTePDF(TMemoryStream* AStream, cte::TCTe* ACTe = nullptr);
  // The byte form the CT-e library uses: the stream form's bytes.
  void ImprimirDACTePDF(std::string& AStream, cte::TCTe* ACTe = nullptr) override;
  virtual void ImprimirEVENTO(cte::TCTe* ACTe = nullptr);
  virtual void ImprimirEVENTOPDF(cte::TCTe* ACTe = nullptr);
  virtual void ImprimirEVENTOPDF(TMemoryStream* AStream, cte::TCTe* ACTe = nullptr);
  virtual void ImprimirINUTILIZACAO(cte::TCTe* ACTe = nullptr);
  virtual void ImprimirINUTILIZACAOPDF(cte::TCTe* ACTe = nullptr);
};

// Also the printer interface of the MDF-e library, through which the MDF-e
// component and its manifests reach the printer they are linked to.
class TVAZaMDFeDAMDFeClass : public TVAZaDFeLinkedReport, public mdfe::TVAZaMDFeDAMDFeClass {
public:
  TVAZaMDFeDAMDFeClass();

  platform::util::TComponent* VAZaMDFe() const override { return Linked(); }
  // A component that is not an MDF-e component raises "DAMDFe deve ser do tipo TVAZaMDFe".
  void SetVAZaMDFe(platform::util::TComponent* value) override { Link(value); }

  bool ImprimeHoraSaida = false;
  std::string ImprimeHoraSaida_Hora;
  dfe::TpcnTipoImpressao TipoDAMDFe = dfe::TpcnTipoImpressao::tiSemGeracao;
  dfe::TpcnTamanhoPapel TamanhoPapel = dfe::TpcnTamanhoPapel::tpA4;
  std::string Protocolo;
  bool Cancelada = false;
  bool Encerrado = false;
  std::set<TDadosExtrasMDFe> ImprimeDadosExtras{TDadosExtrasMDFe::deValorTotal, TDadosExtrasMDFe::deRelacaoDFe};
  bool ExibirMunicipioDescarregamento = false;

  std::string GetSeparadorPathPDF(const std::string& pathInicial) const override;

  std::string GetPathPDF() const override { return PathPDF(); }
  std::string GetArquivoPDF() const override { return ArquivoPDF(); }

  void ImprimirDAMDFe(mdfe::TMDFe* AMDFe = nullptr) override;
  void ImprimirDAMDFePDF(mdfe::TMDFe* AMDFe = nullptr) override;
  virtual void ImprimirDAMDFePDF(TMemoryStream* AStream, mdfe::TMDFe* AMDFe = nullptr);
  // The byte form the MDF-e library uses: the stream form's bytes.
  void ImprimirDAMDFePDF(std::string& AStream, mdfe::TMDFe* AMDFe = nullptr) override;
  void ImprimirEVENTO(mdfe::TMDFe* AMDFe = nullptr) override;
  void ImprimirEVENTOPDF(mdfe::TMDFe* AMDFe = nullptr) override;
};

}  // namespace print
