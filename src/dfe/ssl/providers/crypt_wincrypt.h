#pragma once
// The main road's certificate provider: the company certificate found by serial
// number in the user's certificate store, or opened from PFX data, over the
// certstore layer.
#include <optional>
#include <string>
#include <variant>

#include "dfe/ssl/facade.h"
#include "platform/certstore/certstore.h"

namespace dfe {

class TDFeWinCrypt : public TDFeSSLCryptClass {
public:
  explicit TDFeWinCrypt(TDFeSSL& ssl);
  ~TDFeWinCrypt() override;
  const char* ClassName() const override { return "TDFeWinCrypt"; }

  const TCertContext* GetCertContextWinApi() override;
  std::string GetCertPFXData() override;
  void CarregarCertificadoDeDadosPFX() override;
  void CarregarCertificadoDeNumeroSerie() override;
  void LerInfoCertificadoCarregado() override;
  std::string Versao() override;
  std::string CalcHash(std::istream& AStream, TSSLDgst Digest, bool Assina) override;
  bool ValidarHash(std::istream& AStream, TSSLDgst Digest, const std::string& Hash, bool Assinado) override;
  void DescarregarCertificado() override;
  std::string SelecionarCertificado() override;
  void LerCertificadosStore() override;
  bool CarregarCertificadoPublico(const std::string& DadosX509Base64) override;

  // The serial numbers of hardware-key certificates whose PIN this process set, each followed by ",".
  static std::string CertificadosA3ComPin();

protected:
  // The private key of the loaded certificate (acquired once per load).
  platform::certstore::TPrivateKey& ChavePrivada();
  void AbrirStore();
  // Fills the record from the certificate; with the hardware check also sets Tipo.
  void GetCertContextInfo(TDadosCertificado& dados, const platform::certstore::TCertificate& cert, bool checkHw);

  std::optional<TCertContext> FpCertContext;
  // Where the certificate came from: the system store or the PFX opened in memory.
  std::optional<platform::certstore::TStore> FpStore;
  std::optional<platform::certstore::TMemoryStore> FpMemStore;
  std::string FpPFXData;
};

// Texts of a certificate, shared with the other providers.
std::string GetSerialNumber(const platform::certstore::TCertificate& c);
std::string GetSubjectName(const platform::certstore::TCertificate& c);
std::string GetIssuerName(const platform::certstore::TCertificate& c);
platform::util::TDateTime GetNotBefore(const platform::certstore::TCertificate& c);  // local time
platform::util::TDateTime GetNotAfter(const platform::certstore::TCertificate& c);   // local time
std::string CertToDERBase64(const platform::certstore::TCertificate& c);
// CNPJ (2.16.76.1.3.3) or, failing that, CPF (2.16.76.1.3.1) of subjectAltName.
std::string GetTaxIDFromExtensions(const platform::certstore::TCertificate& c);
std::string MsgErroGetCryptProvider(uint32_t code);
// Opens PFX data with its password; the first certificate whose private key can be acquired.
void PFXDataToCertContextWinApi(const std::string& dadosPFX, const std::string& senha,
                                std::optional<platform::certstore::TMemoryStore>& store, TCertContext& ctx);
// UTC seconds since 1970 as the machine's local date-time.
platform::util::TDateTime UnixToLocalDateTime(int64_t secs);

}  // namespace dfe
