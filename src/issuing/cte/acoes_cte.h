#pragma once
// The actions of the CT-e list that work on a stored CT-e from its key and
// saved XML: consultation, cancellation, number voiding, the service status,
// printing, the mail bundle, the XML rebuild, the key copy and the choice of
// the correction-letter screen. No widgets: the window binds its buttons
// here and fills in the few hooks that open windows; the calls to the
// authority go through the data module's Transmitir.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cte {
class Conhecimento;
class TCTeStatusServico;
class TVAZaCTe;
}
namespace data {
class TDM;
}

namespace app {

class IAskInform;
class TdmFuncoesCte;

class TAcoesCte {
public:
  TAcoesCte(data::TDM& DM, TdmFuncoesCte& Funcoes, IAskInform& ai);

  // Loads the company's parameters into the components (model 57);
  // TDM::CarregaParametros unless replaced. False stops the action.
  std::function<bool()> CarregaParametros;
  // The status repair offered by the consultation (TEnviarCte::Corrige).
  std::function<void(int32_t Cod)> Corrige;
  // The rights check of the cancellation and the voiding: TDM::Acesso unless replaced.
  std::function<bool(const std::string& funcao, const std::string& tipo)> Acesso;
  // The permission code of the CT-e screen, for the rights check.
  std::string Funcao;
  // The DACTE on screen or printer; by default the component's Imprimir.
  std::function<void()> ImprimirDACTE;
  // Opens the send-mail window with the address and the attachments.
  std::function<void(const std::string& para, const std::vector<std::string>& anexos)> AbrirEmail;
  // Puts a text on the clipboard.
  std::function<void(const std::string&)> CopiarTexto;
  // The two correction-letter screens: the default one and the older one.
  std::function<void(int32_t Cod)> AbrirCartaCorrecao;
  std::function<void(int32_t Cod, int32_t CodEmp)> EditarCartaAntiga;

  void btnConsultarClick(int32_t Cod);
  void btnCancelarClick(int32_t Cod);
  void btnInutilizarClick(int32_t Cod);
  void btnStatusClick();
  void btnImprimirClick(int32_t Cod);
  // The selected rows, in selection order.
  void btnEmailClick(const std::vector<int32_t>& Cods);
  void btnDownloadClick(int32_t Cod);
  void c1Click(int32_t Cod);
  void btnCartaClick(int32_t Cod);

  // The lines of the service status, as shown behind the dialog.
  std::vector<std::string> LinhasStatus() const;
  // The bundles of the last "Email": one zip per taker (empty: none made).
  const std::vector<std::string>& UltimosPacotes() const { return pacotes_; }

  // Packs the files into a zip named key + ".zip" in `pasta`; its path.
  static std::string CompactaArquivo(const std::vector<std::string>& arquivos, const std::string& chave,
                                     const std::string& pasta);

private:
  // The waits on the authority, through the data module's hook.
  void Rede(const std::string& situacao, const std::function<void()>& passo);
  bool Carrega();
  bool AbrirLinha(int32_t Cod);
  bool Inutilizada();
  // "Cte não transmitido", "Cte Sem Chave de Acesso", "Cte Sem Protocolo".
  bool ChecaTransmitida();
  std::string EmailTomador();

  data::TDM& DM_;
  TdmFuncoesCte& Funcoes_;
  IAskInform& ai_;
  std::vector<std::string> pacotes_;
};

// The CT-e component with the document of `arquivo` loaded, and its
// cancellation event, dated now with `justificativa`, alone in the event
// queue: the CT-e's and the CT-e OS's cancellation send it.
void FilaCancelamento(cte::TVAZaCTe& comp, const std::string& arquivo, const std::string& justificativa);

// The lines of a service-status answer, as shown behind its dialog.
std::vector<std::string> LinhasStatusServico(const cte::TCTeStatusServico& s);

}  // namespace app
