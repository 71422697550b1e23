/*
 * Stores the settings of a document component, mirrors some of them into its security facade,
 * moves them to and from an INI object and works out the folders for saved documents.
 * TConfiguracoes creates five parts, and each reaches the section name, the INI key, the owner and
 * the facade back through it. LerIni uses the same setters as callers do, so loading an INI also
 * reconfigures a live facade. ChaveCryptINI has to be set before GravarIni or LerIni for it to
 * protect the passwords. Service tables arrive as text and end up as lines in Params.
 */
#include "dfe/configuracoes.h"

#include "dfe/component.h"
#include "dfe/exceptions.h"
#include "dfe/resources.h"
#include "dfe/ssl/facade.h"
#include "platform/util/crypto/crypto.h"
#include "platform/util/text/encoding.h"
#include "platform/util/files/files.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace dfe {

namespace u = platform::util;

namespace {
// The lines of a table text, CR LF or LF separated, without trailing blank lines.
std::vector<std::string> Linhas(const std::string& text) {
  // Line breaks are made uniform before splitting, so no line keeps a CR. "a CR LF b CR LF" splits
  // into "a", "b" and an empty last item, which the loop drops; blank lines in the middle stay,
  // and empty text gives an empty list.
  auto lines = u::Split(u::ChangeLineBreak(text, "\n"), '\n');
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}
}  // namespace

// ---- TGeralConf ----------------------------------------------------------------

TGeralConf::TGeralConf(TConfiguracoes& AConfiguracoes) : fpConfiguracoes(AConfiguracoes) {}

namespace {
// One library choice and the three providers it stands for. SetSSLLib reads the table from name to
// providers and RecalcularSSLLib from providers to name, so each row needs a trio of its own: the
// two Capicom rows differ only in their HTTP provider.
struct Bundle {
  TSSLLib lib;
  TSSLCryptLib cry;
  TSSLHttpLib http;
  TSSLXmlSignLib xs;
};
// In the order the current providers are matched against.
constexpr Bundle kBundles[] = {
    {TSSLLib::libOpenSSL, TSSLCryptLib::cryOpenSSL, TSSLHttpLib::httpOpenSSL, TSSLXmlSignLib::xsLibXml2},
    {TSSLLib::libNone, TSSLCryptLib::cryNone, TSSLHttpLib::httpNone, TSSLXmlSignLib::xsNone},
    {TSSLLib::libCapicom, TSSLCryptLib::cryCapicom, TSSLHttpLib::httpWinINet, TSSLXmlSignLib::xsMsXmlCapicom},
    {TSSLLib::libCapicomDelphiSoap, TSSLCryptLib::cryCapicom, TSSLHttpLib::httpIndy, TSSLXmlSignLib::xsMsXmlCapicom},
    {TSSLLib::libWinCrypt, TSSLCryptLib::cryWinCrypt, TSSLHttpLib::httpWinHttp, TSSLXmlSignLib::xsLibXml2},
};
}  // namespace

// Applies the row for v through the three provider setters, which also pass each provider to the
// facade. A value without a row, such as libCustom, leaves the providers as they are and changes
// only the name.
void TGeralConf::SetSSLLib(TSSLLib v) {
  // Recalculation is held off while the trio is half changed; otherwise each setter would look up
  // a mixture of old and new providers and set FSSLLib from it.
  FCalcSSLLib = false;
  for (const auto& b : kBundles) {
    if (b.lib == v) {
      SetSSLCryptLib(b.cry);
      SetSSLHttpLib(b.http);
      SetSSLXmlSignLib(b.xs);
    }
  }
  FCalcSSLLib = true;
  FSSLLib = v;
}

// Names the current trio after the first row where all three providers match. Changing just the
// HTTP provider of the OpenSSL row to httpIndy matches no row, so the result is libCustom.
void TGeralConf::RecalcularSSLLib() {
  if (!FCalcSSLLib) return;
  for (const auto& b : kBundles) {
    if (b.cry == FSSLCryptLib && b.http == FSSLHttpLib && b.xs == FSSLXmlSignLib) {
      FSSLLib = b.lib;
      return;
    }
  }
  FSSLLib = TSSLLib::libCustom;
}

// The facade is told first and the field is stored afterwards, so an exception from the facade
// leaves the old value here. The HTTP and XML signature setters below follow the same order, and
// each ends by working out the library name again.
void TGeralConf::SetSSLCryptLib(TSSLCryptLib v) {
  if (TDFeSSL* ssl = fpConfiguracoes.SSL()) ssl->SetSSLCryptLib(v);
  FSSLCryptLib = v;
  RecalcularSSLLib();
}

void TGeralConf::SetSSLHttpLib(TSSLHttpLib v) {
  if (TDFeSSL* ssl = fpConfiguracoes.SSL()) ssl->SetSSLHttpLib(v);
  FSSLHttpLib = v;
  RecalcularSSLLib();
}

void TGeralConf::SetSSLXmlSignLib(TSSLXmlSignLib v) {
  if (TDFeSSL* ssl = fpConfiguracoes.SSL()) ssl->SetSSLXmlSignLib(v);
  FSSLXmlSignLib = v;
  RecalcularSSLLib();
}

// Goes through the text code of the emission type and falls back to 1 when that text is not a
// number.
int TGeralConf::FormaEmissaoCodigo() const { return u::StrToIntDef(TpEmisToStr(FFormaEmissao), 1); }

