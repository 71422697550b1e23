/*
 * Holds the block E registers as a tree owned by TBloco_E, which is filled first and written
 * afterwards. Four lists hang from E001, one for each branch: E100, E200, E300 and E500. The New
 * methods place a register under the last parent created, so the calls must follow the order of
 * the tree, parent before child. WriteRegistroE001 and WriteRegistroE990 are the public ways to
 * write, and the counters beside them keep the lines per register type.
 */
#pragma once
// Block E of the EFD ICMS/IPI file: the assessment of the period (own ICMS,
// substitution per state, the interstate rate difference and the poverty
// fund, IPI).
#include <string>
#include <utility>
#include <vector>

#include "sped/efd/bloco_0.h"

namespace sped {

// E112, E230 and E312: a collection document or process of an adjustment.
class TRegistroE112 {
public:
  // The aliases below are this same type, so a field added here appears under E111, E220 and E311
  // alike.
  std::string NUM_DA, NUM_PROC;
  // Starts as opSefaz, so a register whose origin was never set can't be told from one set to
  // opSefaz.
  TVAZaOrigemProcesso IND_PROC = TVAZaOrigemProcesso::opSefaz;
  std::string PROC, TXT_COMPL;
};
using TRegistroE230 = TRegistroE112;
using TRegistroE312 = TRegistroE112;

// E113 and E240: a document of an adjustment.
class TRegistroE113 {
public:
  // Shared by E240 and by E531, the document list of the IPI adjustment E530.
  std::string COD_PART, COD_MOD, SER, SUB, NUM_DOC;
  TDateTime DT_DOC;
  std::string CHV_NFE, COD_ITEM;
  Currency VL_AJ_ITEM;
};
using TRegistroE240 = TRegistroE113;
using TRegistroE531 = TRegistroE113;

// Repeats the fields of TRegistroE113 except for the key, which is CHV_DOCe here. It is a separate
// class, so an E113 can't be put in an E313 list.
class TRegistroE313 {
public:
  std::string COD_PART, COD_MOD, SER, SUB, NUM_DOC;
  TDateTime DT_DOC;
  std::string CHV_DOCe, COD_ITEM;
  Currency VL_AJ_ITEM;
};

// E116, E250 and E316: an obligation to pay.
class TRegistroE116 {
public:
  // E250 and E316 are aliases of this class, which lets one WriteObrigacoes take the lists of
  // E110, E210 and E310.
  std::string COD_OR;
  Currency VL_OR;
  TDateTime DT_VCTO;
  std::string COD_REC, NUM_PROC;
  TVAZaOrigemProcesso IND_PROC = TVAZaOrigemProcesso::opSefaz;
  std::string PROC, TXT_COMPL, MES_REF;
};
using TRegistroE250 = TRegistroE116;
using TRegistroE316 = TRegistroE116;

class TRegistroE111 {
public:
  std::string COD_AJ_APUR, DESCR_COMPL_AJ;
  Currency VL_AJ_APUR;
  // The two lists are independent: an adjustment may carry processes, documents, both or neither.
  TObjectList<TRegistroE112> RegistroE112;
  TObjectList<TRegistroE113> RegistroE113;
};
class TRegistroE115 {
public:
  std::string COD_INF_ADIC;
  Currency VL_INF_ADIC;
  std::string DESCR_COMPL_AJ;
};
class TRegistroE110 {
public:
  Currency VL_TOT_DEBITOS, VL_AJ_DEBITOS, VL_TOT_AJ_DEBITOS, VL_ESTORNOS_CRED, VL_TOT_CREDITOS, VL_AJ_CREDITOS,
      VL_TOT_AJ_CREDITOS, VL_ESTORNOS_DEB, VL_SLD_CREDOR_ANT, VL_SLD_APURADO, VL_TOT_DED, VL_ICMS_RECOLHER,
      VL_SLD_CREDOR_TRANSPORTAR, DEB_ESP;
  TObjectList<TRegistroE111> RegistroE111;
  TObjectList<TRegistroE115> RegistroE115;
  TObjectList<TRegistroE116> RegistroE116;
};
class TRegistroE100 {
public:
  TDateTime DT_INI, DT_FIN;
  // A plain member and not a list: an E100 has exactly one E110, which exists as soon as the E100
  // does.
  TRegistroE110 RegistroE110;
};

class TRegistroE220 {
public:
  std::string COD_AJ_APUR, DESCR_COMPL_AJ;
  Currency VL_AJ_APUR;
  TObjectList<TRegistroE230> RegistroE230;
  TObjectList<TRegistroE240> RegistroE240;
};
class TRegistroE210 {
public:
  // Starts as "no operation". Nothing in this class derives it from the amounts, so a caller that
  // fills them must set it too.
  TVAZaMovimentoST IND_MOV_ST = TVAZaMovimentoST::mstSemOperacaoST;
  Currency VL_SLD_CRED_ANT_ST, VL_DEVOL_ST, VL_RESSARC_ST, VL_OUT_CRED_ST, VL_AJ_CREDITOS_ST, VL_RETENCAO_ST,
      VL_OUT_DEB_ST, VL_AJ_DEBITOS_ST, VL_SLD_DEV_ANT_ST, VL_DEDUCOES_ST, VL_ICMS_RECOL_ST,
      VL_SLD_CRED_ST_TRANSPORTAR, DEB_ESP_ST;
  TObjectList<TRegistroE220> RegistroE220;
  TObjectList<TRegistroE250> RegistroE250;
};
class TRegistroE200 {
public:
  std::string UF;
  TDateTime DT_INI, DT_FIN;
  TObjectList<TRegistroE210> RegistroE210;
};

class TRegistroE311 {
public:
  std::string COD_AJ_APUR, DESCR_COMPL_AJ;
  Currency VL_AJ_APUR;
  TObjectList<TRegistroE312> RegistroE312;
  TObjectList<TRegistroE313> RegistroE313;
};
class TRegistroE310 {
public:
  // Starts as "no operation", like IND_MOV_ST in E210, and is likewise independent of the amounts
  // filled in.
  TVAZaMovimentoDIFAL IND_MOV_DIFAL = TVAZaMovimentoDIFAL::mDifalSemOperacaoICMS;
  Currency VL_SLD_CRED_ANT_DIF, VL_TOT_DEBITOS_DIFAL, VL_OUT_DEB_DIFAL, VL_TOT_DEB_FCP, VL_TOT_CREDITOS_DIFAL,
      VL_TOT_CRED_FCP, VL_OUT_CRED_DIFAL, VL_SLD_DEV_ANT_DIFAL, VL_DEDUCOES_DIFAL, VL_RECOL, VL_SLD_CRED_TRANSPORTAR,
      DEB_ESP_DIFAL;
  TObjectList<TRegistroE311> RegistroE311;
  TObjectList<TRegistroE316> RegistroE316;
  // These amounts split what the first group keeps together: VL_RECOL there stands beside
  // VL_RECOL_DIFAL and VL_RECOL_FCP here. Filling one group does not fill the other.
  Currency VL_SLD_DEV_ANT_FCP, VL_RECOL_DIFAL, VL_SLD_CRED_TRANSPORTAR_DIFAL, VL_SLD_CRED_ANT_FCP, VL_RECOL_FCP,
      VL_SLD_CRED_TRANSPORTAR_FCP, VL_OUT_CRED_FCP, VL_OUT_DEB_FCP, VL_DEDUCOES_FCP, DEB_ESP_FCP;
};
class TRegistroE300 {
public:
  std::string UF;
  TDateTime DT_INI, DT_FIN;
  TObjectList<TRegistroE310> RegistroE310;
};

class TRegistroE510 {
public:
  std::string CFOP, CST_IPI;
  Currency VL_CONT_IPI, VL_BC_IPI, VL_IPI;
};
class TRegistroE530 {
public:
  // Starts as a debit, so a credit adjustment has to set this explicitly.
  TVAZaTipoAjuste IND_AJ = TVAZaTipoAjuste::ajDebito;
  Currency VL_AJ;
  std::string COD_AJ;
  TVAZaOrigemDocto IND_DOC = TVAZaOrigemDocto::odPorcessoJudicial;
  std::string NUM_DOC, DESCR_AJ;
  TObjectList<TRegistroE531> RegistroE531;
};
class TRegistroE520 {
public:
  Currency VL_SD_ANT_IPI, VL_DEB_IPI, VL_CRED_IPI, VL_OD_IPI, VL_OC_IPI, VL_SC_IPI, VL_SD_IPI;
  TObjectList<TRegistroE530> RegistroE530;
};
class TRegistroE500 {
public:
  // Starts as monthly; any other assessment period has to be set by the caller.
  TVAZaApuracaoIPI IND_APUR = TVAZaApuracaoIPI::iaMensal;
  TDateTime DT_INI, DT_FIN;
  TObjectList<TRegistroE510> RegistroE510;
  TObjectList<TRegistroE520> RegistroE520;
};

class TRegistroE001 : public TOpenBlocos {
public:
  TObjectList<TRegistroE100> RegistroE100;
  TObjectList<TRegistroE200> RegistroE200;
  TObjectList<TRegistroE300> RegistroE300;
  TObjectList<TRegistroE500> RegistroE500;
};

class TRegistroE990 {
public:
  // Line total of the whole block, unlike the counters in TBloco_E, which are kept per register
  // type.
  int QTD_LIN_E = 0;
};

class TBloco_E : public TVAZaSPED {
public:
  // A virtual call made in a constructor runs this class's own CriaRegistros, so a class derived
  // from TBloco_E can't change what is created here.
  TBloco_E() { CriaRegistros(); }
  ~TBloco_E() override { LiberaRegistros(); }

