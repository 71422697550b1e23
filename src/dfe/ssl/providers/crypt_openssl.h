#pragma once
// The OpenSSL certificate provider: the certificate comes only from PFX data
// (directly, from a PFX file or from an address).
#include <optional>
#include <string>

#include "dfe/ssl/facade.h"

namespace dfe {

class TDFeOpenSSL : public TDFeSSLCryptClass {
public:
  explicit TDFeOpenSSL(TDFeSSL& ssl);
  ~TDFeOpenSSL() override;
  const char* ClassName() const override { return "TDFeOpenSSL"; }

  const TCertContext* GetCertContextWinApi() override;
  void CarregarCertificadoDeDadosPFX() override;
  void Clear() override;
  std::string Versao() override;
  std::string CalcHash(std::istream& AStream, TSSLDgst Digest, bool Assina) override;
  bool ValidarHash(std::istream& AStream, TSSLDgst Digest, const std::string& Hash, bool Assinado) override;
  void DescarregarCertificado() override;
  bool CarregarCertificadoPublico(const std::string& DadosX509Base64) override;

  // The library version as dot-separated groups ("03.00.00.130").
  std::string OpenSSLVersion();
  bool OpenSSLOldVersion();

protected:
  bool LerPFXInfo(const std::string& pfxData);
  void GetCertInfo();
  void DestroyKey();
  void DestroyCert();

  std::optional<platform::certstore::TMemoryStore> FStoreWinApi;
  std::optional<TCertContext> FCertContextWinApi;
  std::optional<platform::certstore::TPrivateKey> FPrivKey;
  platform::certstore::TCertificate FCert;
  std::string FVersion;
  bool FOldVersion = false;
};

}  // namespace dfe
