#pragma once
// Code tables of the MDF-e layout: each enumeration with the code its XML
// carries, the service names of the service address table and the schemas
// validated against. The shared tables (environment, emission form, vehicle
// kinds, units, event types...) are in dfe/code_tables.h. Every function is
// pure: an unknown code sets ok false and gives the table's first member; a
// member without a code gives "".
#include <string>
#include <string_view>

#include "dfe/code_tables.h"

namespace mdfe {

// Stage the MDF-e component reports while it works; no codes.
enum class TStatusVAZaMDFe {
  stMDFeIdle, stMDFeStatusServico, stMDFeRecepcao, stMDFeRetRecepcao, stMDFeConsulta, stMDFeRecibo,
  stMDFeEmail, stMDFeEvento, stMDFeDistDFeInt, stMDFeEnvioWebService
};

enum class TVersaoMDFe { ve100, ve300 };

enum class TSchemaMDFe {
  schErro, schMDFe, schEventoMDFe, schconsReciMDFe, schconsSitMDFe, schconsStatServMDFe,
  schmdfeModalAereo, schmdfeModalAquaviario, schmdfeModalFerroviario, schmdfeModalRodoviario,
  schevCancMDFe, schevEncMDFe, schevIncCondutorMDFe, schdistDFeInt, schconsMDFeNaoEnc,
  schevInclusaoDFeMDFe, schevPagtoOperMDFe, schevConfirmaServMDFe, schevAlteracaoPagtoServMDFe
};

enum class TLayOutMDFe {
  LayMDFeRecepcao, LayMDFeRetRecepcao, LayMDFeConsulta, LayMDFeStatusServico, LayMDFeEvento,
  LayMDFeConsNaoEnc, LayMDFeDistDFeInt, LayMDFeRecepcaoSinc, LayMDFeURLQRCode, LayURLConsultaMDFe
};

enum class TTpEmitenteMDFe { teTransportadora, teTranspCargaPropria, teTranspCTeGlobalizado };
enum class TModalMDFe { moRodoviario, moAereo, moAquaviario, moFerroviario };
enum class TTransportadorMDFe { ttNenhum, ttETC, ttTAC, ttCTC };
enum class TRspSegMDFe { rsEmitente, rsTomadorServico };
enum class TCarga {
  tcGranelSolido, tcGranelLiquido, tcFrigorificada, tcConteinerizada, tcCargaGeral, tcNeogranel,
  tcPerigosaGranelSolido, tcPerigosaGranelLiquido, tcPerigosaCargaFrigorificada, tcPerigosaConteinerizada,
  tcPerigosaCargaGeral
};
enum class TIndPag { ipVista, ipPrazo };
enum class TComp { tcValePedagio, tcImpostos, tcDespesas, tcOutros };
enum class TtpValePed { tvpNenhum, tvpTAG, tvpCupom, tvpCartao };
enum class TcategCombVeic {
  tcNenhum, tcVeicCom2Eixos, tcVeicCom3Eixos, tcVeicCom4Eixos, tcVeicCom5Eixos, tcVeicCom6Eixos,
  tcVeicCom7Eixos, tcVeicCom8Eixos, tcVeicCom9Eixos, tcVeicCom10Eixos, tcVeicComAcima10Eixos
};
enum class TtpAntecip { taNenhum, taNaoPermiteAntecipar, taPermiteAntecipar, taPermiteAnteciparComConfirmacao };

std::string TpEmitenteToStr(TTpEmitenteMDFe t);
TTpEmitenteMDFe StrToTpEmitente(bool& ok, std::string_view s);
std::string ModalToStr(TModalMDFe t);
TModalMDFe StrToModal(bool& ok, std::string_view s);
std::string TTransportadorToStr(TTransportadorMDFe t);
TTransportadorMDFe StrToTTransportador(bool& ok, std::string_view s);
std::string RspSeguroMDFeToStr(TRspSegMDFe t);
TRspSegMDFe StrToRspSeguroMDFe(bool& ok, std::string_view s);
// The word the DAMDFE prints.
std::string RspSeguroMDFeToStrText(TRspSegMDFe t);
std::string TCargaToStr(TCarga t);
TCarga StrToTCarga(bool& ok, std::string_view s);
std::string TIndPagToStr(TIndPag t);
TIndPag StrToTIndPag(bool& ok, std::string_view s);
std::string TCompToStr(TComp t);
TComp StrToTComp(bool& ok, std::string_view s);
// The high-performance indicator is written only when set: tiNao has no code.
std::string indAltoDesempToStr(dfe::TIndicador t);
dfe::TIndicador StrToindAltoDesemp(bool& ok, std::string_view s);
std::string tpValePedToStr(TtpValePed t);
TtpValePed StrTotpValePed(bool& ok, std::string_view s);
std::string categCombVeicToStr(TcategCombVeic t);
TcategCombVeic StrTocategCombVeic(bool& ok, std::string_view s);
std::string tpAntecipToStr(TtpAntecip t);
TtpAntecip StrTotpAntecip(bool& ok, std::string_view s);
std::string VersaoMDFeToStr(TVersaoMDFe t);

std::string LayOutToServico(TLayOutMDFe t);
TLayOutMDFe ServicoToLayOut(bool& ok, std::string_view s);
TSchemaMDFe LayOutToSchema(TLayOutMDFe t);
// The member's name without its "sch" prefix ("MDFe", "mdfeModalRodoviario", "Erro").
std::string SchemaMDFeToStr(TSchemaMDFe t);

dfe::TpcnTpEvento StrToTpEventoMDFe(bool& ok, std::string_view s);
// Registers StrToTpEventoMDFe with the shared event-code registry under
// "MDFe". Called by whoever starts MDF-e work; calling it again does nothing.
void RegistrarEventosMDFe();

// "1.00" or "3.00" for every modal; empty for an unknown version.
std::string GetVersaoModalMDFe(TVersaoMDFe AVersao, TModalMDFe AModal);
double VersaoMDFeToDbl(TVersaoMDFe t);
TVersaoMDFe DblToVersaoMDFe(bool& ok, double d);

}  // namespace mdfe
