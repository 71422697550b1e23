/*
 * Builds, checks and takes apart the 44-digit access key of Brazilian fiscal documents, and holds
 * the text searches used around their XML. The key functions share one layout of 1-based
 * positions, so a change in GerarChaveAcesso has to be matched in the Extrair functions and in
 * ValidarChave. The XML functions scan the text without a parser. The last group compares a
 * document as read with the same document written again and reports, by element name, what was
 * lost.
 */
#include "dfe/util.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <map>

#include "dfe/exceptions.h"
#include "dfe/ssl/providers/signature_template.h"
#include "dfe/xml/filters.h"
#include "platform/util/crypto/crypto.h"
#include "platform/util/text/encoding.h"
#include "platform/util/brazil/ibge.h"
#include "platform/util/brazil/ie_validator.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"
#include "platform/util/brazil/validators.h"

namespace dfe {

namespace pu = platform::util;

namespace {

// Codes that ValidarCodigoDFe refuses: repeated digits and runs. 123456 is 0123456 without its
// leading zero. The loop there counts to 20, so both tables have to keep that size.
constexpr int kCodigosInvalidos7[20] = {0,       1111111, 2222222, 3333333, 4444444, 5555555, 6666666,
                                        7777777, 8888888, 9999999, 1234567, 2345678, 3456789, 4567890,
                                        5678901, 6789012, 7890123, 8901234, 9012345, 123456};
constexpr int kCodigosInvalidos8[20] = {0,        11111111, 22222222, 33333333, 44444444, 55555555, 66666666,
                                        77777777, 88888888, 99999999, 12345678, 23456789, 34567890, 45678901,
                                        56789012, 67890123, 78901234, 89012345, 90123456, 1234567};

// Codes whose last digit fails the calculation in ValidarMunicipio. For 2201919 the sum is
// 2+4+0+2+9+2 = 19, which asks for a 1 and not a 9.
constexpr int kMunicipiosExcecao[] = {2201919, 2202251, 2201988, 2611533, 3117836, 3152131, 4305871, 5203939, 5203962};

// The dots on both sides make a search match whole codes: 1 becomes ".1." and is not found inside
// ".12." or ".31.". A new entry needs its dots too.
constexpr std::string_view kCodigosUF = ".12.27.16.13.29.23.53.32.52.21.51.50.31.15.25.41.26.22.33.24.43.11.14.42.35.28.17.90.91.";
constexpr std::string_view kSiglasUF = ".AC.AL.AP.AM.BA.CE.DF.ES.GO.MA.MT.MS.MG.PA.PB.PR.PE.PI.RJ.RN.RS.RO.RR.SC.SP.SE.TO.EX.";

std::string Zeros(int64_t n, size_t w) { return pu::PadLeft(std::to_string(n), w, '0'); }

// Digits [pos, pos+len) of the key, 1-based as the layout counts them; empty when short.
std::string Trecho(const std::string& digitos, size_t pos, size_t len) {
  if (digitos.size() < pos - 1 + len) return {};
  return digitos.substr(pos - 1, len);
}

int Numero(const std::string& s) { return s.empty() ? 0 : pu::StrToIntDef(s, 0); }

// A key too short gives 0, which matches none of the models tested below and so takes the general
// layout.
int ModeloChave(const std::string& digitos) { return Numero(Trecho(digitos, 21, 2)); }

}  // namespace

// ---- Access key -----------------------------------------------------------

std::string GerarChaveAcesso(int AUF, pu::TDateTime ADataEmissao, std::string_view ACNPJ, int ASerie, int ANumero,
                             int AtpEmi, int ACodigo, int AModelo, int ASiteAutorizador) {
  // Both -1 and 0 draw a random code, as -1 becomes 0 first. A value below -1 passes these two
  // lines and is written as zeros.
  if (ACodigo == -1) ACodigo = 0;
  if (ACodigo == 0) ACodigo = GerarCodigoDFe(ANumero, 8);
  if (ACodigo < -1) ACodigo = 0;

  // These parts are 2+4+14+2+3+9+1 = 35 digits wide, so the code part has to bring 8 more for the
  // 43 that GerarDigito sums. An 11-digit CPF in ACNPJ gets three zeros in front, which is why
  // ExtrairCNPJCPFChaveAcesso reads it from position 10.
  std::string chave = Zeros(AUF, 2) + pu::FormatDateTime("yymm", ADataEmissao) +
                      pu::PadLeft(pu::OnlyNumber(ACNPJ), 14, '0') + Zeros(AModelo, 2) + Zeros(ASerie, 3) +
                      Zeros(ANumero, 9) + Zeros(AtpEmi, 1);
  if (ASiteAutorizador == -1)
    chave += Zeros(ACodigo, 8);
  else
    chave += Zeros(ASiteAutorizador, 1) + Zeros(ACodigo, 7);

  int digito = 0;
  GerarDigito(digito, chave);
  return chave + std::to_string(digito);
}

std::string ChaveMantida(std::string_view AChaveCalculada, std::string_view AIdAtual) {
  const std::string atual = pu::OnlyNumber(AIdAtual);
  // Position 44 is left out of the comparison, so a key read with another check digit is kept as
  // it was. AChaveCalculada, unlike AIdAtual, is not stripped of other characters and has to be 44
  // digits already.
  if (atual.size() == 44 && AChaveCalculada.size() == 44 && atual.compare(0, 43, AChaveCalculada.substr(0, 43)) == 0)
    return atual;
  return std::string(AChaveCalculada);
}

// GerarChaveAcesso draws a random code for 0, so this tells apart the case where a full key was
// already read.
bool ChaveLidaSemCodigo(int ACodigo, std::string_view AIdAtual) {
  return ACodigo == 0 && pu::OnlyNumber(AIdAtual).size() == 44;
}

int GerarCodigoDFe(int AnDF, int ADigitos) {
  // Draws from 0 up to, not including, the number of ADigitos nines.
  const uint32_t limite = ADigitos == 7 ? 9999999u : 99999999u;
  // The largest multiple of limite that fits: for 8 digits 42 * 99999999 = 4199999958. Draws from
  // there up are thrown back, as they would make the low remainders more frequent.
  const uint32_t teto = UINT32_MAX - UINT32_MAX % limite;  // no bias from the modulo
  for (;;) {
    std::string bytes = pu::RandomBytes(4);
    uint32_t r;
    std::memcpy(&r, bytes.data(), sizeof r);
    if (r >= teto) continue;
    int codigo = static_cast<int>(r % limite);
    // The loop ends because only the document number and the 20 table values are refused, out of
    // millions.
    if (ValidarCodigoDFe(codigo, AnDF, ADigitos)) return codigo;
  }
}

// The document number itself is refused as a code. An ADigitos other than 7 is checked against the
// 8-digit table.
bool ValidarCodigoDFe(int AcDF, int AnDF, int ADigitos) {
  if (AcDF == AnDF) return false;
  const int* tabela = ADigitos == 7 ? kCodigosInvalidos7 : kCodigosInvalidos8;
  for (int i = 0; i < 20; ++i)
    if (tabela[i] == AcDF) return false;
  return true;
}

// Modulo 11 with the weights 2 to 9 repeating from the right. For 43 ones the weights add up to
// 229, 229 % 11 is 9 and the digit is 11 - 9 = 2. Fewer than 43 digits leave 0 in Digito and
// return false; more give the digit of the first 43 and still return false.
bool GerarDigito(int& Digito, std::string_view chave) {
  static constexpr std::string_view kPesos = "4329876543298765432987654329876543298765432";
  std::string digitos = pu::OnlyNumber(chave);
  Digito = 0;
  if (digitos.size() < 43) return false;
  int soma = 0;
  for (size_t i = 0; i < 43; ++i) soma += (digitos[i] - '0') * (kPesos[i] - '0');
  int r = soma % 11;
  // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit, so both become 0.
  Digito = r < 2 ? 0 : 11 - r;
  return digitos.size() == 43;
}

// The length is tested first because the later steps index up to digit 44. The length of the
// extracted document, 11 or 14, then decides between the CPF and the CNPJ check. Model, series and
// number are not tested for themselves, and an exception on the way counts as invalid.
bool ValidarChave(std::string_view chave) {
  try {
    std::string digitos = pu::OnlyNumber(chave);
    if (digitos.size() != 44) return false;
    int digito = 0;
    if (!GerarDigito(digito, digitos.substr(0, 43))) return false;
    if (digito != digitos[43] - '0') return false;
    if (!ValidarCodigoUF(Numero(digitos.substr(0, 2)))) return false;
    if (!ValidarAAMM(digitos.substr(2, 4))) return false;
    std::string doc = ExtrairCNPJCPFChaveAcesso(digitos);
    return doc.size() == 11 ? ValidarCPF(doc) : ValidarCNPJ(doc);
  } catch (const std::exception&) {
    return false;
  }
}

std::string FormatarChaveAcesso(std::string_view AValue) {
  std::string digitos = pu::OnlyNumber(AValue);
  std::string r;
  // 44 digits give eleven groups, starting at 1, 5 and so on up to 41; the blank after the last
  // one is trimmed below.
  for (size_t inicio = 1; inicio < digitos.size(); inicio += 4) r += digitos.substr(inicio - 1, 4) + " ";
  return pu::TrimRight(r);
}

std::string FormatarNumeroDocumentoFiscal(std::string_view AValue) {
  // "1234" is padded to 000001234 and comes out as 000.001.234.
  std::string s = pu::PadLeft(pu::Trim(AValue), 9, '0');
  return s.substr(0, 3) + "." + s.substr(3, 3) + "." + s.substr(6, 3);
}

std::string FormatarPlaca(std::string_view APlaca) {
  std::string r;
  for (const char c : APlaca) {
    // isalnum and toupper need the value of an unsigned char; a negative char from accented text
    // would be undefined behaviour.
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) r += static_cast<char>(std::toupper(u));
  }
  return r;
}

