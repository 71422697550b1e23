/*
 * Keeps the block 0 registers in memory as plain records and declares the class that turns them
 * into lines. TBloco_0 owns four root records; the remaining registers hang from register 0001,
 * some as single members and the others as lists, with child lists inside their parent. A caller
 * fills the tree through the New methods, parent before child, because the child methods take no
 * parent argument. The write methods then go through the tree and keep line counts. Other blocks
 * come here for the layout version through VersaoDoBloco_0.
 */
#pragma once
// Block 0 of the EFD ICMS/IPI file: the filing entity (0000), the block's
// opening (0001), the establishment class (0002), the entity's complement
// (0005), the accountant (0100), the participants (0150 with 0175), the code
// tables and the closing (0990).
#include <string>

#include "sped/efd/sped_base.h"

namespace sped {

using platform::util::TObjectList;

// COD_VER starts at vlVersao100, and VersaoDoBloco_0 passes it on as it stands, so it has to be
// set before anything that depends on the layout is written.
class TRegistro0000 {
public:
  TVAZaVersaoLeiauteSPEDFiscal COD_VER = TVAZaVersaoLeiauteSPEDFiscal::vlVersao100;
  TVAZaCodFin COD_FIN = TVAZaCodFin::raOriginal;
  TDateTime DT_INI, DT_FIN;
  std::string NOME, CNPJ, CPF, UF, IE;
  int COD_MUN = 0;
  std::string IM, SUFRAMA;
  TVAZaIndPerfil IND_PERFIL = TVAZaIndPerfil::pfPerfilA;
  TVAZaIndAtiv IND_ATIV = TVAZaIndAtiv::atIndustrial;
};

class TRegistro0002 {
public:
  std::string CLAS_ESTAB_IND;
};

class TRegistro0005 {
public:
  std::string FANTASIA, CEP, ENDERECO, NUM, COMPL, BAIRRO, FONE, FAX, EMAIL;
};

class TRegistro0015 {
public:
  std::string UF_ST, IE_ST;
};
using TRegistro0015List = TObjectList<TRegistro0015>;

class TRegistro0100 {
public:
  std::string NOME, CPF, CRC, CNPJ, CEP, ENDERECO, NUM, COMPL, BAIRRO, FONE, FAX, EMAIL;
  int COD_MUN = 0;
};

class TRegistro0175 {
public:
  TDateTime DT_ALT;
  std::string NR_CAMPO, CONT_ANT;
};
using TRegistro0175List = TObjectList<TRegistro0175>;

class TRegistro0150 {
public:
  std::string COD_PART, NOME, COD_PAIS, CNPJ, CPF, IE;
  int COD_MUN = 0;
  std::string SUFRAMA, ENDERECO, NUM, COMPL, BAIRRO;
  // Held by value, so the changes recorded for a participant live and die with that participant's
  // record.
  TRegistro0175List Registro0175;
};

class TRegistro0150List : public TObjectList<TRegistro0150> {
public:
  // 14 characters search the CNPJs, 11 the CPFs, any other length the COD_PARTs.
  bool LocalizaRegistro(const std::string& Value) const;
};

class TRegistro0190 {
public:
  std::string UNID, DESCR;
};
class TRegistro0190List : public TObjectList<TRegistro0190> {
public:
  bool LocalizaRegistro(const std::string& pUNID) const;
};

class TRegistro0205 {
public:
  std::string DESCR_ANT_ITEM;
  TDateTime DT_INI, DT_FIN;
  std::string COD_ANT_ITEM;
};
class TRegistro0206 {
public:
  std::string COD_COMB;
};
class TRegistro0206List : public TObjectList<TRegistro0206> {
public:
  bool LocalizaRegistro(const std::string& pCOD_COMB) const;
};
class TRegistro0210 {
public:
  std::string COD_ITEM_COMP;
  double PERDA = 0, QTD_COMP = 0;
};
class TRegistro0220 {
public:
  std::string UNID_CONV;
  double FAT_CONV = 0;
  std::string COD_BARRA;
};
class TRegistro0221 {
public:
  std::string COD_ITEM_ATOMICO;
  double QTDE_CONTIDA = 0;
};

class TRegistro0200 {
public:
  std::string COD_ITEM, DESCR_ITEM, COD_BARRA, COD_ANT_ITEM, UNID_INV;
  TVAZaTipoItem TIPO_ITEM = TVAZaTipoItem::tiMercadoriaRevenda;
  std::string COD_NCM, EX_IPI, COD_GEN, COD_LST;
  // A variant, where the other numeric members in this header start at 0: this type can also hold
  // no value, which is different from a rate of zero.
  TVariant ALIQ_ICMS;
  std::string CEST;
  TObjectList<TRegistro0205> Registro0205;
  // The one child list of an item that has its own list class, because it offers a lookup by
  // COD_COMB; its siblings are plain object lists.
  TRegistro0206List Registro0206;
  TObjectList<TRegistro0210> Registro0210;
  TObjectList<TRegistro0220> Registro0220;
  TObjectList<TRegistro0221> Registro0221;
};
class TRegistro0200List : public TObjectList<TRegistro0200> {
public:
  bool LocalizaRegistro(const std::string& pCOD_ITEM) const;
};

class TRegistro0305 {
public:
  std::string COD_CCUS, FUNC;
  int VIDA_UTIL = 0;
};
class TRegistro0300 {
public:
  std::string COD_IND_BEM;
  int IDENT_MERC = 0;
  std::string DESCR_ITEM, COD_PRNC, COD_CTA;
  double NR_PARC = 0;
  // A single member and not a list: it exists as soon as its 0300 does, so asking for it twice for
  // the same 0300 gives the same record, and the second filling overwrites the first.
  TRegistro0305 Registro0305;
};
class TRegistro0300List : public TObjectList<TRegistro0300> {
public:
  bool LocalizaRegistro(const std::string& pCOD_IND_BEM) const;
};

class TRegistro0400 {
public:
  std::string COD_NAT, DESCR_NAT;
};
class TRegistro0400List : public TObjectList<TRegistro0400> {
public:
  bool LocalizaRegistro(const std::string& pCOD_NAT) const;
};

// 0450 and 0460: a code and its text.
class TRegistro0450 {
public:
  std::string COD_INF, TXT;
};
class TRegistro0460 {
public:
  std::string COD_OBS, TXT;
};
// Shared by registers that differ only in the name of their code member. Codigo is a pointer to
// that member, so r.*Codigo reads COD_INF in a 0450 and COD_OBS in a 0460. The text member is not
// a parameter: R must call it TXT.
template <class R, std::string R::*Codigo>
class TListaCodigoTexto : public TObjectList<R> {
public:
  // Searches by code only. It can treat an empty result as not found because a match yields a
  // position of at least "1", never an empty string.
  bool LocalizaRegistro(const std::string& pCodigo) const { return !LocalizaRegistro(pCodigo, false).empty(); }
  // The 1-based position of the first entry whose text (ABuscaTxt) or code
  // equals AValue; empty when none does.
  std::string LocalizaRegistro(const std::string& AValue, bool ABuscaTxt) const {
    int i = 0;
    for (const R& r : *this) {
      // Raised before the comparison, which makes positions start at 1: with the codes "A" and
      // "B", a search for "B" returns "2".
      ++i;
      // The comparison is exact, with no trimming and no change of case. Among duplicates the
      // earliest entry wins, as the loop returns at once.
      if ((ABuscaTxt ? r.TXT : r.*Codigo) == AValue) return std::to_string(i);
    }
    return "";
  }
};
using TRegistro0450List = TListaCodigoTexto<TRegistro0450, &TRegistro0450::COD_INF>;
using TRegistro0460List = TListaCodigoTexto<TRegistro0460, &TRegistro0460::COD_OBS>;

class TRegistro0500 {
public:
  TDateTime DT_ALT;
  std::string COD_NAT_CC, IND_CTA, NIVEL, COD_CTA, NOME_CTA;
};
class TRegistro0600 {
public:
  TDateTime DT_ALT;
  std::string COD_CCUS, CCUS;
};

// Root of the tree below the opening register. 0100 and 0005 are single members, so a block has
// one of each from the start, while the other registers are lists that begin empty.
class TRegistro0001 : public TOpenBlocos {
public:
  TRegistro0190List Registro0190;
  TRegistro0200List Registro0200;
  TRegistro0100 Registro0100;
  TRegistro0005 Registro0005;
  TRegistro0150List Registro0150;
  TRegistro0015List Registro0015;
  TRegistro0300List Registro0300;
  TObjectList<TRegistro0600> Registro0600;
  TRegistro0400List Registro0400;
  TObjectList<TRegistro0500> Registro0500;
  TRegistro0460List Registro0460;
  TRegistro0450List Registro0450;
};

class TRegistro0990 {
public:
  int QTD_LIN_0 = 0;
};

class TBloco_0 : public TVAZaSPED {
public:
  // A virtual call made in a constructor resolves to this class's own version, even when a derived
  // class is being built. The base constructor could not reach this override, hence the call here.
  TBloco_0() { CriaRegistros(); }
  // The records are released here because this override is out of reach once the base destructor
  // runs.
  ~TBloco_0() override { LiberaRegistros(); }

