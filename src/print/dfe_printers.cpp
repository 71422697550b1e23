/*
 * Holds what the CT-e and MDF-e printers have in common: the two-way link to a document component,
 * the PDF subfolder taken from that component's data, and base print operations that throw until a
 * concrete printer overrides them. Link sets the connection up, and Notification drops it when the
 * component is destroyed; both work on the same pair of pointers, which name one object through
 * two interfaces and must change together. The folder rule reads through that link, so without one
 * it returns the path unchanged.
 */
#include "print/dfe_printers.h"

#include "platform/util/dates/datetime.h"

namespace print {

using dfe::TDFeImpressoraLink;
using platform::util::TComponent;

// Checks first and changes state afterwards, so a component of the wrong kind throws with the old
// link intact. Null passes the check and unlinks. The new pointers are stored before the old
// component is told to let go and the new one is given this printer; a call back into Link with
// the same component would then end at the first test.
void TVAZaDFeLinkedReport::Link(TComponent* value) {
  if (value == linkedComponent_) return;
  auto* link = dynamic_cast<TDFeImpressoraLink*>(value);
  if (value && (!link || link->TipoDFe() != tipo_)) throw platform::util::EVAZaException(erroTipo_);
  if (linkedComponent_) RemoveFreeNotification(linkedComponent_);
  TDFeImpressoraLink* old = linked_;
  linkedComponent_ = value;
  linked_ = link;
  if (old && old->GetImpressora()) old->SetImpressora(nullptr);
  if (value) {
    FreeNotification(value);
    link->SetImpressora(this);
  }
}

void TVAZaDFeLinkedReport::Notification(TComponent* component, platform::util::TOperation operation) {
  ZEVIrAZaReport::Notification(component, operation);
  // The component is being destroyed: compare addresses, call nothing on it.
  if (operation == platform::util::TOperation::opRemove && component == linkedComponent_) {
    linkedComponent_ = nullptr;
    linked_ = nullptr;
  }
}

// Returns the path as given when there is no link or no document data. Without literalPorModelo
// the text is MDFe. With it, the text stays empty unless AdicionarLiteral is set, and then model
// 57 gives CTe, 67 gives CTeOS and 0 the name supplied in NomeModeloDFe.
std::string TVAZaDFeLinkedReport::PathDoDocumento(const std::string& pathInicial, bool literalPorModelo) const {
  if (!linked_) return pathInicial;
  const auto dados = linked_->DadosPathPDF();
  if (!dados) return pathInicial;
  const platform::util::TDateTime data = dados->EmissaoPath ? dados->dhEmi : platform::util::Now();
  std::string literal = "MDFe";
  if (literalPorModelo) {
    literal.clear();
    if (dados->AdicionarLiteral) {
      switch (dados->Modelo) {
        case 0: literal = dados->NomeModeloDFe; break;
        case 57: literal = "CTe"; break;
        case 67: literal = "CTeOS"; break;
        default: break;
      }
    }
  }
  return linked_->GetPath(pathInicial, literal, dados->CNPJ, dados->IE, data, literal);
}

void TVAZaDFeLinkedReport::ErroAbstract(const std::string& nomeProcedure) {
  throw platform::util::EVAZaException(nomeProcedure);
}

// ---- CT-e -------------------------------------------------------------------

TVAZaCTeDACTEClass::TVAZaCTeDACTEClass()
    : TVAZaDFeLinkedReport(TDFeImpressoraLink::TTipoDFe::tdCTe, "DACTE deve ser do tipo TVAZaCTE") {}

std::string TVAZaCTeDACTEClass::GetSeparadorPathPDF(const std::string& pathInicial) const {
  return PathDoDocumento(pathInicial, true);
}

void TVAZaCTeDACTEClass::ImprimirDACTe(cte::TCTe*) { ErroAbstract("ImprimirDACTE"); }
void TVAZaCTeDACTEClass::ImprimirDACTePDF(cte::TCTe*) { ErroAbstract("ImprimirDACTEPDF"); }
void TVAZaCTeDACTEClass::ImprimirDACTePDF(TMemoryStream*, cte::TCTe*) { ErroAbstract("ImprimirDACTEPDF"); }
// The inner call is virtual, so the concrete printer's stream form does the work; if it throws,
// AStream keeps its former content.
void TVAZaCTeDACTEClass::ImprimirDACTePDF(std::string& AStream, cte::TCTe* ACTe) {
  TMemoryStream stream;
  ImprimirDACTePDF(&stream, ACTe);
  AStream = stream.Data();
}
void TVAZaCTeDACTEClass::ImprimirEVENTO(cte::TCTe*) { ErroAbstract("ImprimirEVENTO"); }
void TVAZaCTeDACTEClass::ImprimirEVENTOPDF(cte::TCTe*) { ErroAbstract("ImprimirEVENTOPDF"); }
void TVAZaCTeDACTEClass::ImprimirEVENTOPDF(TMemoryStream*, cte::TCTe*) { ErroAbstract("ImprimirEVENTOPDF"); }
void TVAZaCTeDACTEClass::ImprimirINUTILIZACAO(cte::TCTe*) { ErroAbstract("ImprimirINUTILIZACAO"); }
void TVAZaCTeDACTEClass::ImprimirINUTILIZACAOPDF(cte::TCTe*) { ErroAbstract("ImprimirINUTILIZACAOPDF"); }

// ---- MDF-e ------------------------------------------------------------------

TVAZaMDFeDAMDFeClass::TVAZaMDFeDAMDFeClass()
    : TVAZaDFeLinkedReport(TDFeImpressoraLink::TTipoDFe::tdMDFe, "DAMDFe deve ser do tipo TVAZaMDFe") {}

std::string TVAZaMDFeDAMDFeClass::GetSeparadorPathPDF(const std::string& pathInicial) const {
  return PathDoDocumento(pathInicial, false);
}

void TVAZaMDFeDAMDFeClass::ImprimirDAMDFe(mdfe::TMDFe*) { ErroAbstract("ImprimirDAMDFe"); }
void TVAZaMDFeDAMDFeClass::ImprimirDAMDFePDF(mdfe::TMDFe*) { ErroAbstract("ImprimirDAMDFePDF"); }
void TVAZaMDFeDAMDFeClass::ImprimirDAMDFePDF(TMemoryStream*, mdfe::TMDFe*) { ErroAbstract("ImprimirDAMDFePDF"); }
void TVAZaMDFeDAMDFeClass::ImprimirDAMDFePDF(std::string& AStream, mdfe::TMDFe* AMDFe) {
  TMemoryStream stream;
  ImprimirDAMDFePDF(&stream, AMDFe);
  AStream = stream.Data();
}
void TVAZaMDFeDAMDFeClass::ImprimirEVENTO(mdfe::TMDFe*) { ErroAbstract("ImprimirEVENTO"); }
void TVAZaMDFeDAMDFeClass::ImprimirEVENTOPDF(mdfe::TMDFe*) { ErroAbstract("ImprimirEVENTOPDF"); }

}  // namespace print