std::string ExtrairModeloChaveAcesso(std::string_view AChave) {
  // Reads positions 21 and 22 of the text as given, without dropping other characters as the
  // functions below do, so AChave has to begin with the key itself.
  if (AChave.size() < 22) return {};
  return std::string(AChave.substr(20, 2));
}

int ExtrairUFChaveAcesso(std::string_view AChave) { return Numero(Trecho(pu::OnlyNumber(AChave), 1, 2)); }

int ExtrairSerieChaveAcesso(std::string_view AChave) {
  std::string d = pu::OnlyNumber(AChave);
  // Model 59 has nine digits here, positions 23 to 31, where the others have three.
  return Numero(ModeloChave(d) == 59 ? Trecho(d, 23, 9) : Trecho(d, 23, 3));
}

int ExtrairTipoEmissaoChaveAcesso(std::string_view AChave) {
  std::string d = pu::OnlyNumber(AChave);
  // In model 59 position 35 does not hold an emission type, so the answer is 0.
  if (ModeloChave(d) == 59) return 0;
  return Numero(Trecho(d, 35, 1));
}

int ExtrairCodigoChaveAcesso(std::string_view AChave) {
  std::string d = pu::OnlyNumber(AChave);
  int modelo = ModeloChave(d);
  // These models have one digit in position 36 ahead of the code, as GerarChaveAcesso writes it
  // when ASiteAutorizador is given, so the code is the 7 digits from 37. Model 59 has 6 digits
  // from 38 and the rest 8 from 36.
  if (modelo == 62 || modelo == 66 || modelo == 99) return Numero(Trecho(d, 37, 7));
  if (modelo == 59) return Numero(Trecho(d, 38, 6));
  return Numero(Trecho(d, 36, 8));
}