// One known placeholder is enough to accept the stored template: "Erro: %MSG%" is returned as it
// is, while "Erro" or empty text gives the default. The stored text is not changed either way.
std::string TGeralConf::FormatoAlerta() const {
  if (!FFormatoAlerta.empty()) {
    for (const char* p : {"%TAGNIVEL%", "%TAG%", "%ID%", "%MSG%", "%DESCRICAO%"})
      if (FFormatoAlerta.find(p) != std::string::npos) return FFormatoAlerta;
  }
  return kFormatoAlertaPadrao;
}

// Copies the three providers rather than the library name; the setters then derive the name from
// the trio. SetFormaEmissao is virtual, so a derived class sees the copied value too.
void TGeralConf::Assign(const TGeralConf& o) {
  SetSSLCryptLib(o.SSLCryptLib());
  SetSSLHttpLib(o.SSLHttpLib());
  SetSSLXmlSignLib(o.SSLXmlSignLib());
  SetFormaEmissao(o.FormaEmissao());
  Salvar = o.Salvar;
  ExibirErroSchema = o.ExibirErroSchema;
  // Takes the raw field, not the FormatoAlerta() getter, so a template without placeholders is
  // copied as stored instead of being replaced by the default.
  SetFormatoAlerta(o.FFormatoAlerta);
  RetirarAcentos = o.RetirarAcentos;
  RetirarEspacos = o.RetirarEspacos;
  IdentarXML = o.IdentarXML;
  ValidarDigest = o.ValidarDigest;
}

// The providers go to the shared "DFe" section, the rest to the section named by SessaoIni(),
// which is skipped when that name is empty. Enumerations are saved as their integer values, so
// renumbering an enumerator changes the meaning of INI files already written.
void TGeralConf::GravarIni(u::TMemIniFile& AIni) const {
  AIni.WriteInteger("DFe", "SSLCryptLib", static_cast<int>(FSSLCryptLib));
  AIni.WriteInteger("DFe", "SSLHttpLib", static_cast<int>(FSSLHttpLib));
  AIni.WriteInteger("DFe", "SSLXmlSignLib", static_cast<int>(FSSLXmlSignLib));
  const std::string& s = fpConfiguracoes.SessaoIni();
  if (s.empty()) return;
  AIni.WriteInteger(s, "FormaEmissao", static_cast<int>(FFormaEmissao));
  AIni.WriteBool(s, "SalvarGer", Salvar);
  AIni.WriteBool(s, "ExibirErroSchema", ExibirErroSchema);
  AIni.WriteString(s, "FormatoAlerta", FormatoAlerta());
  AIni.WriteBool(s, "RetirarAcentos", RetirarAcentos);
  AIni.WriteBool(s, "RetirarEspacos", RetirarEspacos);
  AIni.WriteBool(s, "IdentarXML", IdentarXML);
  AIni.WriteBool(s, "ValidarDigest", ValidarDigest);
}

// Each read passes the current value as default, so a key missing from the INI keeps the setting.
// The library name is not stored; it follows from the three providers as they are set.
void TGeralConf::LerIni(const u::TMemIniFile& AIni) {
  SetSSLCryptLib(static_cast<TSSLCryptLib>(AIni.ReadInteger("DFe", "SSLCryptLib", static_cast<int>(FSSLCryptLib))));
  SetSSLHttpLib(static_cast<TSSLHttpLib>(AIni.ReadInteger("DFe", "SSLHttpLib", static_cast<int>(FSSLHttpLib))));
  SetSSLXmlSignLib(
      static_cast<TSSLXmlSignLib>(AIni.ReadInteger("DFe", "SSLXmlSignLib", static_cast<int>(FSSLXmlSignLib))));
  const std::string& s = fpConfiguracoes.SessaoIni();
  if (s.empty()) return;
  SetFormaEmissao(static_cast<TpcnTipoEmissao>(AIni.ReadInteger(s, "FormaEmissao", static_cast<int>(FFormaEmissao))));
  Salvar = AIni.ReadBool(s, "SalvarGer", Salvar);
  ExibirErroSchema = AIni.ReadBool(s, "ExibirErroSchema", ExibirErroSchema);
  SetFormatoAlerta(AIni.ReadString(s, "FormatoAlerta", FormatoAlerta()));
  RetirarAcentos = AIni.ReadBool(s, "RetirarAcentos", RetirarAcentos);
  RetirarEspacos = AIni.ReadBool(s, "RetirarEspacos", RetirarEspacos);
  IdentarXML = AIni.ReadBool(s, "IdentarXML", IdentarXML);
  ValidarDigest = AIni.ReadBool(s, "ValidarDigest", ValidarDigest);
}

// ---- TWebServicesConf ----------------------------------------------------------------

TWebServicesConf::TWebServicesConf(TConfiguracoes& AConfiguracoes) : fpConfiguracoes(AConfiguracoes) {}

// An unchanged value returns early and does not reach the facade. The comparison is with this
// part's own field, not with what the facade holds; the timeout and proxy setters work the same
// way.
void TWebServicesConf::SetSSLType(TSSLType v) {
  if (v == FSSLType) return;
  FSSLType = v;
  if (TDFeSSL* ssl = fpConfiguracoes.SSL()) ssl->SSLType = v;
}

void TWebServicesConf::SetTimeOut(int v) {
  if (v == FTimeOut) return;
  FTimeOut = v;
  if (TDFeSSL* ssl = fpConfiguracoes.SSL()) ssl->TimeOut = v;
}

void TWebServicesConf::SetTimeOutPorThread(bool v) {
  if (v == FTimeOutPorThread) return;
  FTimeOutPorThread = v;
  if (TDFeSSL* ssl = fpConfiguracoes.SSL()) ssl->TimeOutPorThread = v;
}