  // Raw pointer that starts null and is linked after construction. Code that reads it must allow
  // for null.
  TBloco_0* Bloco_0 = nullptr;
  // E990 is the one register of this block with hooks around its writing.
  TWriteRegistroEvent OnBeforeWriteRegistroE990, OnWriteRegistroE990, OnAfterWriteRegistroE990;

  // Dereferences the pointer without a test, so it may be called only while the registers exist.
  TRegistroE001& RegistroE001() { return *FRegistroE001; }
  TRegistroE990& RegistroE990() { return *FRegistroE990; }

  // One counter for each of the 24 register types between the opening E001 and the trailer E990,
  // which have none themselves.
  int RegistroE100Count = 0, RegistroE110Count = 0, RegistroE111Count = 0, RegistroE112Count = 0,
      RegistroE113Count = 0, RegistroE115Count = 0, RegistroE116Count = 0, RegistroE200Count = 0,
      RegistroE210Count = 0, RegistroE220Count = 0, RegistroE230Count = 0, RegistroE240Count = 0,
      RegistroE250Count = 0, RegistroE300Count = 0, RegistroE310Count = 0, RegistroE311Count = 0,
      RegistroE312Count = 0, RegistroE313Count = 0, RegistroE316Count = 0, RegistroE500Count = 0,
      RegistroE510Count = 0, RegistroE520Count = 0, RegistroE530Count = 0, RegistroE531Count = 0;