int ExtrairDigitoChaveAcesso(std::string_view AChave) {
  std::string d = pu::OnlyNumber(AChave);
  // This is the last digit of whatever is there, and the check digit only when the key is whole.
  return d.empty() ? 0 : d.back() - '0';
}

std::string ExtrairCNPJCPFChaveAcesso(std::string_view AChave) {
  std::string d = pu::OnlyNumber(AChave);
  // The 14 places from 7 hold a CNPJ, or a CPF behind three zeros. Models 55, 65 and 58 tell a CPF
  // by the series, limits included: model 55 with series 920 gives the 11 digits from 10, with
  // series 909 the 14 from 7. Under emission type 3, models 55 and 65 go by position 30 instead,
  // the fifth digit of the number, and model 57 is taken as a CPF.
  int modelo = ModeloChave(d);
  int serie = Numero(Trecho(d, 23, 3));
  int tpEmis = Numero(Trecho(d, 35, 1));
  bool cpf = false;
  if (modelo == 55 || modelo == 65) {
    if (tpEmis == 3)
      cpf = Trecho(d, 30, 1) == "2";
    else
      cpf = serie >= 910 && serie <= 969;
  } else if (modelo == 57) {
    cpf = tpEmis == 3;
  } else if (modelo == 58) {
    cpf = serie >= 920 && serie <= 969;
  }
  return cpf ? Trecho(d, 10, 11) : Trecho(d, 7, 14);
}

// ---- Codes and registrations ------------------------------------------------