// The letters and the numeric code change together or not at all: a negative code from the table
// lookup leaves both FUF and FUFCodigo at their previous values.
void TWebServicesConf::SetUF(const std::string& v) {
  int code = UFtoCUF(v);
  if (code < 0) return;
  FUF = v;
  FUFCodigo = code;
}

// Converts the text code of the environment to a number, with 2 as the fallback when the text is
// not numeric.
int TWebServicesConf::AmbienteCodigo() const { return u::StrToIntDef(TpAmbToStr(FAmbiente), 2); }

void TWebServicesConf::SetProxyHost(const std::string& v) {
  if (v == FProxyHost) return;
  FProxyHost = v;
  if (TDFeSSL* ssl = fpConfiguracoes.SSL()) ssl->ProxyHost = v;
}
void TWebServicesConf::SetProxyPort(const std::string& v) {
  if (v == FProxyPort) return;
  FProxyPort = v;
  if (TDFeSSL* ssl = fpConfiguracoes.SSL()) ssl->ProxyPort = v;
}
void TWebServicesConf::SetProxyUser(const std::string& v) {
  if (v == FProxyUser) return;
  FProxyUser = v;
  if (TDFeSSL* ssl = fpConfiguracoes.SSL()) ssl->ProxyUser = v;
}
void TWebServicesConf::SetProxyPass(const std::string& v) {
  if (v == FProxyPass) return;
  FProxyPass = v;
  if (TDFeSSL* ssl = fpConfiguracoes.SSL()) ssl->ProxyPass = v;
}

// No configured name and no file found both give empty text, which sends LerParams to the built-in
// table. A file that is found but cannot be read throws instead, so a broken replacement is not
// silently passed over.
std::string TWebServicesConf::LerParamsIniServicos() {
  std::string arq = u::Trim(fpConfiguracoes.Arquivos().IniServicos());
  if (arq.empty()) return {};
  // The replacement file is looked up without regard to case, as on the original platform.
  std::string found = u::FileExists(arq) ? arq : u::FindFileNoCase(u::ExtractFilePath(arq), u::ExtractFileName(arq));
  if (found.empty()) return {};
  auto data = u::ReadFileBytes(found);
  if (!data) throw EVAZaDFeException("Erro ao ler o arquivo: " + found);
  return u::AnyToUtf8(*data);
}

// Being the last source LerParams can turn to, it throws when no resource carries the name in
// ResourceName rather than returning an empty table.
std::string TWebServicesConf::LerParamsInterno() {
  auto text = RecursoInterno(ResourceName);
  if (!text) throw EVAZaDFeException("Recurso não encontrado: " + ResourceName);
  return *text;
}

// The text is trimmed only for the test, so a replacement file holding nothing but blanks counts
// as absent, while the lines of a real one keep their spacing. Params is replaced as a whole.
void TWebServicesConf::LerParams() {
  std::string text = LerParamsIniServicos();
  if (u::Trim(text).empty()) text = LerParamsInterno();
  Params = Linhas(text);
}

// Values with a facade counterpart go through their setters, so copying into a tree with a live
// facade updates that facade as well. Params is copied too, so the target need not load the table
// again.
void TWebServicesConf::Assign(const TWebServicesConf& o) {
  SetSSLType(o.SSLType());
  SetTimeOut(o.TimeOut());
  SetTimeOutPorThread(o.TimeOutPorThread());
  Visualizar = o.Visualizar;
  SetUF(o.UF());
  SetAmbiente(o.Ambiente());
  SetProxyHost(o.ProxyHost());
  SetProxyPort(o.ProxyPort());
  SetProxyUser(o.ProxyUser());
  SetProxyPass(o.ProxyPass());
  AguardarConsultaRet = o.AguardarConsultaRet;
  SetTentativas(o.Tentativas());
  SetIntervaloTentativas(o.IntervaloTentativas());
  AjustaAguardaConsultaRet = o.AjustaAguardaConsultaRet;
  Salvar = o.Salvar;
  QuebradeLinha = o.QuebradeLinha;
  ResourceName = o.ResourceName;
  Params = o.Params;
  TimeZoneConf.Assign(o.TimeZoneConf);
}

// State, time zone and proxy are written whatever the session name; the remaining values need a
// session section. The time zone is stored as two keys, its detection mode and its text.
void TWebServicesConf::GravarIni(u::TMemIniFile& AIni) const {
  AIni.WriteString("DFe", "UF", FUF);
  AIni.WriteInteger("DFe", "TimeZone.Modo", static_cast<int>(TimeZoneConf.ModoDeteccao()));
  AIni.WriteString("DFe", "TimeZone.Str", TimeZoneConf.TimeZone());
  AIni.WriteString("Proxy", "Servidor", FProxyHost);
  AIni.WriteString("Proxy", "Porta", FProxyPort);
  AIni.WriteString("Proxy", "Usuario", FProxyUser);
  const std::string& key = fpConfiguracoes.ChaveCryptINI;
  // Without a key the password is not stored at all.
  AIni.WriteString("Proxy", "Senha", key.empty() ? "" : u::EncodeBase64(u::StrCrypt(FProxyPass, key)));
  const std::string& s = fpConfiguracoes.SessaoIni();
  if (s.empty()) return;
  AIni.WriteInteger(s, "Ambiente", static_cast<int>(FAmbiente));
  AIni.WriteBool(s, "SalvarWS", Salvar);
  AIni.WriteInteger(s, "Timeout", FTimeOut);
  AIni.WriteBool(s, "TimeoutPorThread", FTimeOutPorThread);
  AIni.WriteBool(s, "Visualizar", Visualizar);
  AIni.WriteBool(s, "AjustaAguardaConsultaRet", AjustaAguardaConsultaRet);
  AIni.WriteInteger(s, "AguardarConsultaRet", AguardarConsultaRet);
  AIni.WriteInteger(s, "IntervaloTentativas", FIntervaloTentativas);
  AIni.WriteInteger(s, "Tentativas", FTentativas);
  AIni.WriteInteger(s, "SSLType", static_cast<int>(FSSLType));
  AIni.WriteString(s, "QuebradeLinha", QuebradeLinha);
}