  // Line hooks (unset unless a user of the writer sets them).
  TWriteRegistroEvent OnBeforeWriteRegistro0000, OnBeforeWriteRegistro0200, OnBeforeWriteRegistro0206,
      OnBeforeWriteRegistro0500, OnBeforeWriteRegistro0600, OnBeforeWriteRegistro0990;
  // The three sets of hooks cover the same six registers: 0000, 0200, 0206, 0500, 0600 and 0990. A
  // register added to one set needs its counterpart in the other two.
  TWriteRegistroEvent OnWriteRegistro0000, OnWriteRegistro0200, OnWriteRegistro0206, OnWriteRegistro0500,
      OnWriteRegistro0600, OnWriteRegistro0990;
  TWriteRegistroEvent OnAfterWriteRegistro0000, OnAfterWriteRegistro0200, OnAfterWriteRegistro0206,
      OnAfterWriteRegistro0500, OnAfterWriteRegistro0600, OnAfterWriteRegistro0990;

  // These accessors dereference the owning pointers directly, so the records must exist when they
  // are called. A reference obtained here is valid only as long as its record.
  TRegistro0000& Registro0000() { return *FRegistro0000; }
  TRegistro0001& Registro0001() { return *FRegistro0001; }
  TRegistro0002& Registro0002() { return *FRegistro0002; }
  TRegistro0990& Registro0990() { return *FRegistro0990; }
  // The const overload is what lets VersaoDoBloco_0 read the layout through a pointer to a const
  // block.
  const TRegistro0000& Registro0000() const { return *FRegistro0000; }

