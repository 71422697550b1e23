/*
 * Models block 1 as a tree of plain records and declares the class that owns it. A record keeps
 * its own fields beside TObjectList members for its children, so nesting in memory mirrors nesting
 * in the file, at its deepest 1900, 1910, 1920, 1921 and then 1922 or 1923. Callers add records
 * with the New methods, from the parent down, and fill the reference they get back. The writers
 * take the single 1001 root by reference, and the 1990 record carries a line total. Block 0 is
 * reached through a pointer that has to be linked from outside.
 */
#pragma once
// Block 1 of the EFD ICMS/IPI file (other information): the opening 1001,
// the obligation indicators 1010, the other registers and the closing 1990.
#include <string>

#include "sped/efd/bloco_0.h"

namespace sped {

class TRegistro1010 {
public:
  // Text with no default: an indicator nobody sets stays an empty string, which is neither a yes
  // nor a no.
  std::string IND_EXP, IND_CCRF, IND_COMB, IND_USINA, IND_VA, IND_EE, IND_CART, IND_FORM, IND_AER, IND_GIAF1,
      IND_GIAF3, IND_GIAF4, IND_REST_RESSARC_COMPL_ICMS;
};
using TRegistro1010List = TObjectList<TRegistro1010>;

// Children are declared above their parents throughout this header, because the parent names the
// child type in its TObjectList member. Moving 1105 above 1110 would stop the compilation.
class TRegistro1110 {
public:
  std::string COD_PART, COD_MOD, SER, NUM_DOC;
  TDateTime DT_DOC;
  std::string CHV_NFE, NR_MEMO;
  // A bare double member would start with an indeterminate value, hence the explicit zero.
  // Currency and TDateTime members have no initializer here and rely on their own types for a
  // starting value.
  double QTD = 0;
  std::string UNID;
};
class TRegistro1105 {
public:
  std::string COD_MOD, SERIE, NUM_DOC, CHV_NFE;
  TDateTime DT_DOC;
  std::string COD_ITEM;
  TObjectList<TRegistro1110> Registro1110;
};
class TRegistro1100 {
public:
  // A new 1100 already carries a choice for the three enum fields, so a value nobody set cannot be
  // told from the same value set on purpose.
  TVAZaTipoDocto IND_DOC = TVAZaTipoDocto::docDeclaracaoExportacao;
  std::string NRO_DE;
  TDateTime DT_DE;
  TVAZaExportacao NAT_EXP = TVAZaExportacao::exDireta;
  std::string NRO_RE;
  TDateTime DT_RE;
  std::string CHC_EMB;
  TDateTime DT_CHC, DT_AVB;
  TVAZaConhecEmbarque TP_CHC = TVAZaConhecEmbarque::ceAWB;
  std::string PAIS;
  TObjectList<TRegistro1105> Registro1105;
};

class TRegistro1210 {
public:
  std::string TIPO_UTIL, NR_DOC;
  Currency VL_CRED_UTIL;
  std::string CHV_DOCe;
};
// The five balances are plain members and none is computed from the others here, so SLD_CRED_FIM
// has to be filled in like the rest.
class TRegistro1200 {
public:
  std::string COD_AJ_APUR;
  Currency SLD_CRED, CRED_APR, CRED_RECEB, CRED_UTIL, SLD_CRED_FIM;
  TObjectList<TRegistro1210> Registro1210;
};

// Repeats the five amounts of 1250, with the suffix _MOT, for one COD_MOT_REST_COMPL. The two
// levels are stored apart, so changing an amount here does not change the parent.
class TRegistro1255 {
public:
  std::string COD_MOT_REST_COMPL;
  Currency VL_CREDITO_ICMS_OP_MOT, VL_ICMS_ST_REST_MOT, VL_FCP_ST_REST_MOT, VL_ICMS_ST_COMPL_MOT, VL_FCP_ST_COMPL_MOT;
};
class TRegistro1250 {
public:
  Currency VL_CREDITO_ICMS_OP, VL_ICMS_ST_REST, VL_FCP_ST_REST, VL_ICMS_ST_COMPL, VL_FCP_ST_COMPL;
  TObjectList<TRegistro1255> Registro1255;
};

class TRegistro1320 {
public:
  std::string NUM_BICO, NR_INTERV, MOT_INTERV, NOM_INTERV, CNPJ_INTERV, CPF_INTERV;
  double VAL_FECHA = 0, VAL_ABERT = 0, VOL_AFERI = 0, VOL_VENDAS = 0;
};
// Carries the same eight quantities as 1300, here for one NUM_TANQUE. The types do no adding up: a
// 1300 with two tanks needs its own eight figures besides the sixteen of its children.
class TRegistro1310 {
public:
  std::string NUM_TANQUE;
  double ESTQ_ABERT = 0, VOL_ENTR = 0, VOL_DISP = 0, VOL_SAIDAS = 0, ESTQ_ESCR = 0, VAL_AJ_PERDA = 0,
         VAL_AJ_GANHO = 0, FECH_FISICO = 0;
  TObjectList<TRegistro1320> Registro1320;
};
class TRegistro1300 {
public:
  std::string COD_ITEM;
  TDateTime DT_FECH;
  double ESTQ_ABERT = 0, VOL_ENTR = 0, VOL_DISP = 0, VOL_SAIDAS = 0, ESTQ_ESCR = 0, VAL_AJ_PERDA = 0,
         VAL_AJ_GANHO = 0, FECH_FISICO = 0;
  TObjectList<TRegistro1310> Registro1310;
};

class TRegistro1360 {
public:
  std::string NUM_LACRE;
  TDateTime DT_APLICACAO;
};
class TRegistro1370 {
public:
  std::string NUM_BICO, COD_ITEM, NUM_TANQUE;
};
// The two child lists are siblings, so 1360 and 1370 records may be added in either order once
// their 1350 exists.
class TRegistro1350 {
public:
  std::string SERIE, FABRICANTE, MODELO;
  TVAZaMedicao TIPO_MEDICAO = TVAZaMedicao::medAnalogico;
  TObjectList<TRegistro1360> Registro1360;
  TObjectList<TRegistro1370> Registro1370;
};

class TRegistro1391 {
public:
  TDateTime DT_REGISTRO;
  // Quantities in this record come in two types: Currency from QTD_MOID to PROD_ALC_MEL, double
  // for the four QTD_RESIDUO fields below. Check the type before moving a field from one group to
  // the other.
  Currency QTD_MOID, ESTQ_INI, QTD_PRODUZ, ENT_ANID_HID, OUTR_ENTR, PERDA, CONS, SAI_ANI_HID, SAIDAS, ESTQ_FIN,
      ESTQ_INI_MEL, PROD_DIA_MEL, UTIL_MEL, PROD_ALC_MEL;
  std::string OBS, COD_ITEM;
  int TP_RESIDUO = 0;
  double QTD_RESIDUO = 0, QTD_RESIDUO_DDG = 0, QTD_RESIDUO_WDG = 0, QTD_RESIDUO_CANA = 0;
};
class TRegistro1390 {
public:
  std::string COD_PROD;
  TObjectList<TRegistro1391> Registro1391;
};

class TRegistro1400 {
public:
  std::string COD_ITEM, COD_ITEM_IPM, MUN;
  Currency VALOR;
};

class TRegistro1510 {
public:
  std::string NUM_ITEM, COD_ITEM, COD_CLASS;
  double QTD = 0;
  std::string UNID;
  Currency VL_ITEM, VL_DESC;
  std::string CST_ICMS, CFOP;
  Currency VL_BC_ICMS, ALIQ_ICMS, VL_ICMS, VL_BC_ICMS_ST, ALIQ_ST, VL_ICMS_ST;
  TVAZaIndRec IND_REC = TVAZaIndRec::trPropria;
  std::string COD_PART;
  Currency VL_PIS, VL_COFINS;
  std::string COD_CTA;
};
// TP_LIGACAO and COD_GRUPO_TENSAO start at a "none" value, so an unset field shows. COD_CONS
// starts at ccComercial and COD_SIT at sdRegular, where an omission looks like a deliberate
// choice.
class TRegistro1500 {
public:
  std::string IND_OPER, IND_EMIT, COD_PART, COD_MOD;
  TVAZaCodSit COD_SIT = TVAZaCodSit::sdRegular;
  std::string SER, SUB;
  TVAZaClasseConsumo COD_CONS = TVAZaClasseConsumo::ccComercial;
  std::string NUM_DOC;
  TDateTime DT_DOC, DT_E_S;
  Currency VL_DOC, VL_DESC, VL_FORN, VL_SERV_NT, VL_TERC, VL_DA, VL_BC_ICMS, VL_ICMS, VL_BC_ICMS_ST, VL_ICMS_ST;
  std::string COD_INF;
  Currency VL_PIS, VL_COFINS;
  TVAZaTpLigacao TP_LIGACAO = TVAZaTpLigacao::tlNenhum;
  TVAZaGrupoTensao COD_GRUPO_TENSAO = TVAZaGrupoTensao::gtNenhum;
  TObjectList<TRegistro1510> Registro1510;
};

class TRegistro1600 {
public:
  std::string COD_PART;
  Currency TOT_CREDITO, TOT_DEBITO;
};
class TRegistro1601 {
public:
  std::string COD_PART_IP, COD_PART_IT;
  Currency TOT_VS, TOT_ISS, TOT_OUTROS;
};

class TRegistro1710 {
public:
  std::string NUM_DOC_INI, NUM_DOC_FIN;
};
// NUM_DOC_INI and NUM_DOC_FIN exist both here and in the 1710 children. Each record keeps its own
// range, and the types do not tie a child's range to the parent's.
class TRegistro1700 {
public:
  TVAZaDispositivo COD_DISP = TVAZaDispositivo::cdaFormSeguranca;
  std::string COD_MOD, SER, SUB, NUM_DOC_INI, NUM_DOC_FIN, NUM_AUT;
  TObjectList<TRegistro1710> Registro1710;
};

class TRegistro1800 {
public:
  // IND_RAT is a Currency like the amounts around it, although the IND prefix marks codes in the
  // other records.
  Currency VL_CARGA, VL_PASS, VL_FAT, IND_RAT, VL_ICMS_ANT, VL_BC_ICMS, VL_ICMS_APUR, VL_BC_ICMS_APUR, VL_DIF;
};

class TRegistro1922 {
public:
  std::string NUM_DA, NUM_PROC, IND_PROC, PROC, TXT_COMPL;
};
class TRegistro1923 {
public:
  std::string COD_PART, COD_MOD, SER, SUB, NUM_DOC;
  TDateTime DT_DOC;
  std::string COD_ITEM;
  Currency VL_AJ_ITEM;
  std::string CHV_DOCe;
};
// Two sibling lists hang here, so both 1922 and 1923 need a 1921 in place before they can be
// added.
class TRegistro1921 {
public:
  std::string COD_AJ_APUR, DESCR_COMPL_AJ;
  Currency VL_AJ_APUR;
  TObjectList<TRegistro1922> Registro1922;
  TObjectList<TRegistro1923> Registro1923;
};
class TRegistro1925 {
public:
  std::string COD_INF_ADIC;
  Currency VL_INF_ADIC;
  std::string DESCR_COMPL_AJ;
};
class TRegistro1926 {
public:
  std::string COD_OR;
  Currency VL_OR;
  TDateTime DT_VCTO;
  std::string COD_REC, NUM_PROC, IND_PROC, PROC, TXT_COMPL, MES_REF;
};
class TRegistro1920 {
public:
  Currency VL_TOT_TRANSF_DEBITOS_OA, VL_TOT_AJ_DEBITOS_OA, VL_ESTORNOS_CRED_OA, VL_TOT_TRANSF_CREDITOS_OA,
      VL_TOT_AJ_CREDITOS_OA, VL_ESTORNOS_DEB_OA, VL_SLD_CREDOR_ANT_OA, VL_SLD_APURADO_OA, VL_TOT_DED,
      VL_ICMS_RECOLHER_OA, VL_SLD_CREDOR_TRANSP_OA, DEB_ESP_OA;
  TObjectList<TRegistro1921> Registro1921;
  TObjectList<TRegistro1925> Registro1925;
  TObjectList<TRegistro1926> Registro1926;
};
class TRegistro1910 {
public:
  // DT_FIN is declared before DT_INI. Assign them by name, because initializing this record by
  // position in the usual start and end order would swap the period.
  TDateTime DT_FIN, DT_INI;
  TObjectList<TRegistro1920> Registro1920;
};
class TRegistro1900 {
public:
  std::string IND_APUR_ICMS, DESCR_COMPL_OUT_APUR;
  TObjectList<TRegistro1910> Registro1910;
};

class TRegistro1960 {
public:
  std::string IND_AP;
  Currency G1_01, G1_02, G1_03, G1_04, G1_05, G1_06, G1_07, G1_08, G1_09, G1_10, G1_11;
};
class TRegistro1975 {
public:
  Currency ALIQ_IMP_BASE, G3_10, G3_11, G3_12;
};
// The G3 numbering runs over two records: 1970 has G3_01 to G3_09, with G3_T between 07 and 08,
// and a 1975 child goes on with G3_10 to G3_12 for its own ALIQ_IMP_BASE.
class TRegistro1970 {
public:
  std::string IND_AP;
  Currency G3_01, G3_02, G3_03, G3_04, G3_05, G3_06, G3_07, G3_T, G3_08, G3_09;
  TObjectList<TRegistro1975> Registro1975;
};
class TRegistro1980 {
public:
  std::string IND_AP;
  Currency G4_01, G4_02, G4_03, G4_04, G4_05, G4_06, G4_07, G4_08, G4_09, G4_10, G4_11, G4_12;
};

// Root of the tree. It holds the second-level lists by value, so destroying this one object
// destroys the records of the whole block, and references obtained from the New methods die with
// it.
class TRegistro1001 : public TOpenBlocos {
public:
  TRegistro1010List Registro1010;
  TObjectList<TRegistro1100> Registro1100;
  TObjectList<TRegistro1200> Registro1200;
  TObjectList<TRegistro1250> Registro1250;
  TObjectList<TRegistro1300> Registro1300;
  TObjectList<TRegistro1350> Registro1350;
  TObjectList<TRegistro1390> Registro1390;
  TObjectList<TRegistro1400> Registro1400;
  TObjectList<TRegistro1500> Registro1500;
  TObjectList<TRegistro1600> Registro1600;
  TObjectList<TRegistro1601> Registro1601;
  TObjectList<TRegistro1700> Registro1700;
  TObjectList<TRegistro1800> Registro1800;
  TObjectList<TRegistro1900> Registro1900;
  TObjectList<TRegistro1960> Registro1960;
  TObjectList<TRegistro1970> Registro1970;
  TObjectList<TRegistro1980> Registro1980;
};

class TRegistro1990 {
public:
  int QTD_LIN_1 = 0;
};

class TBloco_1 : public TVAZaSPED {
public:
  // A virtual call made in a constructor runs the version of this class, so an override in a
  // derived class would not take part in creating the records. The same holds for the destructor
  // below.
  TBloco_1() { CriaRegistros(); }
  ~TBloco_1() override { LiberaRegistros(); }

