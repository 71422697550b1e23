/*
 * Declares a tree whose root, TConfiguracoes, owns five parts that each keep a reference back to
 * it. Through that reference a part finds the INI section name, the password key, the owner and
 * the facade, so a part must not outlive its tree. Assign, GravarIni and LerIni exist on the root
 * and on every part, and the root simply passes the call down. Public fields are plain values,
 * while those behind a setter may be checked, limited, tied to another value or forwarded.
 * Specialised trees replace parts by overriding the Create methods.
 */
#pragma once
// The configuration tree of a document component: general, web-service,
// certificate, file and technical-responsible settings. Setters that matter to
// the security facade forward their value into the owning component's facade.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dfe/code_tables.h"
#include "dfe/ssl/types.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/ini/ini.h"
#include "platform/util/types.h"

namespace dfe {

// Forward declarations are enough here, because the header uses these types only through pointers
// and references until TConfiguracoes is defined below.
class ZEVIrAZa;
class TDFeSSL;
class TConfiguracoes;

// Holds the choice of security providers and the general document options. The library name and
// the three providers describe the same thing twice, so all four are changed through setters that
// keep them consistent.
class TGeralConf {
public:
  explicit TGeralConf(TConfiguracoes& AConfiguracoes);
  virtual ~TGeralConf() = default;

  TSSLLib SSLLib() const { return FSSLLib; }
  void SetSSLLib(TSSLLib v);
  TSSLCryptLib SSLCryptLib() const { return FSSLCryptLib; }
  void SetSSLCryptLib(TSSLCryptLib v);
  TSSLHttpLib SSLHttpLib() const { return FSSLHttpLib; }
  void SetSSLHttpLib(TSSLHttpLib v);
  TSSLXmlSignLib SSLXmlSignLib() const { return FSSLXmlSignLib; }
  void SetSSLXmlSignLib(TSSLXmlSignLib v);

  TpcnTipoEmissao FormaEmissao() const { return FFormaEmissao; }
  // Virtual so that a derived part can react to the change; Assign and LerIni call it as well
  // instead of writing the field.
  virtual void SetFormaEmissao(TpcnTipoEmissao v) { FFormaEmissao = v; }
  int FormaEmissaoCodigo() const;

  // The stored template when it holds a placeholder, else the default one.
  std::string FormatoAlerta() const;
  void SetFormatoAlerta(const std::string& v) { FFormatoAlerta = v; }

  bool Salvar = true;
  bool ExibirErroSchema = true;
  bool RetirarAcentos = true;
  bool RetirarEspacos = true;
  bool IdentarXML = false;
  bool ValidarDigest = true;

  virtual void Assign(const TGeralConf& DeGeralConf);
  virtual void GravarIni(platform::util::TMemIniFile& AIni) const;
  virtual void LerIni(const platform::util::TMemIniFile& AIni);

  static constexpr const char* kFormatoAlertaPadrao = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";

protected:
  TConfiguracoes& fpConfiguracoes;

private:
  void RecalcularSSLLib();

  // The four defaults agree with each other: they form the libNone row of the table in the source
  // file. Changing one alone would leave the name wrong until the next setter call.
  TSSLLib FSSLLib = TSSLLib::libNone;
  TSSLCryptLib FSSLCryptLib = TSSLCryptLib::cryNone;
  TSSLHttpLib FSSLHttpLib = TSSLHttpLib::httpNone;
  TSSLXmlSignLib FSSLXmlSignLib = TSSLXmlSignLib::xsNone;
  TpcnTipoEmissao FFormaEmissao = TpcnTipoEmissao::teNormal;
  std::string FFormatoAlerta = kFormatoAlertaPadrao;
  // False only while SetSSLLib is applying a trio, to stop the provider setters from renaming the
  // library midway.
  bool FCalcSSLLib = true;
};

// Holds the connection settings, the retry settings and the table of service parameters.
// Connection type, timeouts and proxy are forwarded to the facade; the others are only stored
// here.
class TWebServicesConf {
public:
  explicit TWebServicesConf(TConfiguracoes& AConfiguracoes);
  virtual ~TWebServicesConf() = default;

