#pragma once
// The 44-digit access key, its numeric code and parts, the checks of state,
// municipality and registration numbers, the signature template and the
// small text searches the writers and signers share.
#include <string>
#include <string_view>

#include "dfe/ssl/types.h"
#include "platform/util/datetime.h"
#include "platform/util/types.h"

namespace dfe {

std::string GerarChaveAcesso(int AUF, platform::util::TDateTime ADataEmissao, std::string_view ACNPJ, int ASerie,
                             int ANumero, int AtpEmi, int ACodigo, int AModelo, int ASiteAutorizador = -1);
// A numeric code of 7 or 8 digits from the cryptographic random source that
// is neither a forbidden value nor the document number.
int GerarCodigoDFe(int AnDF, int ADigitos = 8);
bool ValidarCodigoDFe(int AcDF, int AnDF, int ADigitos = 8);
bool GerarDigito(int& Digito, std::string_view chave);
bool ValidarChave(std::string_view chave);
std::string FormatarChaveAcesso(std::string_view AValue);
std::string FormatarNumeroDocumentoFiscal(std::string_view AValue);

std::string ExtrairModeloChaveAcesso(std::string_view AChave);
int ExtrairUFChaveAcesso(std::string_view AChave);
std::string ExtrairCNPJCPFChaveAcesso(std::string_view AChave);
int ExtrairSerieChaveAcesso(std::string_view AChave);
int ExtrairCodigoChaveAcesso(std::string_view AChave);
int ExtrairTipoEmissaoChaveAcesso(std::string_view AChave);
int ExtrairDigitoChaveAcesso(std::string_view AChave);

bool ValidarAAMM(std::string_view AAMM);
bool ValidarCodigoUF(int Codigo);
bool ValidarUF(std::string_view UF);
bool ValidarMunicipio(int Municipio);
bool ValidarIE(std::string_view IE, std::string_view UF);
bool ValidarISUF(std::string_view ISUF);

// SHA-1 of CSRT + key in Windows-1252, in Base64 (28 characters).
std::string CalcularHashCSRT(std::string_view ACSRT, std::string_view AChave);
bool XmlEstaAssinado(std::string_view AXML);
std::string SignatureElement(std::string_view URI, bool AddX509Data, std::string_view IdSignature = {},
                             TSSLDgst Digest = TSSLDgst::dgstSHA1, std::string_view IdSignatureValue = {});
std::string EncontrarURI(std::string_view AXML, std::string_view docElement = {}, std::string_view IdAttr = {});
std::string ObterDFeXML(std::string_view AXML, std::string_view Grupo, std::string_view NameSpace);
// The text without its first group `Grupo` (from "<Grupo>" or "<Grupo " to
// "</Grupo>"): a field of the enclosing group is then never taken from inside
// it, wherever white space puts the tags. Unchanged when there is none.
std::string RetirarGrupo(std::string_view AXML, std::string_view Grupo);

// The city table is built into the program, so APathArqMun is accepted for
// the callers' sake and not read.
std::string ObterNomeMunicipio(int AcMun, std::string& AxUF, std::string_view APathArqMun = {},
                               bool AGerarException = false);
int ObterCodigoMunicipio(std::string_view AxMun, std::string_view AxUF, std::string_view APathArqMun = {});

// The current date-time under a document component's time-zone setting, for
// the state `AUF` of its configuration. A setting other than the machine's own
// zone also becomes the process-wide one, as every later date-time with zone
// must agree with it.
platform::util::TDateTime DataHoraTimeZoneModoDeteccao(const platform::util::TTimeZoneConf& ATimeZoneConf,
                                                       std::string_view AUF);

}  // namespace dfe
