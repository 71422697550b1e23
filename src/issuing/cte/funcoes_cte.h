#pragma once
// TdmFuncoesCte: the CT-e data module. Fills the CT-e component's document
// from one CTE row and its children, sends it (generate, sign, validate,
// save, send, record, print, mail) and previews its DACTE.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/db/dataset.h"
#include "services/email/email_config.h"
#include "services/email/envio_externo.h"
#include "services/rede/espera_rede.h"

namespace cte {
class Conhecimento;
}
namespace data {
class TDM;
}

namespace app {

// One party of the CT-e, as read from CLIENTE.
class TDadosCliente {
public:
  explicit TDadosCliente(data::TDM& dm) : dm_(dm) {}
  std::string CNPJCPF, IE, Nome, Fantasia, Fone, Endereco, Numero, Complemento, Bairro;
  int32_t Ibge = 0;
  std::string Cidade;
  int32_t Cep = 0;
  std::string Estado, Email, Pais, Suframa;
  int32_t cPais = 0;

  void Limpar();
  // False with the reason in Retorno when the row is missing or incomplete.
  bool BuscaCliente(int32_t Cod, std::string& Retorno);

private:
  data::TDM& dm_;
};

// How the last send ended, for the caller and the tests.
enum class TResultadoEnvio { NaoEnviado, Autorizado, Rejeitado, Denegado, SemResposta, ErroValidacao };

class TdmFuncoesCte {
public:
  explicit TdmFuncoesCte(data::TDM& DM);
  ~TdmFuncoesCte();

  // Loads the company's parameters into the components (model 57 when
  // false); TDM::CarregaParametros unless replaced. False stops the operation.
  std::function<bool(bool CTEOS)> CarregaParametros;
  // The validation error viewer: alerts, full validation text, message.
  std::function<void(const std::string&, const std::string&, const std::string&)> MostraErrosValidacao;
  // Prints the authorised DACTE; by default through the document's printer.
  std::function<void(cte::Conhecimento&)> ImprimirDACTE;
  // Runs each step that waits on the authority (the send here; the
  // consultations, events and service status of the list's actions and the
  // correction letter, which share this module) and returns when it has
  // ended, its exception carried back; inline unless the window gives its
  // runner (TEsperaRede), which keeps it painting.
  services::TRodaRede Transmitir;
  // Told as each step of a send ends ("preencher", "assinar", "validar",
  // "gravar", "transmitir", "registrar", "imprimir"), for the benchmark.
  std::function<void(const char* etapa)> Etapa;
  // The download window for a missing outside sender (none: nothing is fetched).
  services::TAbreDownload AbreDownload;
  services::TEnvioExternoOpcoes OpcoesEnvioExterno;  // tests shorten the waits

  bool PreencheDadosCte(int32_t Cod) { return Preencher(Cod, false); }
  void EnviarCte(int32_t Cod);
  void Previsualizar(int32_t Cod);

  static std::string OnlyNumber(const std::string& s);

  platform::db::TDataSet& QCTe() { return *qcte_; }
  // Writes the authority's answer into the open row of QCTe: `campos` set
  // and posted; when another workstation wrote the row meanwhile (its own
  // send or repair of the same document), set again on the row as it now is
  // and posted over it, so the clerk is told the answer alone.
  void GravaResposta(const std::function<void()>& campos);
  TResultadoEnvio UltimoResultado() const { return resultado_; }
  // An access key: 44 digits, nothing else.
  static bool ChaveValida(const std::string& chave);
  // The expected XML file of a row: the CT-e folder of ENVIO_DATA and the
  // key; empty when ENVIO_CHAVE is not a key.
  std::string ArquivoXml(const platform::db::TDataSet& row);
  // The PDF of a row, from the first of its two places that has it (empty:
  // none, or no key).
  std::string ArquivoPdf(const platform::db::TDataSet& row);

private:
  // `Envio`: the fill of a send, which stamps the issue time and the numeric
  // code into the row; a preview only reads them.
  bool Preencher(int32_t Cod, bool Envio);
  void AbrirQCTe(int32_t Cod);
  void Fechar();
  void EnviarEmail(int32_t Cod, const std::string& para);

  data::TDM& DM_;
  std::unique_ptr<platform::db::TDataSet> qcte_;
  TResultadoEnvio resultado_ = TResultadoEnvio::NaoEnviado;
};

}  // namespace app