namespace {
// Reverses the storage form of a password: Base64 first, then StrCrypt with chave, which undoes
// itself under the same key. With an empty chave the decoded bytes are returned as they are.
// Undecodable Base64 gives an empty password instead of an exception, so the rest of the INI can
// still be read.
std::string LerSenhaIni(const u::TMemIniFile& AIni, const std::string& sec, const std::string& key,
                        const std::string& chave) {
  std::string b64 = AIni.ReadString(sec, key, "");
  std::string raw;
  try {
    raw = u::DecodeBase64(b64);
  } catch (const u::EVAZaException&) {
    return {};
  }
  return chave.empty() ? raw : u::StrCrypt(raw, chave);
}
}  // namespace

// Missing keys keep their current values, apart from the proxy password, which is read with an
// empty default. The setters still apply their limits here: a stored "Tentativas" of 0 becomes 5,
// and an unknown state is ignored.
void TWebServicesConf::LerIni(const u::TMemIniFile& AIni) {
  SetUF(AIni.ReadString("DFe", "UF", FUF));
  TimeZoneConf.SetModoDeteccao(static_cast<u::TTimeZoneModoDeteccao>(
      AIni.ReadInteger("DFe", "TimeZone.Modo", static_cast<int>(TimeZoneConf.ModoDeteccao()))));
  try {
    TimeZoneConf.SetTimeZone(AIni.ReadString("DFe", "TimeZone.Str", TimeZoneConf.TimeZone()));
  } catch (const u::EVAZaException&) {
    // An unreadable zone text keeps the current one.
  }
  SetProxyHost(AIni.ReadString("Proxy", "Servidor", FProxyHost));
  SetProxyPort(AIni.ReadString("Proxy", "Porta", FProxyPort));
  SetProxyUser(AIni.ReadString("Proxy", "Usuario", FProxyUser));
  const std::string& key = fpConfiguracoes.ChaveCryptINI;
  // With no INI key the proxy host serves as the key, so the host has to be read before this line;
  // reading it later would decrypt with the previous host.
  SetProxyPass(LerSenhaIni(AIni, "Proxy", "Senha", key.empty() ? FProxyHost : key));
  const std::string& s = fpConfiguracoes.SessaoIni();
  if (s.empty()) return;
  SetAmbiente(static_cast<TpcnTipoAmbiente>(AIni.ReadInteger(s, "Ambiente", static_cast<int>(FAmbiente))));
  Salvar = AIni.ReadBool(s, "SalvarWS", Salvar);
  SetTimeOut(AIni.ReadInteger(s, "Timeout", FTimeOut));
  SetTimeOutPorThread(AIni.ReadBool(s, "TimeoutPorThread", FTimeOutPorThread));
  Visualizar = AIni.ReadBool(s, "Visualizar", Visualizar);
  AjustaAguardaConsultaRet = AIni.ReadBool(s, "AjustaAguardaConsultaRet", AjustaAguardaConsultaRet);
  AguardarConsultaRet = static_cast<uint32_t>(AIni.ReadInt64(s, "AguardarConsultaRet", AguardarConsultaRet));
  SetIntervaloTentativas(static_cast<uint32_t>(AIni.ReadInt64(s, "IntervaloTentativas", FIntervaloTentativas)));
  SetTentativas(AIni.ReadInteger(s, "Tentativas", FTentativas));
  SetSSLType(static_cast<TSSLType>(AIni.ReadInteger(s, "SSLType", static_cast<int>(FSSLType))));
  QuebradeLinha = AIni.ReadString(s, "QuebradeLinha", QuebradeLinha);
}

// ---- TCertificadosConf ---------------------------------------------------------------

TCertificadosConf::TCertificadosConf(TConfiguracoes& AConfiguracoes) : fpConfiguracoes(AConfiguracoes) {}

// Stores the value and passes it on only when it differs from the current one. The setters for the
// PFX file and the PFX data do the same, each with its own facade call.
void TCertificadosConf::SetURLPFX(const std::string& v) {
  if (v == FURLPFX) return;
  FURLPFX = v;
  if (TDFeSSL* ssl = fpConfiguracoes.SSL()) ssl->SetURLPFX(v);
}
void TCertificadosConf::SetArquivoPFX(const std::string& v) {
  if (v == FArquivoPFX) return;
  FArquivoPFX = v;
  if (TDFeSSL* ssl = fpConfiguracoes.SSL()) ssl->SetArquivoPFX(v);
}
void TCertificadosConf::SetDadosPFX(const std::string& v) {
  if (v == FDadosPFX) return;
  FDadosPFX = v;
  if (TDFeSSL* ssl = fpConfiguracoes.SSL()) ssl->SetDadosPFX(v);
}
void TCertificadosConf::SetNumeroSerie(const std::string& v) {
  TDFeSSL* ssl = fpConfiguracoes.SSL();
  // The facade's own picker may have named another certificate behind this
  // setting: the setting is what signs, so it is set on the facade again.
  if (v == FNumeroSerie && (!ssl || ssl->NumeroSerie() == FNumeroSerie)) return;
  // "12 ab 3f" is stored as "12AB3F", and the facade gets this form rather than the caller's text.
  // Trim removes other white space from the ends after the blanks are gone.
  FNumeroSerie = u::Trim(u::UpperCase(u::ReplaceAll(v, " ", "")));
  if (ssl) ssl->SetNumeroSerie(FNumeroSerie);
}