  // Lines written per register type, in the order of block 9 (E100 and E110 come after).
  std::vector<std::pair<std::string, int>> Contagens() const;

  // Adds nothing, despite its name: there is a single E001, and repeated calls return the same
  // object.
  TRegistroE001& RegistroE001New() { return RegistroE001(); }
  TRegistroE100& RegistroE100New() { return RegistroE001().RegistroE100.New(); }
  // Returns the E110 embedded in the last E100. A second call for the same period returns the same
  // object, with the values already set in it.
  TRegistroE110& RegistroE110New() { return UltimoE100("E110").RegistroE110; }
  // The second argument only changes the level named in the message. E110 can't be missing under
  // an existing E100, so without an E100 the message names E110 as the missing level.
  TRegistroE111& RegistroE111New() { return UltimoE100("E111", "E110").RegistroE110.RegistroE111.New(); }
  // Goes under the last E111. After two E111 calls, an E112 belongs to the second, and the first
  // can no longer be reached this way.
  TRegistroE112& RegistroE112New() { return UltimoE111("E112").RegistroE112.New(); }
  TRegistroE113& RegistroE113New() { return UltimoE111("E113").RegistroE113.New(); }
  TRegistroE115& RegistroE115New() { return UltimoE100("E115", "E110").RegistroE110.RegistroE115.New(); }
  TRegistroE116& RegistroE116New() { return UltimoE100("E116", "E110").RegistroE110.RegistroE116.New(); }
  TRegistroE200& RegistroE200New() { return RegistroE001().RegistroE200.New(); }
  TRegistroE210& RegistroE210New();
  TRegistroE220& RegistroE220New() { return UltimoE210("E220").RegistroE220.New(); }
  TRegistroE230& RegistroE230New() { return UltimoE220("E230").RegistroE230.New(); }
  // For an E240 asked for when the last E210 has no E220, the message names E240 and E220.
  TRegistroE240& RegistroE240New() { return UltimoE220("E240").RegistroE240.New(); }
  TRegistroE250& RegistroE250New() { return UltimoE210("E250").RegistroE250.New(); }
  TRegistroE300& RegistroE300New() { return RegistroE001().RegistroE300.New(); }
  TRegistroE310& RegistroE310New();
  TRegistroE311& RegistroE311New() { return UltimoE310("E311").RegistroE311.New(); }
  TRegistroE312& RegistroE312New() { return UltimoE311("E312").RegistroE312.New(); }
  TRegistroE313& RegistroE313New() { return UltimoE311("E313").RegistroE313.New(); }
  TRegistroE316& RegistroE316New() { return UltimoE310("E316").RegistroE316.New(); }
  TRegistroE500& RegistroE500New() { return RegistroE001().RegistroE500.New(); }
  TRegistroE510& RegistroE510New() { return UltimoE500("E510").RegistroE510.New(); }
  TRegistroE520& RegistroE520New() { return UltimoE500("E520").RegistroE520.New(); }
  TRegistroE530& RegistroE530New();
  TRegistroE531& RegistroE531New();

