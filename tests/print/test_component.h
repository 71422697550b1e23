/*
 * Stands in for a document component so that tests can attach a printer and see what the print
 * code asks of it. SetImpressora keeps both sides of the link in step: it drops the old printer's
 * pointer to this component, then registers for the new one's removal and points it back here.
 * Dados is handed out as the test set it, and GetPath records its arguments in LastCall before
 * answering.
 */
#pragma once
// A small document component standing in for the CT-e and MDF-e components:
// it keeps its printer and links it back, as the real components do.
#include <optional>
#include <string>

#include "dfe/printer_link.h"
#include "platform/util/dates/datetime.h"
#include "print/dfe_printers.h"

namespace print_test {

class TTestComponent : public platform::util::TComponent, public dfe::TDFeImpressoraLink {
public:
  explicit TTestComponent(TTipoDFe tipo = TTipoDFe::tdCTe) : tipo_(tipo) {}

  TTipoDFe TipoDFe() const override { return tipo_; }
  platform::util::TComponent* GetImpressora() const override { return printer_; }
  void SetImpressora(platform::util::TComponent* value) override {
    if (value == printer_) return;
    if (printer_) RemoveFreeNotification(printer_);
    platform::util::TComponent* old = printer_;
    // Replaced before either printer is told, so a call back with the same value stops at the
    // guard above.
    printer_ = value;
    // A printer that has since been linked to another component keeps that link.
    if (auto* p = dynamic_cast<print::TVAZaCTeDACTEClass*>(old); p && p->VAZaCTE() == this) p->SetVAZaCTE(nullptr);
    if (auto* p = dynamic_cast<print::TVAZaMDFeDAMDFeClass*>(old); p && p->VAZaMDFe() == this) p->SetVAZaMDFe(nullptr);
    if (value) {
      FreeNotification(value);
      if (auto* p = dynamic_cast<print::TVAZaCTeDACTEClass*>(value)) p->SetVAZaCTE(this);
      if (auto* p = dynamic_cast<print::TVAZaMDFeDAMDFeClass*>(value)) p->SetVAZaMDFe(this);
    }
  }

  std::optional<dfe::TDadosPathPDF> Dados;
  std::optional<dfe::TDadosPathPDF> DadosPathPDF() const override { return Dados; }

  struct Call {
    std::string path, literal, cnpj, ie, modeloDescr;
    platform::util::TDateTime data;
  };
  std::optional<Call> LastCall;
  std::string GetPath(const std::string& path, const std::string& literal, const std::string& cnpj,
                      const std::string& ie, platform::util::TDateTime data,
                      const std::string& modeloDescr) override {
    LastCall = Call{path, literal, cnpj, ie, modeloDescr, data};
    // No separator follows path, so it must bring its own: "out/", "123", January 2026 and "CTe"
    // give "out/123/202601/CTe". An empty literal ends the result at the month.
    return path + cnpj + "/" + platform::util::FormatDateTime("yyyymm", data) + (literal.empty() ? "" : "/" + literal);
  }

protected:
  void Notification(platform::util::TComponent* component, platform::util::TOperation operation) override {
    // The printer is going away, so the pointer is only forgotten; nothing is called on it.
    if (operation == platform::util::TOperation::opRemove && component == printer_) printer_ = nullptr;
  }

private:
  TTipoDFe tipo_;
  platform::util::TComponent* printer_ = nullptr;
};

}  // namespace print_test