// StrCrypt with the same key turns the scrambled text back, so FSenha and FK must always change
// together.
std::string TCertificadosConf::Senha() const { return u::StrCrypt(FSenha, FK); }

// Scrambles the new text under the existing key and compares the results, which detects an
// unchanged password without unscrambling the stored one. Before the first assignment FK is empty,
// so even an empty password is stored and forwarded then.
void TCertificadosConf::SetSenha(const std::string& v) {
  if (!FK.empty() && u::StrCrypt(v, FK) == FSenha) return;
  // The key is made of hour, minute, second and millisecond digits: 14:05:09.123 gives
  // "140509123". A fresh key comes with each changed password, and FSenha is rebuilt under it on
  // the next line.
  FK = u::FormatDateTime("hhnnsszzz", u::Now());
  FSenha = u::StrCrypt(v, FK);
  if (TDFeSSL* ssl = fpConfiguracoes.SSL()) ssl->SetSenha(v);
}

// The password is copied as plain text through Senha() and SetSenha, because the two objects
// scramble with different keys; copying FSenha without FK would make it unreadable.
void TCertificadosConf::Assign(const TCertificadosConf& o) {
  SetURLPFX(o.URLPFX());
  SetArquivoPFX(o.ArquivoPFX());
  SetDadosPFX(o.DadosPFX());
  SetNumeroSerie(o.NumeroSerie());
  SetSenha(o.Senha());
  VerificarValidade = o.VerificarValidade;
}

void TCertificadosConf::GravarIni(u::TMemIniFile& AIni) const {
  AIni.WriteString("DFe", "URLPFX", FURLPFX);
  AIni.WriteString("DFe", "ArquivoPFX", FArquivoPFX);
  // The PFX data is binary, so it is stored as Base64 to fit on one INI line.
  AIni.WriteString("DFe", "DadosPFX", u::EncodeBase64(FDadosPFX));
  const std::string& key = fpConfiguracoes.ChaveCryptINI;
  // Without a key the password is not stored at all: never in the clear.
  AIni.WriteString("DFe", "Senha", key.empty() ? "" : u::EncodeBase64(u::StrCrypt(Senha(), key)));
  AIni.WriteString("DFe", "NumeroSerie", FNumeroSerie);
  AIni.WriteBool("DFe", "VerificarValidade", VerificarValidade);
}

// Unlike the other keys, the PFX data and the password do not fall back to their current values:
// an absent or undecodable entry leaves them empty. A password stored without an INI key set is
// taken as decoded Base64, with no decryption.
void TCertificadosConf::LerIni(const u::TMemIniFile& AIni) {
  SetURLPFX(AIni.ReadString("DFe", "URLPFX", FURLPFX));
  SetArquivoPFX(AIni.ReadString("DFe", "ArquivoPFX", FArquivoPFX));
  std::string dados;
  try {
    dados = u::DecodeBase64(AIni.ReadString("DFe", "DadosPFX", ""));
  } catch (const u::EVAZaException&) {
  }
  SetDadosPFX(dados);
  SetSenha(LerSenhaIni(AIni, "DFe", "Senha", fpConfiguracoes.ChaveCryptINI));
  SetNumeroSerie(AIni.ReadString("DFe", "NumeroSerie", FNumeroSerie));
  VerificarValidade = AIni.ReadBool("DFe", "VerificarValidade", VerificarValidade);
}

// ---- TArquivosConf ----------------------------------------------------------------------

std::string TagOrdenacaoPathToStr(TTagOrdenacaoPath t) {
  // Every enumerator has its own case, and opIE gives empty text. The return after the switch
  // covers values outside the enumeration.
  switch (t) {
    case TTagOrdenacaoPath::opNenhum: return "(nenhum)";
    case TTagOrdenacaoPath::opCNPJ: return "CNPJ";
    case TTagOrdenacaoPath::opModelo: return "Modelo";
    case TTagOrdenacaoPath::opData: return "Data";
    case TTagOrdenacaoPath::opLiteral: return "Literal";
    case TTagOrdenacaoPath::opIE: return "";
  }
  return {};
}

TArquivosConf::TArquivosConf(TConfiguracoes& AConfiguracoes) : fpConfiguracoes(AConfiguracoes) {}

// The getter writes its result back: the default is filled in only when the field is empty and
// there is an owner, then the path is trimmed and given its trailing delimiter. That is why it is
// not const, and why PathSchemas below works the same way.
std::string TArquivosConf::PathSalvar() {
  if (FPathSalvar.empty() && fpConfiguracoes.Owner()) FPathSalvar = u::ApplicationPath() + "Docs";
  FPathSalvar = u::PathWithDelim(u::Trim(FPathSalvar));
  return FPathSalvar;
}

std::string TArquivosConf::PathSchemas() {
  if (FPathSchemas.empty() && fpConfiguracoes.Owner()) FPathSchemas = u::ApplicationPath() + "Schemas";
  FPathSchemas = u::PathWithDelim(u::Trim(FPathSchemas));
  return FPathSchemas;
}

// The default is built on the first read and then kept, so ResourceName has to be set before that;
// changing it later does not change the file name. Without an owner an empty name stays empty.
std::string TArquivosConf::IniServicos() {
  if (FIniServicos.empty() && fpConfiguracoes.Owner())
    FIniServicos = u::ApplicationPath() + fpConfiguracoes.WebServices().ResourceName + ".ini";
  return FIniServicos;
}