bool ValidarAAMM(std::string_view AAMM) {
  // The year may be any two digits; only the month has a range.
  if (AAMM.size() != 4 || !pu::IsAllDigits(AAMM)) return false;
  int mes = Numero(std::string(AAMM.substr(2, 2)));
  return mes >= 1 && mes <= 12;
}

bool ValidarCodigoUF(int Codigo) {
  return kCodigosUF.find("." + std::to_string(Codigo) + ".") != std::string_view::npos;
}

bool ValidarUF(std::string_view UF) {
  if (UF.empty()) return false;
  // Case counts: "SP" is found, "sp" is not.
  return kSiglasUF.find("." + std::string(UF) + ".") != std::string_view::npos;
}

bool ValidarMunicipio(int Municipio) {
  // Has to come first: 99 is not in kCodigosUF, so the checks below would refuse it.
  if (Municipio == 9999999) return true;
  std::string s = std::to_string(Municipio);
  for (int excecao : kMunicipiosExcecao) {
    // A code that shares its first six digits with an exception passes only if it is a listed
    // code: 2201919 does, while 2201911, whose digit the calculation would accept, does not.
    if (std::to_string(excecao).substr(0, 6) == s.substr(0, 6)) {
      for (int e : kMunicipiosExcecao)
        if (e == Municipio) return true;
      return false;
    }
  }
  if (s.size() != 7 || Municipio < 0) return false;
  if (!ValidarCodigoUF(Numero(s.substr(0, 2)))) return false;
  if (s.substr(2, 4) == "0000") return false;
  // The digits of each product are added up, and the weight 0 keeps the check digit out of the
  // sum. For 3550308 that is 3+1+5+0+3+0 = 12, remainder 2, so 10 - 2 = 8 is expected and found.
  static constexpr int kPesos[7] = {1, 2, 1, 2, 1, 2, 0};
  int soma = 0;
  for (size_t i = 0; i < 7; ++i) {
    int p = (s[i] - '0') * kPesos[i];
    soma += p / 10 + p % 10;
  }
  int resto = soma % 10;
  int esperado = resto == 0 ? 0 : 10 - resto;
  return esperado == s[6] - '0';
}

// ValidarDocumentoIE returns the reason for a refusal, so an empty text means valid.
bool ValidarIE(std::string_view IE, std::string_view UF) { return pu::ValidarDocumentoIE(IE, UF).empty(); }

bool ValidarISUF(std::string_view ISUF) {
  std::string d = pu::OnlyNumber(ISUF);
  if (d.size() < 9) return false;
  int soma = 0;
  // The weights run from 9 down to 2. A sum with remainder 4 asks for 7; remainders 0 and 1 give
  // 11 and 10, which become 0. Digits after the ninth are not looked at.
  for (size_t i = 0; i < 8; ++i) soma += (d[i] - '0') * static_cast<int>(9 - i);
  int esperado = 11 - soma % 11;
  if (esperado > 9) esperado = 0;
  return esperado == d[8] - '0';
}

// ---- Hash, signature and element searches -----------------------------------

std::string CalcularHashCSRT(std::string_view ACSRT, std::string_view AChave) {
  // ACSRT goes first and the key second; both this order and the one-byte encoding decide the
  // hash.
  std::string texto = pu::Utf8ToWin1252(std::string(ACSRT) + std::string(AChave));
  return pu::EncodeBase64(pu::SHA1(texto));
}

// The name has to follow '<' directly, so a signature under a prefix, such as ds:Signature, is not
// seen.
bool XmlEstaAssinado(std::string_view AXML) { return pu::LowerCase(AXML).find("<signature") != std::string::npos; }

// One template and one search serve the signers and the document writers.
std::string SignatureElement(std::string_view URI, bool AddX509Data, std::string_view IdSignature, TSSLDgst Digest,
                             std::string_view IdSignatureValue) {
  return ssl_detail::SignatureElement(std::string(URI), AddX509Data, std::string(IdSignature), Digest,
                                      std::string(IdSignatureValue));
}

std::string EncontrarURI(std::string_view AXML, std::string_view docElement, std::string_view IdAttr) {
  return ssl_detail::EncontrarURI(std::string(AXML), std::string(docElement), std::string(IdAttr));
}

