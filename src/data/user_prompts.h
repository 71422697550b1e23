#pragma once
// How the data layer talks to the user: questions, messages and the small
// status window. The shell implements it with its dialogs; tests script it.
#include <optional>
#include <string>

namespace data {

// The kinds of the message dialog.
enum class TDialogKind { Pergunta, Erro, Info, Info2 };

// The advice shown when the tax authority gave no answer (status 0), by
// every document's consultation and service status.
inline constexpr const char* kConselhoSSL =
    "Por favor, verifique as configurações em (Painel de controle > Opções de \rinternet > Aba avançado, opções deve "
    "estar \"SSL 2.0 e TLS 1.1 ou TLS 1.2\u201D)";

class TAskInform {
public:
  virtual ~TAskInform() = default;
  // A yes/no question; true for yes.
  virtual bool Ask(const std::string& text, const std::string& title) = 0;
  // A message; `details` is shown behind the dialog's "Leia mais".
  virtual void Inform(const std::string& text, const std::string& title, TDialogKind kind,
                      const std::string& details = {}) = 0;
  // A typed answer (a masked box when `secret`); nothing when cancelled.
  virtual std::optional<std::string> AskText(const std::string& prompt, const std::string& title, bool secret) = 0;
  // The status window: shows (creating it when absent) or closes it.
  virtual void ShowStatus(const std::string& text) = 0;
  virtual void HideStatus() = 0;
};

}  // namespace data