// Day folders exist only inside month folders, so switching months off switches days off too.
void TArquivosConf::SetSepararPorMes(bool v) {
  FSepararPorMes = v;
  if (!v) FSepararPorDia = false;
}

// Switching days on brings months with it; switching days off leaves the month setting alone.
void TArquivosConf::SetSepararPorDia(bool v) {
  FSepararPorDia = v;
  if (v) FSepararPorMes = true;
}

namespace {
// Adds the delimiter only when dir lacks one: "/docs" and "/docs/" both become "/docs/x" for the
// part "x".
void Append(std::string& dir, const std::string& part) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  dir += part;
}
}  // namespace

// Starts from APath, or PathSalvar() when that is empty, and adds one folder level after another
// in the order of OrdenacaoPath. The download and event methods below all build on it, so an
// override changes their folders as well.
std::string TArquivosConf::GetPath(const std::string& APath, const std::string& ALiteral, const std::string& CNPJ,
                                   const std::string& IE, u::TDateTime Data, const std::string& ModeloDescr) {
  std::string dir = APath.empty() ? PathSalvar() : APath;
  // An empty list is filled from the flags in this fixed order, and the result is kept. Later
  // calls use the stored list, so a CNPJ, IE, model or literal flag changed afterwards takes
  // effect only once the list is cleared. While no flag is set the list stays empty and the flags
  // are looked at again on the next call.
  if (OrdenacaoPath.Empty()) {
    auto add = [this](TTagOrdenacaoPath t) { OrdenacaoPath.New().Item = t; };
    if (SepararPorCNPJ) add(TTagOrdenacaoPath::opCNPJ);
    if (SepararPorIE) add(TTagOrdenacaoPath::opIE);
    if (SepararPorModelo) add(TTagOrdenacaoPath::opModelo);
    if (SepararPorAno || FSepararPorMes || FSepararPorDia) add(TTagOrdenacaoPath::opData);
    if (AdicionarLiteral) add(TTagOrdenacaoPath::opLiteral);
  }
  for (const auto& it : OrdenacaoPath) {
    switch (it.Item) {
      case TTagOrdenacaoPath::opCNPJ: {
        // Only digits go into the folder name, so "12.345.678/0001-00" becomes "12345678000100".
        // Without any digits the CNPJ of the owner's certificate is tried, and if that is empty
        // too the level is left out.
        std::string doc = u::OnlyNumber(CNPJ);
        if (doc.empty() && fpConfiguracoes.Owner())
          if (TDFeSSL* ssl = fpConfiguracoes.SSL()) doc = u::OnlyNumber(ssl->CertCNPJ());
        if (!doc.empty()) Append(dir, doc);
        break;
      }
      case TTagOrdenacaoPath::opIE: {
        std::string ie = u::OnlyNumber(IE);
        if (!ie.empty()) Append(dir, ie);
        break;
      }
      case TTagOrdenacaoPath::opModelo: {
        // The caller's description wins over the owner's model name, and SafeFileName is applied
        // to whichever is used. With neither, nothing but a missing delimiter is added.
        std::string modelo = ModeloDescr;
        if (modelo.empty() && fpConfiguracoes.Owner()) modelo = fpConfiguracoes.Owner()->GetNomeModeloDFe();
        Append(dir, modelo.empty() ? "" : u::SafeFileName(modelo));
        break;
      }
      case TTagOrdenacaoPath::opData: {
        // A zero date means the current time, so callers without a document date get today's
        // folders.
        u::TDateTime d = Data.IsZero() ? u::Now() : Data;
        std::string yyyy = u::FormatDateTime("yyyy", d), mm = u::FormatDateTime("mm", d),
                    dd = u::FormatDateTime("dd", d);
        if (SepararPorAno) Append(dir, yyyy);
        if (FSepararPorMes) {
          // With year folders on, year 2030 and month 03 give "2030/03"; with them off the year is
          // joined to the month as "203003", so months of different years stay apart. Day 07 adds
          // "/07" below either form.
          Append(dir, SepararPorAno ? mm : yyyy + mm);
          if (FSepararPorDia) Append(dir, dd);
        }
        break;
      }
      case TTagOrdenacaoPath::opLiteral:
        // The literal is not repeated when the path already ends with it: a base of "/docs/Down"
        // with the literal "Down" stays as it is.
        if (!ALiteral.empty() && !u::EndsStr(ALiteral, dir)) Append(dir, ALiteral);
        break;
      case TTagOrdenacaoPath::opNenhum:
        break;
    }
  }
  if (!u::DirectoryExists(dir)) u::ForceDirectories(dir);
  return dir;
}

// An empty download folder is set to PathSalvar() on first use and stays so, even if PathSalvar
// changes later. The result is only the base; GetPath adds the other levels and creates the
// folder.
std::string TArquivosConf::BaseDownload(const std::string& xNome) {
  if (DownloadDFe.PathDownload.empty()) DownloadDFe.PathDownload = PathSalvar();
  std::string base = DownloadDFe.PathDownload;
  if (DownloadDFe.SepararPorNome && !xNome.empty()) {
    // Accents are removed first so that accented letters survive as plain ones; then only ASCII
    // letters and digits are kept. "AB Cia. 12" becomes "ABCia12", and a name with nothing left
    // adds no level.
    std::string nome;
    for (char c : u::TiraAcentos(xNome))
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) nome += c;
    if (!nome.empty()) Append(base, nome);
  }
  return base;
}

