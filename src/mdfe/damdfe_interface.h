#pragma once
// What the MDF-e library needs of the linked DAMDFE printer. The printers of
// the print library implement it, as that library sits above this one.
#include <string>

#include "platform/util/component_links.h"

namespace mdfe {

class TMDFe;

class TVAZaMDFeDAMDFeClass {
public:
  virtual ~TVAZaMDFeDAMDFeClass() = default;
  // Folder of the PDF files, with a trailing delimiter.
  virtual std::string GetPathPDF() const = 0;
  // The file the last PDF export wrote.
  virtual std::string GetArquivoPDF() const = 0;
  // The printer's side of the two-way link with the component.
  virtual platform::util::TComponent* VAZaMDFe() const { return nullptr; }
  virtual void SetVAZaMDFe(platform::util::TComponent* /*Value*/) {}
  // nullptr: every loaded manifest of the linked component.
  virtual void ImprimirDAMDFe(TMDFe* AMDFe) = 0;
  virtual void ImprimirDAMDFePDF(TMDFe* AMDFe) = 0;
  // Empties AStream and writes the PDF into it.
  virtual void ImprimirDAMDFePDF(std::string& AStream, TMDFe* AMDFe) = 0;
  // The linked component's event request.
  virtual void ImprimirEVENTO(TMDFe* AMDFe) = 0;
  virtual void ImprimirEVENTOPDF(TMDFe* AMDFe) = 0;
};

}  // namespace mdfe