std::string RetirarGrupo(std::string_view AXML, std::string_view Grupo) {
  // The name is tried with '>' and then with a blank after it, so that NFe does not match NFeProc.
  // Only one group is removed, and without an end tag the text comes back unchanged.
  const std::string abre = "<" + std::string(Grupo);
  size_t ini = AXML.find(abre + ">");
  if (ini == std::string_view::npos) ini = AXML.find(abre + " ");
  if (ini == std::string_view::npos) return std::string(AXML);
  const std::string fecha = "</" + std::string(Grupo) + ">";
  const size_t fim = AXML.find(fecha, ini);
  if (fim == std::string_view::npos) return std::string(AXML);
  return std::string(AXML.substr(0, ini)) + std::string(AXML.substr(fim + fecha.size()));
}

std::string ObterDFeXML(std::string_view AXML, std::string_view Grupo, std::string_view NameSpace) {
  std::string declaracao;
  size_t d1 = AXML.find("<?xml");
  if (d1 != std::string_view::npos) {
    size_t d2 = AXML.find("?>", d1);
    if (d2 != std::string_view::npos) declaracao = std::string(AXML.substr(d1, d2 + 2 - d1));
  }
  std::string grupo(Grupo);

  // The element with a namespace of its own is taken as it stands.
  std::string comNs = pu::RetornarConteudoEntre(AXML, "<" + grupo + " xmlns", "</" + grupo + ">");
  // Only a start tag with xmlns right after the name comes this way, and it keeps its attributes.
  if (!comNs.empty()) return declaracao + "<" + grupo + " xmlns" + comNs + "</" + grupo + ">";

  // Otherwise the content of the element under any prefix, given the namespace.
  size_t pos = 0;
  while ((pos = AXML.find('<', pos)) != std::string_view::npos) {
    size_t nomeIni = pos + 1;
    size_t nomeFim = AXML.find_first_of(" \t\r\n/>", nomeIni);
    if (nomeFim == std::string_view::npos) break;
    std::string_view nome = AXML.substr(nomeIni, nomeFim - nomeIni);
    size_t doisPontos = nome.find(':');
    std::string_view local = doisPontos == std::string_view::npos ? nome : nome.substr(doisPontos + 1);
    // An end tag gives an empty name here, as its slash stops the search for the end of the name.
    if (local == grupo && !nome.empty() && nome[0] != '/') {
      size_t fimAbre = AXML.find('>', nomeFim);
      if (fimAbre == std::string_view::npos) break;
      // The end tag is looked for under the same prefix. The new start tag holds NameSpace alone:
      // other attributes of the old one are dropped, while prefixes inside the content stay.
      std::string fecha = "</" + std::string(nome) + ">";
      size_t fim = AXML.find(fecha, fimAbre);
      if (fim == std::string_view::npos) break;
      std::string conteudo(AXML.substr(fimAbre + 1, fim - fimAbre - 1));
      return declaracao + "<" + grupo + " xmlns=\"" + std::string(NameSpace) + "\">" + conteudo + "</" + grupo + ">";
    }
    // Goes on just past this '<', so nested elements are looked at too.
    pos = nomeIni;
  }
  return {};
}

// ---- Cities and time -------------------------------------------------------

std::string ObterNomeMunicipio(int AcMun, std::string& AxUF, std::string_view /*APathArqMun*/, bool AGerarException) {
  AxUF.clear();
  // The first two of seven digits are the state: 3550308 / 100000 = 35. An unknown state or city
  // gives an empty name without an exception; AGerarException concerns only failures of the lookup
  // itself.
  if (!ValidarCodigoUF(AcMun / 100000)) return {};
  try {
    const pu::TCidadeIBGE* c = pu::TCidadesIBGE::Instance().BuscarPorCodigo(AcMun);
    if (!c) return {};
    AxUF = c->UF;
    return c->Municipio;
  } catch (const std::exception& e) {
    if (AGerarException) throw EVAZaDFeException(e.what());
    AxUF.clear();
    return {};
  }
}

int ObterCodigoMunicipio(std::string_view AxMun, std::string_view AxUF, std::string_view /*APathArqMun*/) {
  try {
    auto achadas = pu::TCidadesIBGE::Instance().BuscarPorNome(AxMun, AxUF, false);
    // Of several matches the first counts. 0 stands both for not found and for a failed lookup.
    return achadas.empty() ? 0 : achadas.front()->Codigo;
  } catch (const std::exception&) {
    return 0;
  }
}

pu::TDateTime DataHoraTimeZoneModoDeteccao(const pu::TTimeZoneConf& ATimeZoneConf, std::string_view AUF) {
  // The system mode returns before the process time zone is set and leaves AUF unused.
  if (ATimeZoneConf.ModoDeteccao() == pu::TTimeZoneModoDeteccao::tzSistema) return pu::Now();
  pu::SetProcessTimeZone(ATimeZoneConf);
  return pu::NowInUF(ATimeZoneConf, AUF);
}