  // Serves two purposes: it names the built-in table and, with ".ini" added, the default
  // replacement file.
  std::string ResourceName = "VAZaServicos";

  TSSLType SSLType() const { return FSSLType; }
  void SetSSLType(TSSLType v);
  int TimeOut() const { return FTimeOut; }
  void SetTimeOut(int v);
  bool TimeOutPorThread() const { return FTimeOutPorThread; }
  void SetTimeOutPorThread(bool v);
  platform::util::TTimeZoneConf TimeZoneConf;
  bool Visualizar = false;

  const std::string& UF() const { return FUF; }
  // Letters outside the state table are ignored.
  void SetUF(const std::string& v);
  int UFCodigo() const { return FUFCodigo; }

  TpcnTipoAmbiente Ambiente() const { return FAmbiente; }
  virtual void SetAmbiente(TpcnTipoAmbiente v) { FAmbiente = v; }
  int AmbienteCodigo() const;

  const std::string& ProxyHost() const { return FProxyHost; }
  void SetProxyHost(const std::string& v);
  const std::string& ProxyPort() const { return FProxyPort; }
  void SetProxyPort(const std::string& v);
  const std::string& ProxyUser() const { return FProxyUser; }
  void SetProxyUser(const std::string& v);
  const std::string& ProxyPass() const { return FProxyPass; }
  void SetProxyPass(const std::string& v);

  uint32_t AguardarConsultaRet = 0;
  int Tentativas() const { return FTentativas; }
  // Zero and negative counts become 5, so the count read back is at least 1.
  void SetTentativas(int v) { FTentativas = v <= 0 ? 5 : v; }
  uint32_t IntervaloTentativas() const { return FIntervaloTentativas; }
  // Has a lower limit of 1000: 200 is stored as 1000, while 1500 stays 1500.
  void SetIntervaloTentativas(uint32_t v) { FIntervaloTentativas = v <= 1000 ? 1000 : v; }
  bool AjustaAguardaConsultaRet = false;
  bool Salvar = false;
  // Empty until one of the LerParams methods or Assign fills it; nothing loads it on demand.
  std::vector<std::string> Params;
  std::string QuebradeLinha = "|";

  // The replacement file's text when it names an existing file, else empty.
  virtual std::string LerParamsIniServicos();
  // The built-in table named ResourceName.
  virtual std::string LerParamsInterno();
  // Fills Params from the replacement file or, failing that, the built-in table.
  virtual void LerParams();

  virtual void Assign(const TWebServicesConf& DeWebServicesConf);
  virtual void GravarIni(platform::util::TMemIniFile& AIni) const;
  virtual void LerIni(const platform::util::TMemIniFile& AIni);

protected:
  TConfiguracoes& fpConfiguracoes;

private:
  TSSLType FSSLType = TSSLType::LT_TLSv1_2;
  int FTimeOut = 5000;
  bool FTimeOutPorThread = false;
  // These two defaults belong together, 35 being the code for SP; SetUF is what keeps them matched
  // afterwards.
  std::string FUF = "SP";
  int FUFCodigo = 35;
  TpcnTipoAmbiente FAmbiente = TpcnTipoAmbiente::taHomologacao;
  std::string FProxyHost, FProxyPort, FProxyUser, FProxyPass;
  int FTentativas = 5;
  uint32_t FIntervaloTentativas = 1000;
};

// Holds where the certificate comes from (URL, file, data or serial number) and its password. All
// five values are forwarded to the facade, and this class sets no priority among the sources.
class TCertificadosConf {
public:
  explicit TCertificadosConf(TConfiguracoes& AConfiguracoes);
  virtual ~TCertificadosConf() = default;

  const std::string& URLPFX() const { return FURLPFX; }
  void SetURLPFX(const std::string& v);
  const std::string& ArquivoPFX() const { return FArquivoPFX; }
  void SetArquivoPFX(const std::string& v);
  const std::string& DadosPFX() const { return FDadosPFX; }
  void SetDadosPFX(const std::string& v);
  const std::string& NumeroSerie() const { return FNumeroSerie; }
  // Blanks removed, upper-cased.
  void SetNumeroSerie(const std::string& v);
  // Held scrambled with a key made at assignment time.
  std::string Senha() const;
  void SetSenha(const std::string& v);
  bool VerificarValidade = true;