  // A raw link that starts as null; the block does not create block 0 itself.
  TBloco_0* Bloco_0 = nullptr;

  // Both accessors dereference the pointer without a test, so they may be used only while the
  // records exist, between CriaRegistros and LiberaRegistros.
  TRegistro1001& Registro1001() { return *FRegistro1001; }
  TRegistro1990& Registro1990() { return *FRegistro1990; }

  // One counter per register type apart from 1001 and 1990. The inline New methods below do not
  // touch them, so a record sitting in a list is not yet counted.
  int Registro1010Count = 0, Registro1100Count = 0, Registro1105Count = 0, Registro1110Count = 0,
      Registro1200Count = 0, Registro1210Count = 0, Registro1250Count = 0, Registro1255Count = 0,
      Registro1300Count = 0, Registro1310Count = 0, Registro1320Count = 0, Registro1350Count = 0,
      Registro1360Count = 0, Registro1370Count = 0, Registro1390Count = 0, Registro1391Count = 0,
      Registro1400Count = 0, Registro1500Count = 0, Registro1510Count = 0, Registro1600Count = 0,
      Registro1601Count = 0, Registro1700Count = 0, Registro1710Count = 0, Registro1800Count = 0,
      Registro1900Count = 0, Registro1910Count = 0, Registro1920Count = 0, Registro1921Count = 0,
      Registro1922Count = 0, Registro1923Count = 0, Registro1925Count = 0, Registro1926Count = 0,
      Registro1960Count = 0, Registro1970Count = 0, Registro1975Count = 0, Registro1980Count = 0;

