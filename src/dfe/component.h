#pragma once
// Base of the document components: owns the configuration tree and the
// security facade, saves XML files, finds schema files, reads the service
// address tables, reports failures and sends a document by e-mail.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dfe/code_tables.h"
#include "dfe/configuracoes.h"
#include "platform/mail/mail.h"
#include "platform/util/component_links.h"
#include "platform/util/ini/ini.h"

namespace dfe {

class TDFeSSL;

// The integrator client, an alternative transport this system never links.
class TVAZaIntegrador : public platform::util::TComponent {};

using ZEVIrAZaOnTransmit =
    std::function<void(const std::string& Dados, const std::string& URL, const std::string& SoapAction,
                       const std::string& MimeType, std::string& Resposta, int& HTTPResultCode,
                       int& InternalErrorCode)>;
using ZEVIrAZaOnTransmitError =
    std::function<void(int HttpError, int InternalError, const std::string& URL, const std::string& DadosEnviados,
                       const std::string& SoapAction, bool& Retentar, bool& Tratado)>;
using TVAZaGravarLog = std::function<void(const std::string& ALogLine, bool& Tratado)>;
using TNotifyEvent = std::function<void(class ZEVIrAZa& Sender)>;

class ZEVIrAZa : public platform::util::TComponent {
public:
  ZEVIrAZa();
  ~ZEVIrAZa() override;

  // Creates the configuration (through the most-derived CreateConfiguracoes)
  // and the facade. The most-derived constructor calls it once.
  void Inicializar();

  TConfiguracoes& Configuracoes() const;
  TDFeSSL& SSL() const;
  // Now, as the wall clock of the issuer's state (the configuration's state
  // and time-zone setting): the one source of the date-times the component's
  // documents and events carry, so that each agrees with the offset written
  // beside it whatever the machine's own zone.
  platform::util::TDateTime DataHoraEmitente() const;
  // The facade, or null while the component is being built.
  TDFeSSL* SSLOuNulo() const { return FSSL.get(); }

  platform::mail::TVAZaMail* MAIL() const { return FMAIL; }
  void SetMAIL(platform::mail::TVAZaMail* AValue);
  TVAZaIntegrador* Integrador() const { return FIntegrador; }
  void SetIntegrador(TVAZaIntegrador* AValue);

  ZEVIrAZaOnTransmit OnTransmit;
  ZEVIrAZaOnTransmitError OnTransmitError;
  TNotifyEvent OnStatusChange;
  TVAZaGravarLog OnGerarLog;

  // Saves an XML text as UTF-8. False only when a log handler took the failure.
  bool Gravar(const std::string& NomeArquivo, const std::string& ConteudoXML, const std::string& aPath = "",
              bool ConteudoEhUTF8 = true);
  virtual void EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                           const std::vector<std::string>* sMensagem = nullptr,
                           const std::vector<std::string>* sCC = nullptr,
                           const std::vector<std::string>* Anexos = nullptr, const std::string* StreamNFe = nullptr,
                           const std::string& NomeArq = "", const std::vector<std::string>* sReplyTo = nullptr,
                           const std::vector<std::string>* sBCC = nullptr);
  void FazerLog(const std::string& Msg, bool& Tratado);
  // "ERRO: " + message to the log; raises EVAZaDFeException unless the log handler took it.
  void GerarException(const std::string& Msg, const std::exception* E = nullptr);

  // Schema files: name, "_v", version with two decimals, ".xsd".
  virtual std::string NomeServicoToNomeSchema(const std::string& NomeServico);
  virtual std::string ExtrairVersaoNomeArquivoSchema(const std::string& NomeArquivo);
  virtual std::string VersaoSchemaDoubleToString(double AVersao);
  virtual double VersaoSchemaStringToDouble(const std::string& AVersao);
  virtual void AchaArquivoSchema(const std::string& NomeSchema, double& Versao, std::string& ArqSchema);
  virtual std::string GetNomeModeloDFe();
  virtual std::string GetNameSpaceURI();
  // The schema file of a service of the address table; empty when the service has none.
  std::string ArquivoSchemaDoServico(const std::string& NomeServico, double VersaoServico);
  // The schema folder, the schema, "_v", the version with two decimals, ".xsd"; empty for version 0.
  std::string NomeArqSchemaVersao(const std::string& NomeSchema, double VersaoServico);

  // Service address tables.
  virtual void LerParamsIni(bool ApenasSeNaoLido = false);
  void LerServicoChaveDeParams(const std::string& NomeSessao, const std::string& NomeServico, double& Versao,
                               std::string& URL);
  void LerDeParams(const std::string& NomeSessao, const std::string& NomeServico, double& Versao,
                   std::string& Servico);
  void LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF, TpcnTipoAmbiente TipoAmbiente,
                          const std::string& NomeServico, double& Versao, std::string& URL);
  void LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF, TpcnTipoAmbiente TipoAmbiente,
                          const std::string& NomeServico, double& Versao, std::string& URL, std::string& Servico,
                          std::string& SoapAction);
  virtual double LerVersaoDeParams(const std::string& ModeloDFe, const std::string& UF, TpcnTipoAmbiente TipoAmbiente,
                                   const std::string& NomeServico, double VersaoBase);
  virtual std::string LerURLDeParams(const std::string& ModeloDFe, const std::string& UF,
                                     TpcnTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                     double VersaoBase);
  // A service of this component's document model at the configured environment, in the table of `UF`,
  // starting from the document version `VersaoDF`.
  void LerServicoDoModelo(const std::string& UF, const std::string& NomeServico, double VersaoDF, double& Versao,
                          std::string& URL);
  // The version of a service in the configured state's table, with two decimals.
  std::string LerVersaoDoModelo(const std::string& NomeServico, double VersaoDF);

protected:
  virtual std::unique_ptr<TConfiguracoes> CreateConfiguracoes();
  void Notification(platform::util::TComponent* AComponent, platform::util::TOperation Operation) override;

  platform::util::TMemIniFile FPIniParams;
  bool FPIniParamsCarregado = false;
  std::string FPSeparadorVersao = "_v";

private:
  std::unique_ptr<TConfiguracoes> FConfiguracoes;
  std::unique_ptr<TDFeSSL> FSSL;
  platform::mail::TVAZaMail* FMAIL = nullptr;
  TVAZaIntegrador* FIntegrador = nullptr;
  std::vector<std::string> FListaDeArquivosSchema;
  std::string FPathDeSchemas;
};

}  // namespace dfe
