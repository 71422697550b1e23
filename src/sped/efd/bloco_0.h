#pragma once
// Block 0 of the EFD ICMS/IPI file: the filing entity (0000), the block's
// opening (0001), the establishment class (0002), the entity's complement
// (0005), the accountant (0100), the participants (0150 with 0175), the code
// tables and the closing (0990).
#include <string>

#include "sped/efd/sped_base.h"

namespace sped {

using platform::util::TObjectList;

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
  TRegistro0175List Registro0175;
};

class TRegistro0150List : public TObjectList<TRegistro0150> {
public:
  // 14 characters search the CNPJs, 11 the CPFs, any other length the COD_PARTs.
  bool LocalizaRegistro(const std::string& Value) const;
};

class TRegistro0001 : public TOpenBlocos {
public:
  TRegistro0100 Registro0100;
  TRegistro0005 Registro0005;
  TRegistro0150List Registro0150;
  TRegistro0015List Registro0015;
};

class TRegistro0990 {
public:
  int QTD_LIN_0 = 0;
};

class TBloco_0 : public TVAZaSPED {
public:
  TBloco_0() { CriaRegistros(); }
  ~TBloco_0() override { LiberaRegistros(); }

  // Line hooks (unset unless a user of the writer sets them).
  TWriteRegistroEvent OnBeforeWriteRegistro0000, OnBeforeWriteRegistro0200, OnBeforeWriteRegistro0206,
      OnBeforeWriteRegistro0500, OnBeforeWriteRegistro0600, OnBeforeWriteRegistro0990;
  TWriteRegistroEvent OnWriteRegistro0000, OnWriteRegistro0200, OnWriteRegistro0206, OnWriteRegistro0500,
      OnWriteRegistro0600, OnWriteRegistro0990;
  TWriteRegistroEvent OnAfterWriteRegistro0000, OnAfterWriteRegistro0200, OnAfterWriteRegistro0206,
      OnAfterWriteRegistro0500, OnAfterWriteRegistro0600, OnAfterWriteRegistro0990;

  TRegistro0000& Registro0000() { return *FRegistro0000; }
  TRegistro0001& Registro0001() { return *FRegistro0001; }
  TRegistro0002& Registro0002() { return *FRegistro0002; }
  TRegistro0990& Registro0990() { return *FRegistro0990; }
  const TRegistro0000& Registro0000() const { return *FRegistro0000; }

  // Lines written per register type (read by the writer component for block 9).
  int Registro0005Count = 0, Registro0015Count = 0, Registro0150Count = 0, Registro0175Count = 0,
      Registro0190Count = 0, Registro0200Count = 0, Registro0205Count = 0, Registro0206Count = 0,
      Registro0210Count = 0, Registro0220Count = 0, Registro0221Count = 0, Registro0400Count = 0,
      Registro0300Count = 0, Registro0305Count = 0, Registro0450Count = 0, Registro0460Count = 0,
      Registro0500Count = 0, Registro0600Count = 0;

  void LimpaRegistros() override { TVAZaSPED::LimpaRegistros(); }

  TRegistro0000& Registro0000New() { return Registro0000(); }
  TRegistro0001& Registro0001New() { return Registro0001(); }
  TRegistro0002& Registro0002New() { return Registro0002(); }
  TRegistro0005& Registro0005New() { return Registro0001().Registro0005; }
  TRegistro0100& Registro0100New() { return Registro0001().Registro0100; }
  TRegistro0015& Registro0015New() { return Registro0001().Registro0015.New(); }
  TRegistro0150& Registro0150New() { return Registro0001().Registro0150.New(); }
  TRegistro0175& Registro0175New();

  // True when the line reached the buffer (a hook may have emptied it).
  bool WriteRegistro0000();
  void WriteRegistro0001();
  // True when the line reached the buffer (a hook may have emptied it).
  bool WriteRegistro0990();

protected:
  void CriaRegistros() override;
  void LiberaRegistros() override;

private:
  void WriteRegistro0002();
  void WriteRegistro0005(TRegistro0001& reg0001);
  void WriteRegistro0015(TRegistro0001& reg0001);
  void WriteRegistro0100(TRegistro0001& reg0001);
  void WriteRegistro0150(TRegistro0001& reg0001);
  void WriteRegistro0175(TRegistro0150& reg0150);
  // Adds a register line and counts it in QTD_LIN_0; true when it reached the buffer.
  bool Linha(std::string linha, const TWriteRegistroEvent* hook = nullptr);

  std::unique_ptr<TRegistro0000> FRegistro0000;
  std::unique_ptr<TRegistro0001> FRegistro0001;
  std::unique_ptr<TRegistro0002> FRegistro0002;
  std::unique_ptr<TRegistro0990> FRegistro0990;
};

}  // namespace sped
