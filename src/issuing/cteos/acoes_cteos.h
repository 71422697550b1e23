#pragma once
// The document actions of the CT-e OS list that work on a stored CT-e OS
// from its key and saved XML: the service status, consultation,
// cancellation, printing, e-mail and number voiding. No widgets: the window
// binds its buttons here and fills in the few hooks that open windows.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace data {
class TDM;
}

namespace app {

class IAskInform;
class TDMCTeOS;

class TAcoesCTeOS {
public:
  TAcoesCTeOS(data::TDM& DM, TDMCTeOS& DMCTeOS, IAskInform& ai);

  // Loads the company's parameters into the components in CT-e OS mode;
  // TDM::CarregaParametros(true) unless replaced. False stops the action.
  std::function<bool()> CarregaParametros;
  // The rights check (function "CT2"): TDM::Acesso unless replaced.
  std::function<bool(const std::string& funcao, const std::string& tipo)> Acesso;
  // The DACTE-OS on screen; by default the component's preview.
  std::function<void()> ImprimirDACTE;
  // Opens the send-mail window with the address and the attachments.
  std::function<void(const std::string& para, const std::vector<std::string>& anexos)> AbrirEmail;

  void btnStatusClick();
  void btnConsultarClick(int32_t cod);
  void btnCancelarClick(int32_t cod);
  void btnImprimirClick(int32_t cod);
  void btnEmailClick(int32_t cod);
  void btnInutilizarClick(int32_t cod);

private:
  struct TLinha;
  bool Carrega();
  bool Linha(int32_t cod, TLinha& l);
  // The saved XML of the row, or the "not found" message and empty.
  std::string Arquivo(const TLinha& l);

  data::TDM& DM_;
  TDMCTeOS& OS_;
  IAskInform& ai_;
};

}  // namespace app