  virtual void Assign(const TCertificadosConf& DeCertificadosConf);
  virtual void GravarIni(platform::util::TMemIniFile& AIni) const;
  virtual void LerIni(const platform::util::TMemIniFile& AIni);

protected:
  TConfiguracoes& fpConfiguracoes;

private:
  std::string FURLPFX, FArquivoPFX, FDadosPFX, FNumeroSerie;
  std::string FSenha;       // scrambled
  // Empty until the first SetSenha call, which uses that to tell "never assigned" from
  // "unchanged".
  std::string FK;           // scrambling key
};

// A new value needs a case both in TagOrdenacaoPathToStr and in TArquivosConf::GetPath; without
// the latter it would add no folder level.
enum class TTagOrdenacaoPath { opNenhum, opCNPJ, opModelo, opData, opLiteral, opIE };
std::string TagOrdenacaoPathToStr(TTagOrdenacaoPath t);

// The default opNenhum adds no folder level, so an item just created by New() has no effect until
// Item is set.
struct TOrdenacaoPathItem {
  TTagOrdenacaoPath Item = TTagOrdenacaoPath::opNenhum;
};

// An empty PathDownload is replaced by the PathSalvar folder the first time a download folder is
// asked for.
struct TDownloadConf {
  std::string PathDownload;
  bool SepararPorNome = false;
};

// Holds the base paths and the rules for splitting saved documents into folders. Several getters
// fill in defaults and GetPath creates folders on disk, so reading from this part can change
// state.
class TArquivosConf {
public:
  explicit TArquivosConf(TConfiguracoes& AConfiguracoes);
  virtual ~TArquivosConf() = default;

  // Empty on first read: the program folder + "Docs" / "Schemas", with a trailing "/".
  std::string PathSalvar();
  void SetPathSalvar(const std::string& v) { FPathSalvar = v; }
  std::string PathSchemas();
  void SetPathSchemas(const std::string& v) { FPathSchemas = v; }
  // Empty on first read: the program folder + ResourceName + ".ini".
  std::string IniServicos();
  void SetIniServicos(const std::string& v) { FIniServicos = v; }

  bool Salvar = true;
  bool AdicionarLiteral = false;
  bool SepararPorCNPJ = false;
  bool SepararPorIE = false;
  bool SepararPorModelo = false;
  bool SepararPorAno = false;
  bool SepararPorMes() const { return FSepararPorMes; }
  void SetSepararPorMes(bool v);
  bool SepararPorDia() const { return FSepararPorDia; }
  void SetSepararPorDia(bool v);
  // Filled by the caller, it sets the order of the folder levels and the CNPJ, IE, model and
  // literal flags no longer matter. The year, month and day flags still decide what a date level
  // contains.
  platform::util::TObjectList<TOrdenacaoPathItem> OrdenacaoPath;
  TDownloadConf DownloadDFe;

  // The folder rule: the base folder followed by the parts of OrdenacaoPath; created when missing.
  virtual std::string GetPath(const std::string& APath, const std::string& ALiteral, const std::string& CNPJ = "",
                              const std::string& IE = "", platform::util::TDateTime Data = {},
                              const std::string& ModeloDescr = "");
  std::string GetPathDownload(const std::string& xNome = "", const std::string& CNPJ = "", const std::string& IE = "",
                              platform::util::TDateTime Data = {});
  std::string GetPathDownloadEvento(TpcnTpEvento tipoEvento, const std::string& xNome = "",
                                    const std::string& CNPJ = "", const std::string& IE = "",
                                    platform::util::TDateTime Data = {});
  // A document family's events folder: `APathEvento` by the folder rules and,
  // with literals added, the event's own subfolder.
  std::string GetPathEventoDoc(const std::string& APathEvento, TpcnTpEvento tipoEvento, const std::string& CNPJ,
                               const std::string& IE, platform::util::TDateTime Data);