  // Lines written per register type (read by the writer component for block 9).
  int Registro0005Count = 0, Registro0015Count = 0, Registro0150Count = 0, Registro0175Count = 0,
      Registro0190Count = 0, Registro0200Count = 0, Registro0205Count = 0, Registro0206Count = 0,
      Registro0210Count = 0, Registro0220Count = 0, Registro0221Count = 0, Registro0400Count = 0,
      Registro0300Count = 0, Registro0305Count = 0, Registro0450Count = 0, Registro0460Count = 0,
      Registro0500Count = 0, Registro0600Count = 0;

  void LimpaRegistros() override { TVAZaSPED::LimpaRegistros(); }

  // For 0000, 0001, 0002, 0005 and 0100 nothing is added: the existing record comes back, and a
  // second call followed by new values replaces the earlier ones.
  TRegistro0000& Registro0000New() { return Registro0000(); }
  TRegistro0001& Registro0001New() { return Registro0001(); }
  TRegistro0002& Registro0002New() { return Registro0002(); }
  TRegistro0005& Registro0005New() { return Registro0001().Registro0005; }
  TRegistro0100& Registro0100New() { return Registro0001().Registro0100; }
  // From here on New adds an entry to a list under 0001, so each call stands for one more
  // register.
  TRegistro0015& Registro0015New() { return Registro0001().Registro0015.New(); }
  TRegistro0150& Registro0150New() { return Registro0001().Registro0150.New(); }
  TRegistro0175& Registro0175New();
  TRegistro0190& Registro0190New() { return Registro0001().Registro0190.New(); }
  TRegistro0200& Registro0200New() { return Registro0001().Registro0200.New(); }
  TRegistro0300& Registro0300New() { return Registro0001().Registro0300.New(); }
  TRegistro0400& Registro0400New() { return Registro0001().Registro0400.New(); }
  TRegistro0450& Registro0450New() { return Registro0001().Registro0450.New(); }
  TRegistro0460& Registro0460New() { return Registro0001().Registro0460.New(); }
  TRegistro0500& Registro0500New() { return Registro0001().Registro0500.New(); }
  TRegistro0600& Registro0600New() { return Registro0001().Registro0600.New(); }
  // The item's children go under the 0200 that UltimoItem supplies, so an item must be added and
  // given all its children before the next item is started.
  TRegistro0205& Registro0205New() { return UltimoItem("0205").Registro0205.New(); }
  TRegistro0206& Registro0206New() { return UltimoItem("0206").Registro0206.New(); }
  TRegistro0210& Registro0210New() { return UltimoItem("0210").Registro0210.New(); }
  TRegistro0220& Registro0220New() { return UltimoItem("0220").Registro0220.New(); }
  TRegistro0221& Registro0221New() { return UltimoItem("0221").Registro0221.New(); }
  // The 0305 of the last 0300 (created with it).
  TRegistro0305& Registro0305New();

