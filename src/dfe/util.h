#pragma once
// The 44-digit access key, its numeric code and parts, the checks of state,
// municipality and registration numbers, the signature template and the
// small text searches the writers and signers share.
#include <string>
#include <string_view>
#include <vector>

#include "dfe/ssl/types.h"
#include "platform/util/dates/datetime.h"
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
// The key a writer puts on a document: the key the document already holds
// (the digits of `AIdAtual`) when it differs from the one computed from its
// fields at most in the check digit, so a document read is written with the key
// it holds; otherwise `AChaveCalculada`.
std::string ChaveMantida(std::string_view AChaveCalculada, std::string_view AIdAtual);
// A document read with a code of zero (00000000) keeps the key it holds, even
// one its fields disagree with: a code drawn for it would give it a new key at
// every writing. True when `ACodigo` is 0 and `AIdAtual` holds a 44-digit key.
bool ChaveLidaSemCodigo(int ACodigo, std::string_view AIdAtual);
std::string FormatarChaveAcesso(std::string_view AValue);
std::string FormatarNumeroDocumentoFiscal(std::string_view AValue);
// A vehicle plate as the layouts write it: its letters and digits, letters in
// capitals ("abc-1d23" is "ABC1D23").
std::string FormatarPlaca(std::string_view APlaca);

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
// What a reader left out of a document: for each element inside the group
// `Grupo` (by local name) that occurs fewer times in `AEscrito` (the model read
// from `ALido`, written again) than in `ALido`, one line "Conteúdo não lido: k
// de n ocorrência(s) de <nome> sem lugar no documento". Elements without
// content (<a/>, <a></a>) are not counted, as writers leave them out.
// A group whose name the written model never holds and that the reader did not
// take is of a later layout than the one read: it gets one line, "Conteúdo não
// lido: grupo <nome> (n ocorrência(s)) de leiaute posterior ao lido, sem lugar
// no documento", and what it holds no line of its own.
// `AIgnorar` names elements a writer derives from its own settings, not from the model.
// Given `ALidos` (the reader's TLeitor::Lidos() for `ALido`), occurrences the
// reader did take into the model and the writer then left out get a line of
// their own, "Conteúdo lido e não mantido: k de n ocorrência(s) de <nome>
// deixada(s) de fora por regra da escrita do documento": the clerk is told
// whether the model had no place for it or a rule of the writer dropped it.
std::vector<std::string> ConteudoNaoMantido(std::string_view ALido, std::string_view AEscrito, std::string_view Grupo,
                                            const std::vector<std::string>& AIgnorar = {},
                                            const std::vector<size_t>* ALidos = nullptr);
// The same lines of "Conteúdo lido e não mantido" when what a writer leaves out
// is known without writing: the elements holding content whose start tags lie
// inside the stretches `ATrechos` ([start, end) places in `ALido`).
std::vector<std::string> ConteudoDeixadoDeFora(std::string_view ALido, std::string_view Grupo,
                                               const std::vector<std::pair<size_t, size_t>>& ATrechos);
// The namespace the first start tag of element `Raiz` (with or without a
// prefix) declares for itself; empty when that tag declares none.
std::string NamespaceDoElemento(std::string_view AXML, std::string_view Raiz);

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
