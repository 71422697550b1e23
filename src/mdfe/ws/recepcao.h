/*
 * Declares the sender, which works on the owner's manifest list by reference and so must not
 * outlive it.
 */
#pragma once
// Submission of one MDF-e (synchronous reception, or a batch whose receipt
// recibo.h polls).
#include <cstdint>
#include <memory>
#include <string>

#include "mdfe/ws/webservice.h"

namespace mdfe {

class TMDFeRecepcao : public TMDFeWebService {
public:
  TMDFeRecepcao(TVAZaMDFe& AOwner, TManifestos& AManifestos);
  void Clear() override;

  std::string Lote() const;
  void SetLote(const std::string& v) { FLote = v; }
  // A request by the caller that does not last: InicializarServico sets it to true.
  bool Sincrono = true;
  std::string Recibo() const;

  std::string versao;
  dfe::TpcnTipoAmbiente TpAmb{};
  std::string verAplic;
  // The protocol's status when it has one above zero, otherwise the status of the answer as a
  // whole; xMotivo is chosen in a like way.
  int cStat = 0;
  int cUF = 0;
  std::string xMotivo;
  platform::util::TDateTime dhRecbto;
  int TMed = 0;
  std::string Protocolo;
  // The exact XML that was compressed, kept for reading after the send.
  std::string MsgUnZip;

protected:
  void InicializarServico() override;
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
  std::string GerarPrefixoArquivo() override;

private:
  TManifestos& FManifestos;
  TVersaoMDFe FVersaoDF = TVersaoMDFe::ve300;
  std::string FLote;
  std::string FRecibo;
  std::unique_ptr<TRetConsSitMDFe> FRetorno;
};

}  // namespace mdfe