namespace {
// The name is a view into the scanned text, so that text has to outlive the list. Ordering by name
// and then place puts equal names in one run.
struct TElementoNomeado {
  std::string_view nome;
  size_t pos;
  bool operator<(const TElementoNomeado& o) const { return nome != o.nome ? nome < o.nome : pos < o.pos; }
};

// Each element holding content whose start tag lies in [de, ate) of `xml`,
// by name (without prefix) and place of that tag, in text order.
template <class F>
void ParaCadaElementoEntre(std::string_view xml, size_t de, size_t ate, F&& f) {
  for (size_t p = xml.find('<', de); p != std::string_view::npos && p < ate; p = xml.find('<', p + 1)) {
    const size_t q = p + 1;
    if (xml[q] == '/' || xml[q] == '?' || xml[q] == '!') continue;
    const size_t e = xml.find_first_of(" \t\r\n/>", q);
    const size_t gt = e == std::string_view::npos ? e : xml.find('>', e);
    // A start tag cut off by the end of the text ends the walk. Elements without content are
    // passed over, in the short form as well as with a start tag followed at once by an end tag,
    // so a change between the two forms is not counted as a loss.
    if (gt == std::string_view::npos) break;
    if (xml[gt - 1] == '/' || xml.substr(gt + 1, 2) == "</") continue;
    std::string_view nome = xml.substr(q, e - q);
    if (auto dp = nome.find(':'); dp != std::string_view::npos) nome = nome.substr(dp + 1);
    f(nome, p);
  }
}

// The same inside the group.
template <class F>
void ParaCadaElemento(std::string_view xml, std::string_view grupo, F&& f) {
  // Runs from the first tag that begins with the name to the last end tag. Starting at ini + 1
  // leaves out the group's own tag, and a missing start or end means that f is not called.
  const size_t ini = xml.find("<" + std::string(grupo));
  const size_t fim = xml.rfind("</" + std::string(grupo) + ">");
  if (ini == std::string_view::npos || fim == std::string_view::npos || fim < ini) return;
  ParaCadaElementoEntre(xml, ini + 1, fim, f);
}

// The same, sorted by name: views into `xml`, no copy per element.
std::vector<TElementoNomeado> ElementosDoGrupo(std::string_view xml, std::string_view grupo) {
  std::vector<TElementoNomeado> n;
  ParaCadaElemento(xml, grupo, [&](std::string_view nome, size_t p) { n.push_back({nome, p}); });
  std::sort(n.begin(), n.end());
  return n;
}

// In spite of its name this is a less-than, on the name alone, under which all places of one name
// are equal. A list sorted by operator< is in this order too, as the binary searches need.
bool MesmoNome(const TElementoNomeado& a, const TElementoNomeado& b) { return a.nome < b.nome; }

// A group the model written again never names, and the reader did not take,
// belongs to a later layout than the one read (a tax group of a reform, say):
// named once, with what it holds left out of the counts by name.
void GruposDeLeiautePosterior(std::string_view xml, const std::vector<TElementoNomeado>& escritos,
                              std::vector<TElementoNomeado>& lidos, const std::vector<size_t>* ALidos,
                              std::vector<std::string>& r) {
  struct TTrecho {
    size_t ini, fim;
    std::string_view nome;
  };
  std::vector<TTrecho> trechos;
  for (const auto& l : lidos) {
    // A name that occurs anywhere in the written text is left to the counts by name, and so is an
    // element the reader took. ALidos is searched by halves and has to be sorted.
    if (std::binary_search(escritos.begin(), escritos.end(), l, MesmoNome)) continue;
    if (ALidos && std::binary_search(ALidos->begin(), ALidos->end(), l.pos)) continue;
    const size_t gt = xml.find('>', l.pos);
    const size_t filho = gt == std::string_view::npos ? gt : xml.find('<', gt);
    if (filho == std::string_view::npos || xml.substr(filho, 2) == "</") continue;  // a value, not a group
    // l.nome has no prefix, so a group written with one finds no end tag here and stays in the
    // counts.
    const size_t fim = xml.find("</" + std::string(l.nome) + ">", gt);
    if (fim != std::string_view::npos) trechos.push_back({l.pos, fim, l.nome});
  }
  if (trechos.empty()) return;
  std::sort(trechos.begin(), trechos.end(), [](const TTrecho& a, const TTrecho& b) { return a.ini < b.ini; });
  // Keeps the outermost groups. With spans 10-90, 20-40 and 95-120, sorted by start, the second
  // begins before 90 and is dropped.
  std::vector<TTrecho> externos;
  for (const auto& t : trechos)
    if (externos.empty() || t.ini > externos.back().fim) externos.push_back(t);
  // The spans kept do not overlap, so only the last one that starts at or before p can hold it.
  auto dentro = [&](size_t p) {
    auto it =
        std::upper_bound(externos.begin(), externos.end(), p, [](size_t v, const TTrecho& t) { return v < t.ini; });
    return it != externos.begin() && p <= std::prev(it)->fim;
  };
  // Takes these groups and what they hold off the list, so the caller does not report them again.
  // The order of the rest is kept, which the caller's walk relies on.
  lidos.erase(std::remove_if(lidos.begin(), lidos.end(), [&](const TElementoNomeado& e) { return dentro(e.pos); }),
              lidos.end());
  std::vector<std::string_view> nomes;
  for (const auto& t : externos) nomes.push_back(t.nome);
  std::sort(nomes.begin(), nomes.end());
  for (auto n = nomes.begin(); n != nomes.end();) {
    const auto fim = std::upper_bound(n, nomes.end(), *n);
    r.push_back("Conteúdo não lido: grupo <" + std::string(*n) + "> (" + std::to_string(fim - n) +
                " ocorrência(s)) de leiaute posterior ao lido, sem lugar no documento");
    n = fim;
  }
}
}  // namespace