  void WriteRegistroE001();
  // True when the line reached the buffer (a hook may have emptied it).
  bool WriteRegistroE990();

protected:
  // Runs from the constructor, so it can rely on the members' default values but not on Bloco_0
  // being linked.
  void CriaRegistros() override;
  void LiberaRegistros() override;

private:
  // The last register on the way down; a missing level raises the message
  // naming the register asked for and the level that is missing.
  TRegistroE100& UltimoE100(const char* filho, const char* pai = "E100");
  TRegistroE111& UltimoE111(const char* filho);
  TRegistroE210& UltimoE210(const char* filho);
  TRegistroE220& UltimoE220(const char* filho);
  TRegistroE310& UltimoE310(const char* filho);
  TRegistroE311& UltimoE311(const char* filho);
  TRegistroE500& UltimoE500(const char* filho);

  // Takes the line by value so that a finished string can be moved in without a copy.
  bool Linha(std::string linha);
  int Versao() const;
  std::string Processo(TVAZaOrigemProcesso v) const;
  // Takes the same enum as Processo, so calling the wrong one of the two still compiles. Check
  // which register a line belongs to before choosing.
  std::string ProcessoObrigacao(TVAZaOrigemProcesso v) const;
  // Takes single fields because E111, E220 and E311 hold the same three in unrelated classes.
  std::string Ajuste(const std::string& reg, const std::string& cod, const std::string& descr, Currency vl) const;
  // reg carries the register name, since the object itself can't tell whether it is an E112, E230
  // or E312.
  std::string LinhaE112(const std::string& reg, const TRegistroE112& r) const;
  // The counter comes by reference, so the caller must pass the one that matches reg.
  void WriteObrigacoes(const std::string& reg, const TObjectList<TRegistroE116>& lista, int& contador);
  void WriteRegistroE100(TRegistroE001& e001);
  void WriteRegistroE200(TRegistroE001& e001);
  void WriteRegistroE300(TRegistroE001& e001);
  void WriteRegistroE500(TRegistroE001& e001);

  // Sole owner of the whole tree. The unique_ptr also makes the block impossible to copy.
  std::unique_ptr<TRegistroE001> FRegistroE001;
  std::unique_ptr<TRegistroE990> FRegistroE990;
};

}  // namespace sped