// The empty model description makes GetPath use the owner's model name if that level is in the
// order.
std::string TArquivosConf::GetPathDownload(const std::string& xNome, const std::string& CNPJ, const std::string& IE,
                                           u::TDateTime Data) {
  return GetPath(BaseDownload(xNome), "Down", CNPJ, IE, Data, "");
}

// GetPath has already created its folder, so the event's own subfolder is checked and created
// separately. It appears only with AdicionarLiteral on.
std::string TArquivosConf::GetPathEventoDoc(const std::string& APathEvento, TpcnTpEvento tipoEvento,
                                            const std::string& CNPJ, const std::string& IE, u::TDateTime Data) {
  std::string dir = GetPath(APathEvento, "Evento", CNPJ, IE, Data, "");
  if (AdicionarLiteral) {
    dir = u::PathWithDelim(dir) + TpEventoToDescStr(tipoEvento);
    if (!u::DirectoryExists(dir)) u::ForceDirectories(dir);
  }
  return dir;
}

std::string TArquivosConf::GetPathDownloadEvento(TpcnTpEvento tipoEvento, const std::string& xNome,
                                                 const std::string& CNPJ, const std::string& IE, u::TDateTime Data) {
  std::string dir = GetPath(BaseDownload(xNome), "Evento", CNPJ, IE, Data, "");
  if (AdicionarLiteral) {
    std::string desc = TpEventoToDescStr(tipoEvento);
    // An event without a description adds no level, and the files stay in the common events
    // folder.
    if (!desc.empty()) {
      Append(dir, desc);
      if (!u::DirectoryExists(dir)) u::ForceDirectories(dir);
    }
  }
  return dir;
}

// The paths are read through the getters, which may fill in the defaults inside o; this is why the
// source is not const. The target then holds explicit paths, not empty ones to be defaulted later.
void TArquivosConf::Assign(TArquivosConf& o) {
  FPathSalvar = o.PathSalvar();
  FPathSchemas = o.PathSchemas();
  FIniServicos = o.IniServicos();
  Salvar = o.Salvar;
  AdicionarLiteral = o.AdicionarLiteral;
  SepararPorCNPJ = o.SepararPorCNPJ;
  SepararPorIE = o.SepararPorIE;
  SepararPorModelo = o.SepararPorModelo;
  SepararPorAno = o.SepararPorAno;
  SetSepararPorMes(o.SepararPorMes());
  SetSepararPorDia(o.SepararPorDia());
  // The list is rebuilt item by item after clearing, so o must be a different object: clearing
  // would otherwise empty the source before it is read.
  OrdenacaoPath.Clear();
  for (const auto& it : o.OrdenacaoPath) OrdenacaoPath.New().Item = it.Item;
  DownloadDFe = o.DownloadDFe;
}

// Everything here belongs to the session section, so an empty session name writes nothing. The
// three main paths go through their getters, which turns a default into an explicit path in the
// INI; OrdenacaoPath is not written.
void TArquivosConf::GravarIni(u::TMemIniFile& AIni) {
  const std::string& s = fpConfiguracoes.SessaoIni();
  if (s.empty()) return;
  AIni.WriteString(s, "PathSalvar", PathSalvar());
  AIni.WriteString(s, "PathSchemas", PathSchemas());
  AIni.WriteString(s, "IniServicos", IniServicos());
  AIni.WriteBool(s, "SalvarArq", Salvar);
  AIni.WriteBool(s, "AdicionarLiteral", AdicionarLiteral);
  AIni.WriteBool(s, "SepararPorCNPJ", SepararPorCNPJ);
  AIni.WriteBool(s, "SepararPorIE", SepararPorIE);
  AIni.WriteBool(s, "SepararPorModelo", SepararPorModelo);
  AIni.WriteBool(s, "SepararPorAno", SepararPorAno);
  AIni.WriteBool(s, "SepararPorMes", FSepararPorMes);
  AIni.WriteBool(s, "SepararPorDia", FSepararPorDia);
  AIni.WriteString(s, "Download.PathDownload", DownloadDFe.PathDownload);
  AIni.WriteBool(s, "Download.SepararPorNome", DownloadDFe.SepararPorNome);
}

// Paths are read into the fields directly, so one that is still empty gets its default later, from
// its getter.
void TArquivosConf::LerIni(const u::TMemIniFile& AIni) {
  const std::string& s = fpConfiguracoes.SessaoIni();
  if (s.empty()) return;
  FPathSalvar = AIni.ReadString(s, "PathSalvar", FPathSalvar);
  FPathSchemas = AIni.ReadString(s, "PathSchemas", FPathSchemas);
  FIniServicos = AIni.ReadString(s, "IniServicos", FIniServicos);
  Salvar = AIni.ReadBool(s, "SalvarArq", Salvar);
  AdicionarLiteral = AIni.ReadBool(s, "AdicionarLiteral", AdicionarLiteral);
  SepararPorCNPJ = AIni.ReadBool(s, "SepararPorCNPJ", SepararPorCNPJ);
  SepararPorIE = AIni.ReadBool(s, "SepararPorIE", SepararPorIE);
  SepararPorModelo = AIni.ReadBool(s, "SepararPorModelo", SepararPorModelo);
  SepararPorAno = AIni.ReadBool(s, "SepararPorAno", SepararPorAno);
  // Month is read before day on purpose: an INI with month off and day on ends with both on,
  // because the day setter switches months back on. In the reverse order the month setter would
  // switch both off.
  SetSepararPorMes(AIni.ReadBool(s, "SepararPorMes", FSepararPorMes));
  SetSepararPorDia(AIni.ReadBool(s, "SepararPorDia", FSepararPorDia));
  DownloadDFe.PathDownload = AIni.ReadString(s, "Download.PathDownload", DownloadDFe.PathDownload);
  DownloadDFe.SepararPorNome = AIni.ReadBool(s, "Download.SepararPorNome", DownloadDFe.SepararPorNome);
}