// Compares how often each name occurs with content in the two texts; values are not compared, so a
// changed value goes unreported. ALidos holds the sorted places in ALido of the elements the
// reader took, and is null when there is no such account.
std::vector<std::string> ConteudoNaoMantido(std::string_view ALido, std::string_view AEscrito, std::string_view Grupo,
                                            const std::vector<std::string>& AIgnorar,
                                            const std::vector<size_t>* ALidos) {
  std::vector<std::string> r;
  const auto escritos = ElementosDoGrupo(AEscrito, Grupo);
  auto lidos = ElementosDoGrupo(ALido, Grupo);
  GruposDeLeiautePosterior(ALido, escritos, lidos, ALidos, r);
  // Both sorted by name: one walk through each, in name order.
  auto e = escritos.begin();
  for (auto l = lidos.begin(); l != lidos.end();) {
    const std::string_view nome = l->nome;
    const auto inicio = l;
    auto fimLido = std::upper_bound(l, lidos.end(), *l, MesmoNome);
    const int n = static_cast<int>(fimLido - l);
    l = fimLido;
    // e only moves forward, as both lists are in name order. A name missing from escritos gives an
    // empty run, that is 0 kept.
    e = std::lower_bound(e, escritos.end(), *inicio, MesmoNome);
    auto fimEscrito = std::upper_bound(e, escritos.end(), *inicio, MesmoNome);
    const int mantidos = static_cast<int>(fimEscrito - e);
    e = fimEscrito;
    if (mantidos >= n || std::find(AIgnorar.begin(), AIgnorar.end(), nome) != AIgnorar.end()) continue;
    const int faltam = n - mantidos;
    // Without the reader's account, none of it counts as read.
    int naoLidos = faltam;
    if (ALidos) {
      naoLidos = 0;
      for (auto i = inicio; i != fimLido; ++i)
        naoLidos += std::binary_search(ALidos->begin(), ALidos->end(), i->pos) ? 0 : 1;
    }
    // Missing ones count first as not read, up to the number the reader passed over, and the rest
    // as left out by the writing. With 5 read, 3 written and 1 passed over, 2 are missing, one of
    // each kind. The minimum matters when more were passed over than are missing.
    const int semLugar = std::min(faltam, naoLidos);
    const std::string deN = " de " + std::to_string(n) + " ocorrência(s) de <" + std::string(nome) + ">";
    if (semLugar > 0) r.push_back("Conteúdo não lido: " + std::to_string(semLugar) + deN + " sem lugar no documento");
    if (faltam > semLugar)
      r.push_back("Conteúdo lido e não mantido: " + std::to_string(faltam - semLugar) + deN +
                  " deixada(s) de fora por regra da escrita do documento");
  }
  return r;
}

