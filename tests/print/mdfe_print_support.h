#pragma once
// An MDF-e component the MDF-e printer can link to, and authorised manifests
// loaded into it as the issuer loads them: from their processed XML.
#include <optional>
#include <string>
#include <type_traits>

#include "dfe/printer_link.h"
#include "mdfe/component.h"
#include "mdfe/manifestos.h"
#include "mdfe/support/test_support.h"
#include "print/damdfe.h"

namespace print_test {

// The component's side of the printer link, for as long as the component
// does not carry one of its own.
template <class D>
class TLigacaoDAMDFe : public dfe::TDFeImpressoraLink {
public:
  TTipoDFe TipoDFe() const override { return TTipoDFe::tdMDFe; }
  platform::util::TComponent* GetImpressora() const override { return printer_; }
  void SetImpressora(platform::util::TComponent* value) override {
    if (value == printer_) return;
    auto* old = dynamic_cast<print::TVAZaMDFeDAMDFeClass*>(printer_);
    printer_ = value;
    if (old && old->VAZaMDFe() == Eu()) old->SetVAZaMDFe(nullptr);
    if (auto* p = dynamic_cast<print::TVAZaMDFeDAMDFeClass*>(value)) p->SetVAZaMDFe(Eu());
  }
  std::optional<dfe::TDadosPathPDF> DadosPathPDF() const override { return std::nullopt; }
  std::string GetPath(const std::string& path, const std::string&, const std::string&, const std::string&,
                      platform::util::TDateTime, const std::string&) override {
    return path;
  }

private:
  platform::util::TComponent* Eu() { return static_cast<D*>(this); }
  platform::util::TComponent* printer_ = nullptr;
};
struct TSemLigacao {};

class TComponenteMDFe
    : public mdfe::TVAZaMDFe,
      public std::conditional_t<std::is_base_of_v<dfe::TDFeImpressoraLink, mdfe::TVAZaMDFe>, TSemLigacao,
                                TLigacaoDAMDFe<TComponenteMDFe>> {};

// A road manifest of the shared MDF-e fixtures, authorised in homologation.
inline void ManifestoAutorizado(mdfe::TMDFe& m, int nMDF = 1234) {
  mdfe_test::FusoFixo();
  mdfe_test::PreencherRodoviario(m);
  m.Ide.nMDF = nMDF;
  mdfe_test::AssinarFicticio(m);
  mdfe_test::Autorizar(m);
}

// pdftotext lays the text out with its own runs of blanks: texts compare
// with every run of white space taken as one blank.
inline std::string Normal(const std::string& s) {
  std::string out;
  for (char ch : s) {
    const bool branco = ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t' || ch == '\f';
    if (!branco) out += ch;
    else if (!out.empty() && out.back() != ' ') out += ' ';
  }
  return out;
}
inline bool Contem(const std::string& t, const std::string& s) {
  return Normal(t).find(Normal(s)) != std::string::npos;
}

// Loads `m` into the component through its processed XML.
inline mdfe::TMDFe& Carregar(mdfe::TVAZaMDFe& c, mdfe::TMDFe& m) {
  c.Manifestos().LoadFromString(mdfe_test::Gerar(m));
  return c.Manifestos().Items(c.Manifestos().Count() - 1).MDFe();
}

}  // namespace print_test