  virtual void Assign(TArquivosConf& DeArquivosConf);
  virtual void GravarIni(platform::util::TMemIniFile& AIni);
  virtual void LerIni(const platform::util::TMemIniFile& AIni);

protected:
  TConfiguracoes& fpConfiguracoes;

private:
  std::string BaseDownload(const std::string& xNome);
  std::string FPathSalvar, FPathSchemas, FIniServicos;
  // Day set implies month set; only the two setters may write these fields, as they keep that
  // rule.
  bool FSepararPorMes = false;
  bool FSepararPorDia = false;
};

// Two values kept with the session settings and not forwarded to the facade.
class TRespTecConf {
public:
  explicit TRespTecConf(TConfiguracoes& AConfiguracoes);
  virtual ~TRespTecConf() = default;
  int IdCSRT = 0;
  std::string CSRT;
  virtual void Assign(const TRespTecConf& DeRespTecConf);
  virtual void GravarIni(platform::util::TMemIniFile& AIni) const;
  virtual void LerIni(const platform::util::TMemIniFile& AIni);

protected:
  TConfiguracoes& fpConfiguracoes;
};

// Owns the parts and links them to the owning component. The section name is fixed at
// construction; when it is empty, only the keys in the shared "DFe" and "Proxy" sections are read
// and written.
class TConfiguracoes {
public:
  // `AOwner` may be null (a free-standing tree: nothing is forwarded).
  explicit TConfiguracoes(ZEVIrAZa* AOwner, const std::string& aSessaoIni = "");
  virtual ~TConfiguracoes();
  // Not copyable, since the parts refer back to the tree that created them; Assign copies the
  // settings between two existing trees instead.
  TConfiguracoes(const TConfiguracoes&) = delete;
  TConfiguracoes& operator=(const TConfiguracoes&) = delete;

  static std::unique_ptr<TConfiguracoes> CreateNomearSessao(ZEVIrAZa* AOwner, const std::string& aSessaoIni);

  TGeralConf& Geral() const { return *FGeral; }
  TWebServicesConf& WebServices() const { return *FWebServices; }
  TCertificadosConf& Certificados() const { return *FCertificados; }
  TArquivosConf& Arquivos() const { return *FArquivos; }
  TRespTecConf& RespTec() const { return *FRespTec; }
  const std::string& SessaoIni() const { return FSessaoIni; }
  // Encrypts passwords on writing and decrypts them on reading, so the same key is needed for
  // both. It is neither saved by GravarIni nor copied by Assign.
  std::string ChaveCryptINI;

  ZEVIrAZa* Owner() const { return FOwner; }
  // The owner's security facade, or null without an owner (or while it is being built).
  TDFeSSL* SSL() const;

  virtual void Assign(TConfiguracoes& DeConfiguracoes);
  virtual void GravarIni(platform::util::TMemIniFile& AIni);
  virtual void LerIni(const platform::util::TMemIniFile& AIni);
  // The named file's lines become WebServices().Params.
  void LerParams(const std::string& NomeArqParams);

protected:
  // For specialised trees: construct with `criarPartes` false, then call
  // CriarPartes() from the most-derived constructor so its Create* run.
  TConfiguracoes(ZEVIrAZa* AOwner, const std::string& aSessaoIni, bool criarPartes);
  // Must have run before any of the part accessors is used, because they dereference the pointers
  // without a test.
  void CriarPartes();

  // Each override has to return a part, not null, built with a reference to this tree.
  virtual std::unique_ptr<TGeralConf> CreateGeralConf();
  virtual std::unique_ptr<TWebServicesConf> CreateWebServicesConf();
  virtual std::unique_ptr<TCertificadosConf> CreateCertificadosConf();
  virtual std::unique_ptr<TArquivosConf> CreateArquivosConf();
  virtual std::unique_ptr<TRespTecConf> CreateRespTecConf();

private:
  // Not owned: the component must stay alive for as long as this tree asks it for its facade or
  // model name.
  ZEVIrAZa* FOwner;
  std::string FSessaoIni;
  std::unique_ptr<TGeralConf> FGeral;
  std::unique_ptr<TWebServicesConf> FWebServices;
  std::unique_ptr<TCertificadosConf> FCertificados;
  std::unique_ptr<TArquivosConf> FArquivos;
  std::unique_ptr<TRespTecConf> FRespTec;
};

}  // namespace dfe