  // Returns the root that already exists instead of adding one: two calls give the same object,
  // with what the first caller filled in.
  TRegistro1001& Registro1001New() { return Registro1001(); }
  TRegistro1010& Registro1010New() { return Registro1001().Registro1010.New(); }
  TRegistro1100& Registro1100New() { return Registro1001().Registro1100.New(); }
  TRegistro1200& Registro1200New() { return Registro1001().Registro1200.New(); }
  TRegistro1250& Registro1250New() { return Registro1001().Registro1250.New(); }
  TRegistro1300& Registro1300New() { return Registro1001().Registro1300.New(); }
  TRegistro1350& Registro1350New() { return Registro1001().Registro1350.New(); }
  TRegistro1390& Registro1390New() { return Registro1001().Registro1390.New(); }
  TRegistro1400& Registro1400New() { return Registro1001().Registro1400.New(); }
  TRegistro1500& Registro1500New() { return Registro1001().Registro1500.New(); }
  TRegistro1600& Registro1600New() { return Registro1001().Registro1600.New(); }
  TRegistro1601& Registro1601New() { return Registro1001().Registro1601.New(); }
  TRegistro1700& Registro1700New() { return Registro1001().Registro1700.New(); }
  TRegistro1800& Registro1800New() { return Registro1001().Registro1800.New(); }
  TRegistro1900& Registro1900New() { return Registro1001().Registro1900.New(); }
  TRegistro1960& Registro1960New() { return Registro1001().Registro1960.New(); }
  TRegistro1970& Registro1970New() { return Registro1001().Registro1970.New(); }
  TRegistro1980& Registro1980New() { return Registro1001().Registro1980.New(); }
  // Deeper registers go under the last register of each level above; a
  // missing level raises the message naming the register and that level.
  TRegistro1105& Registro1105New();
  // Needs two levels in place: a 1100, then a 1105, then this. After a second 1100 is added, a new
  // 1105 must come first, because the lookup goes to the last 1100 and not to the last 1105 of the
  // block.
  TRegistro1110& Registro1110New();
  TRegistro1210& Registro1210New();
  TRegistro1255& Registro1255New();
  TRegistro1310& Registro1310New();
  TRegistro1320& Registro1320New();
  TRegistro1360& Registro1360New();
  TRegistro1370& Registro1370New();
  TRegistro1391& Registro1391New();
  TRegistro1510& Registro1510New();
  TRegistro1710& Registro1710New();
  TRegistro1910& Registro1910New();
  TRegistro1920& Registro1920New();
  TRegistro1921& Registro1921New();
  // The longest chain: 1900, 1910, 1920 and 1921 must have been added, in that order, before a
  // 1922 or a 1923.
  TRegistro1922& Registro1922New();
  TRegistro1923& Registro1923New();
  TRegistro1925& Registro1925New();
  TRegistro1926& Registro1926New();
  TRegistro1975& Registro1975New();

  void WriteRegistro1001();
  void WriteRegistro1990();

protected:
  void CriaRegistros() override;
  void LiberaRegistros() override;

private:
  int Versao() const;
  bool Linha(std::string linha);
  void WriteRegistro1010(TRegistro1001& reg1001);
  void WriteExportacoes(TRegistro1001& r);
  void WriteCreditos(TRegistro1001& r);
  void WriteCombustiveis(TRegistro1001& r);
  void WriteUsinas(TRegistro1001& r);
  void WriteEnergia(TRegistro1001& r);
  void WriteCartoesEFormularios(TRegistro1001& r);
  void WriteSubApuracoes(TRegistro1001& r);
  void WriteGIAF(TRegistro1001& r);
  // Both give back the existing parent for a new child; filho is the child's register, needed for
  // the message about a missing level.
  TRegistro1920& Ultimo1920(const char* filho);
  TRegistro1921& Ultimo1921(const char* filho);

  // Sole owners of the two records. Being unique_ptr members, they also make the block impossible
  // to copy.
  std::unique_ptr<TRegistro1001> FRegistro1001;
  std::unique_ptr<TRegistro1990> FRegistro1990;
};

}  // namespace sped
