/*
 * Declares three services that share one base and refer to the same list of documents. A
 * submission leaves its receipt in the first; the second polls that receipt and writes the
 * protocols found to the documents; the third asks about a receipt once and only reports. Each
 * keeps its parsed answer in an object that Clear replaces, so references to it must not be held
 * across a Clear.
 */
#pragma once
// Submission of CT-e, CT-e OS and GTV-e (one document, synchronous, or a
// batch below layout 4.00) and the polling of a batch's receipt.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "cte/xml/retornos.h"
#include "cte/ws/webservice.h"
#include "dfe/ws/servicos_comuns.h"

namespace cte {

class TConhecimentos;

// Set the batch number and Sincrono before Executar; the fields below then hold the authority's
// answer.
class TCTeRecepcao : public TCTeWebService {
public:
  TCTeRecepcao(TVAZaCTe& AOwner, TConhecimentos& AConhecimentos);
  void Clear() override;

  std::string Lote() const;
  void SetLote(const std::string& AValue) { FLote = AValue; }
  // A request, not a promise: at layout 4.00 InicializarServico turns it on whatever the caller
  // chose.
  bool Sincrono = false;
  // Filled only by a batch answer and empty after a synchronous submission.
  std::string Recibo() const;

  std::string versao;
  dfe::TpcnTipoAmbiente TpAmb{};
  std::string verAplic;
  // The protocol's code when the answer has one, otherwise the code of the answer itself.
  int cStat = 0;
  int cUF = 0;
  std::string xMotivo;
  platform::util::TDateTime dhRecbto;
  int TMed = 0;
  std::string Protocolo;
  // The XML as it was before compression; a batch, or a CT-e OS below 4.00, does not set it.
  std::string MsgUnZip;
  TRetConsSitCTe& CTeRetornoSincrono() const { return *FRetornoSincrono; }

protected:
  void InicializarServico() override;
  void DefinirServicoEAction() override;
  void DefinirURL() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
  std::string GerarPrefixoArquivo() override;

private:
  // The four ways to submit; each has its own layout, service name and message form.
  enum class TVariante { Lote, Sincrono, OS, GTVe };
  TVariante Variante() const;

  // Not owned: the list must outlive the service.
  TConhecimentos& FConhecimentos;
  TVersaoCTe FVersaoDF = TVersaoCTe::ve400;
  std::string FLote;
  std::string FRecibo;
  std::unique_ptr<TRetConsSitCTe> FRetornoSincrono;
  std::unique_ptr<TretEnvCTe> FRetornoLote;
};

// Waits the given milliseconds on the caller's thread between receipt queries.
using TAguardarCTe = std::function<void(uint32_t AMilissegundos)>;

// Needs SetRecibo before Executar, which overrides the base to repeat the base's single query.
class TCTeRetRecepcao : public TCTeWebService {
public:
  TCTeRetRecepcao(TVAZaCTe& AOwner, TConhecimentos& AConhecimentos);
  void Clear() override;
  // Polls the receipt until the batch leaves processing; true when the batch
  // was processed and at least one document ended confirmed.
  bool Executar() override;

  std::string Recibo() const;
  void SetRecibo(const std::string& AValue) { FRecibo = AValue; }
  std::string Protocolo;
  std::string ChaveCTe;

  std::string versao;
  dfe::TpcnTipoAmbiente TpAmb{};
  std::string verAplic;
  // After a processed batch this is the first protocol's code, no longer the batch's 104.
  int cStat = 0;
  int cUF = 0;
  std::string xMotivo;
  int cMsg = 0;
  std::string xMsg;
  dfe::TRetConsReciDFe& CTeRetorno() const { return *FCTeRetorno; }

  // The wait between queries; a blocking sleep unless replaced.
  TAguardarCTe Aguardar;

protected:
  void InicializarServico() override;
  void DefinirServicoEAction() override;
  void DefinirURL() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  // Does nothing, because Executar runs the base's steps several times and sets the component to
  // idle itself, once, at the end.
  void FinalizarServico() override {}
  std::string GerarMsgLog() override;
  std::string GerarPrefixoArquivo() override;
  // Called only for a batch answered with 104.
  bool TratarRespostaFinal();

private:
  TConhecimentos& FConhecimentos;
  TVersaoCTe FVersaoDF = TVersaoCTe::ve400;
  std::string FRecibo;
  std::unique_ptr<dfe::TRetConsReciDFe> FCTeRetorno;
};

// For looking up a receipt by hand: no waiting, no repeats, and no change to the documents.
class TCTeRecibo : public TCTeWebService {
public:
  TCTeRecibo(TVAZaCTe& AOwner, TConhecimentos& AConhecimentos);
  void Clear() override;

  std::string Recibo;
  std::string versao;
  dfe::TpcnTipoAmbiente TpAmb{};
  std::string verAplic;
  int cStat = 0;
  std::string xMotivo;
  int cUF = 0;
  std::string xMsg;
  int cMsg = 0;
  dfe::TRetConsReciDFe& CTeRetorno() const { return *FCTeRetorno; }

protected:
  void InicializarServico() override;
  void DefinirServicoEAction() override;
  void DefinirURL() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;

private:
  TConhecimentos& FConhecimentos;
  TVersaoCTe FVersaoDF = TVersaoCTe::ve400;
  std::unique_ptr<dfe::TRetConsReciDFe> FCTeRetorno;
};

}  // namespace cte
