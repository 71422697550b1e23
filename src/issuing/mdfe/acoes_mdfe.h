#pragma once
// The later actions of the MDF-e window on a sent manifest: situation query
// (which is how the row learns it was cancelled or closed), cancellation,
// closing, closing a manifest another program issued, the service status,
// the DAMDFE print and the mail attachments. All work from the XML saved at
// sending (ArquivoMDFe) and change only MDFE_NEW.STATUS_GERAL.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "services/rede/espera_rede.h"

namespace data {
class TDM;
}

namespace app {

// What "Encerramento Por Edição" hands back.
struct TDadosEncerramento {
  std::string Chave, Protocolo;
  int32_t Municipio = 0;
  std::string UF;
};

class TAcoesMDFe {
public:
  explicit TAcoesMDFe(data::TDM& DM);

  std::function<bool(bool CTEOS)> CarregaParametros;
  // The rights check on the MDF-e screen's function: TDM::Acesso unless
  // replaced. Cancelling takes the right to delete ("E"), closing the right
  // to change ("A").
  std::function<bool(const std::string& funcao, const std::string& tipo)> Acesso;
  // The file picker of "Encerrar MDFe de outro Software(XML)"; none: stop.
  std::function<std::optional<std::string>()> EscolheArquivo;
  // TfrmEncerrarPorEdicao::EditarDadosMDFe; none: stop.
  std::function<std::optional<TDadosEncerramento>()> EditarDadosMDFe;
  // The print preview and PDF of the loaded manifest (cancelled, closed).
  std::function<void(bool Cancelado, bool Encerrado)> ImprimirDAMDFE;
  // The send-mail window with an empty recipient and these attachments.
  std::function<void(const std::vector<std::string>&)> EnviarEmail;
  // Runs each step that waits on the authority; inline unless the window
  // gives its runner (TEsperaRede), which keeps it painting.
  services::TRodaRede Transmitir;

  void Consultar(int32_t Codigo, bool Reparo);
  void Cancelar(int32_t Codigo);
  void Encerrar(int32_t Codigo);
  // Tag 0: from an XML file; tag 1: from typed data.
  void EncerrarOutro(int Tag);
  void StatusServico();
  void Imprimir(int32_t Codigo);
  void Email(int32_t Codigo);

  // The status of an answered event that counts as registered.
  static bool EventoRegistrado(int cStat) { return cStat == 134 || cStat == 135 || cStat == 136; }

private:
  struct TLinha {
    bool achou = false;
    int status = 0;
    std::string chave, protocolo;
    double dhSaida = 0;
  };
  TLinha Ler(int32_t Codigo);
  // Why an action on an issued manifest is refused for this row (nullptr: it is not).
  static const char* RecusaAposEnvio(const TLinha& l);
  std::string Arquivo(const TLinha& l);
  // The manifest's file, or empty after telling the user it is missing.
  std::string ArquivoExistente(const TLinha& l);
  bool Carrega();
  // False, after telling the user, when the right is missing.
  bool Permitido(const char* tipo);
  // Sends the one queued event as lot 1 (`situacao`: the status line): its
  // status, or -1 when it raised (the message was shown).
  int EnviaEvento(const char* situacao, const char* tituloErroSemStatus);
  void Rede(const std::string& situacao, const std::function<void()>& passo);

  data::TDM& DM_;
};

}  // namespace app