  // True when the line reached the buffer (a hook may have emptied it).
  bool WriteRegistro0000();
  void WriteRegistro0001();
  // True when the line reached the buffer (a hook may have emptied it).
  bool WriteRegistro0990();
  // 0002 belongs to an industrial entity's file from 2020 on: the line and its
  // 9900 entry both ask here.
  bool Escreve0002() const;

protected:
  void CriaRegistros() override;
  void LiberaRegistros() override;

private:
  void WriteRegistro0002();
  void WriteRegistro0005(TRegistro0001& reg0001);
  void WriteRegistro0015(TRegistro0001& reg0001);
  void WriteRegistro0100(TRegistro0001& reg0001);
  void WriteRegistro0150(TRegistro0001& reg0001);
  // Takes one participant instead of the 0001 record, since 0175 lines belong to the 0150 they
  // were recorded under.
  void WriteRegistro0175(TRegistro0150& reg0150);
  void WriteRegistro0190(TRegistro0001& reg0001);
  void WriteRegistro0200(TRegistro0001& reg0001);
  void WriteRegistro0300(TRegistro0001& reg0001);
  void WriteRegistro0400(TRegistro0001& reg0001);
  void WriteRegistro0450(TRegistro0001& reg0001);
  void WriteRegistro0460(TRegistro0001& reg0001);
  void WriteRegistro0500(TRegistro0001& reg0001);
  void WriteRegistro0600(TRegistro0001& reg0001);
  // filho is the code of the child register being added, such as "0205".
  TRegistro0200& UltimoItem(const char* filho);
  // Adds a register line and counts it in QTD_LIN_0; true when it reached the buffer.
  bool Linha(std::string linha, const TWriteRegistroEvent* hook = nullptr);

  // Sole owners of the four root records; the accessors above lend references and never hand over
  // ownership.
  std::unique_ptr<TRegistro0000> FRegistro0000;
  std::unique_ptr<TRegistro0001> FRegistro0001;
  std::unique_ptr<TRegistro0002> FRegistro0002;
  std::unique_ptr<TRegistro0990> FRegistro0990;
};

// The layout a block writes for: register 0000's COD_VER of its block 0, or
// the newest the program files ("018") for a block written alone.
inline TVAZaVersaoLeiauteSPEDFiscal VersaoDoBloco_0(const TBloco_0* Bloco_0) {
  // The two defaults differ: without a block 0 the answer is vlVersao117, but a block 0 whose
  // COD_VER was left alone answers vlVersao100.
  return Bloco_0 ? Bloco_0->Registro0000().COD_VER : TVAZaVersaoLeiauteSPEDFiscal::vlVersao117;
}

}  // namespace sped