// ATrechos are stretches of ALido, end excluded, whose content was left out. They should not
// overlap, as an element lying in two of them is counted twice.
std::vector<std::string> ConteudoDeixadoDeFora(std::string_view ALido, std::string_view Grupo,
                                               const std::vector<std::pair<size_t, size_t>>& ATrechos) {
  struct TConta {
    std::string_view nome;
    int fora = 0, n = 0;
  };
  // The few names left out first; then one walk counts them all.
  std::vector<TConta> contas;
  auto conta = [&](std::string_view nome) {
    for (auto& c : contas)
      if (c.nome == nome) return &c;
    // The cast gives both returns the type TConta*, which the deduced return type needs. The
    // pointer is good only until contas grows, so the callers use it at once.
    return static_cast<TConta*>(nullptr);
  };
  for (const auto& [ini, fim] : ATrechos)
    ParaCadaElementoEntre(ALido, ini, fim, [&](std::string_view nome, size_t) {
      TConta* c = conta(nome);
      if (!c) c = &contas.emplace_back(TConta{nome});
      ++c->fora;
    });
  if (contas.empty()) return {};
  // Counts only the names found above, now over the whole group, for the second number of a
  // message such as "2 de 5".
  ParaCadaElemento(ALido, Grupo, [&](std::string_view nome, size_t) {
    if (TConta* c = conta(nome)) ++c->n;
  });
  std::sort(contas.begin(), contas.end(), [](const TConta& a, const TConta& b) { return a.nome < b.nome; });
  std::vector<std::string> r;
  for (const auto& c : contas)
    r.push_back("Conteúdo lido e não mantido: " + std::to_string(c.fora) + " de " + std::to_string(c.n) +
                " ocorrência(s) de <" + std::string(c.nome) + "> deixada(s) de fora por regra da escrita do documento");
  return r;
}

std::string NamespaceDoElemento(std::string_view AXML, std::string_view Raiz) {
  const std::string nome(Raiz);
  for (size_t p = AXML.find(nome); p != std::string_view::npos; p = AXML.find(nome, p + 1)) {
    // The character after the name has to end it, so NFe is not found in NFeProc.
    const size_t depois = p + nome.size();
    if (depois >= AXML.size() || (AXML[depois] != ' ' && AXML[depois] != '>' && AXML[depois] != '\t' &&
                                  AXML[depois] != '\r' && AXML[depois] != '\n' && AXML[depois] != '/'))
      continue;
    // The start tag: "<" + name, or "<" + prefix + ":" + name.
    std::string prefixo;
    size_t lt = p;
    if (p > 0 && AXML[p - 1] == ':') {
      lt = AXML.rfind('<', p);
      if (lt == std::string_view::npos) continue;
      // For "<ns:NFe" p is 4 and lt is 0, so the prefix is the 2 characters from 1. An end tag
      // leaves a slash in the prefix and is refused by the next test.
      prefixo = std::string(AXML.substr(lt + 1, p - lt - 2));
      if (prefixo.find_first_of(" /<>") != std::string::npos) continue;
    } else {
      // Without a prefix the '<' has to stand right before the name, which rules out end tags as
      // well.
      if (p == 0 || AXML[p - 1] != '<') continue;
      lt = p - 1;
    }
    const size_t gt = AXML.find('>', lt);
    if (gt == std::string_view::npos) return {};
    const std::string_view tag = AXML.substr(lt, gt - lt);
    const std::string attr = prefixo.empty() ? "xmlns" : "xmlns:" + prefixo;
    // Wants the declaration of this very prefix: '=' has to follow and a blank or line break to
    // come before, so xmlns matches neither xmlns:ds nor the tail of a longer attribute name.
    for (size_t a = tag.find(attr); a != std::string_view::npos; a = tag.find(attr, a + 1)) {
      size_t q = a + attr.size();
      while (q < tag.size() && (tag[q] == ' ' || tag[q] == '\t')) ++q;
      if (q >= tag.size() || tag[q] != '=' || (a > 0 && tag[a - 1] != ' ' && tag[a - 1] != '\t' &&
                                                 tag[a - 1] != '\r' && tag[a - 1] != '\n'))
        continue;
      const size_t aspa = tag.find_first_of("\"'", q);
      if (aspa == std::string_view::npos) return {};
      const size_t fim = tag.find(tag[aspa], aspa + 1);
      if (fim == std::string_view::npos) return {};
      return std::string(tag.substr(aspa + 1, fim - aspa - 1));
    }
    // The first start tag of that name decides. A namespace inherited from an enclosing element is
    // not looked up and gives an empty text.
    return {};
  }
  return {};
}

}  // namespace dfe