// ---- TRespTecConf -----------------------------------------------------------------------

TRespTecConf::TRespTecConf(TConfiguracoes& AConfiguracoes) : fpConfiguracoes(AConfiguracoes) {}

void TRespTecConf::Assign(const TRespTecConf& o) {
  IdCSRT = o.IdCSRT;
  CSRT = o.CSRT;
}

// Both keys live in the session section, so without a session name nothing is written.
void TRespTecConf::GravarIni(u::TMemIniFile& AIni) const {
  const std::string& s = fpConfiguracoes.SessaoIni();
  if (s.empty()) return;
  AIni.WriteInteger(s, "IdCSRT", IdCSRT);
  AIni.WriteString(s, "CSRT", "");  // the code itself is a secret: never written
}

// A missing key keeps the current value, and an empty session name leaves both fields untouched.
void TRespTecConf::LerIni(const u::TMemIniFile& AIni) {
  const std::string& s = fpConfiguracoes.SessaoIni();
  if (s.empty()) return;
  IdCSRT = AIni.ReadInteger(s, "IdCSRT", IdCSRT);
  CSRT = AIni.ReadString(s, "CSRT", CSRT);
}

// ---- TConfiguracoes ----------------------------------------------------------------------

TConfiguracoes::TConfiguracoes(ZEVIrAZa* AOwner, const std::string& aSessaoIni)
    : TConfiguracoes(AOwner, aSessaoIni, true) {}

// Owner and section name are set before the parts are created, since a part receives a reference
// to this object and may ask for them. With criarPartes false the parts stay null until
// CriarPartes runs.
TConfiguracoes::TConfiguracoes(ZEVIrAZa* AOwner, const std::string& aSessaoIni, bool criarPartes)
    : FOwner(AOwner), FSessaoIni(aSessaoIni) {
  if (criarPartes) CriarPartes();
}

TConfiguracoes::~TConfiguracoes() = default;

std::unique_ptr<TConfiguracoes> TConfiguracoes::CreateNomearSessao(ZEVIrAZa* AOwner, const std::string& aSessaoIni) {
  return std::make_unique<TConfiguracoes>(AOwner, aSessaoIni);
}

// The Create methods are virtual, but while this class's own constructor runs they resolve to the
// versions below, not to a derived class's. Calling this again replaces the parts and leaves
// references taken earlier dangling.
void TConfiguracoes::CriarPartes() {
  FGeral = CreateGeralConf();
  FWebServices = CreateWebServicesConf();
  FCertificados = CreateCertificadosConf();
  FArquivos = CreateArquivosConf();
  FRespTec = CreateRespTecConf();
}

std::unique_ptr<TGeralConf> TConfiguracoes::CreateGeralConf() { return std::make_unique<TGeralConf>(*this); }
std::unique_ptr<TWebServicesConf> TConfiguracoes::CreateWebServicesConf() {
  return std::make_unique<TWebServicesConf>(*this);
}
std::unique_ptr<TCertificadosConf> TConfiguracoes::CreateCertificadosConf() {
  return std::make_unique<TCertificadosConf>(*this);
}
std::unique_ptr<TArquivosConf> TConfiguracoes::CreateArquivosConf() { return std::make_unique<TArquivosConf>(*this); }
std::unique_ptr<TRespTecConf> TConfiguracoes::CreateRespTecConf() { return std::make_unique<TRespTecConf>(*this); }

// Asked afresh on each call and not cached, because the owner may gain its facade after this tree
// is built. Callers have to test for null.
TDFeSSL* TConfiguracoes::SSL() const { return FOwner ? FOwner->SSLOuNulo() : nullptr; }

// Copies the five parts only: owner, section name and ChaveCryptINI stay those of the target. The
// source is not const because reading its paths can fill in their defaults.
void TConfiguracoes::Assign(TConfiguracoes& o) {
  Geral().Assign(o.Geral());
  WebServices().Assign(o.WebServices());
  Certificados().Assign(o.Certificados());
  Arquivos().Assign(o.Arquivos());
  RespTec().Assign(o.RespTec());
}

// Each part writes its own keys, so a derived part that overrides GravarIni is included here
// without a change.
void TConfiguracoes::GravarIni(u::TMemIniFile& AIni) {
  Geral().GravarIni(AIni);
  WebServices().GravarIni(AIni);
  Certificados().GravarIni(AIni);
  Arquivos().GravarIni(AIni);
  RespTec().GravarIni(AIni);
}

// Values are applied as they are read, with no rollback: an exception in one part leaves the
// earlier parts already changed.
void TConfiguracoes::LerIni(const u::TMemIniFile& AIni) {
  Geral().LerIni(AIni);
  WebServices().LerIni(AIni);
  Certificados().LerIni(AIni);
  Arquivos().LerIni(AIni);
  RespTec().LerIni(AIni);
}

// A missing file and an unreadable one raise the same error, and Params keeps its old lines in
// both cases. A later call to the web-service part's own LerParams replaces what was loaded here.
void TConfiguracoes::LerParams(const std::string& NomeArqParams) {
  auto data = u::FileExists(NomeArqParams) ? u::ReadFileBytes(NomeArqParams) : std::nullopt;
  if (!data) throw EVAZaDFeException("Arquivo de Parâmetro não encontrado: " + NomeArqParams);
  WebServices().Params = Linhas(u::AnyToUtf8(*data));
}

}  // namespace dfe
