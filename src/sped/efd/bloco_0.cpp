#include "sped/efd/bloco_0.h"

#include "platform/util/datetime.h"
#include "sped/efd/internal/validacao.h"

namespace sped {

using namespace sped::internal;

bool TRegistro0150List::LocalizaRegistro(const std::string& Value) const {
  for (const TRegistro0150& r : *this) {
    const std::string& chave = Value.size() == 14 ? r.CNPJ : Value.size() == 11 ? r.CPF : r.COD_PART;
    if (chave == Value) return true;
  }
  return false;
}

void TBloco_0::CriaRegistros() {
  FRegistro0000 = std::make_unique<TRegistro0000>();
  FRegistro0001 = std::make_unique<TRegistro0001>();
  FRegistro0002 = std::make_unique<TRegistro0002>();
  FRegistro0990 = std::make_unique<TRegistro0990>();
  Registro0005Count = Registro0015Count = Registro0150Count = Registro0175Count = Registro0190Count = 0;
  Registro0200Count = Registro0205Count = Registro0206Count = Registro0210Count = Registro0220Count = 0;
  Registro0221Count = Registro0400Count = Registro0300Count = Registro0305Count = Registro0450Count = 0;
  Registro0460Count = Registro0500Count = Registro0600Count = 0;
}

void TBloco_0::LiberaRegistros() {
  FRegistro0000.reset();
  FRegistro0001.reset();
  FRegistro0002.reset();
  FRegistro0990.reset();
}

TRegistro0175& TBloco_0::Registro0175New() {
  TRegistro0150List& lista = Registro0001().Registro0150;
  if (lista.Empty()) RaiseSemPai("0175", "0150");
  return lista.Last().Registro0175.New();
}

bool TBloco_0::Linha(std::string linha, const TWriteRegistroEvent* hook) {
  if (!AddRegistro(std::move(linha), hook)) return false;
  ++FRegistro0990->QTD_LIN_0;
  return true;
}

bool TBloco_0::WriteRegistro0000() {
  if (!FRegistro0000) return false;
  const TRegistro0000& r = *FRegistro0000;
  LinhaDeGancho(OnBeforeWriteRegistro0000);
  Check(r.CNPJ.empty() || CNPJValido(r.CNPJ), "(0-0000) ENTIDADE: O CNPJ \"%s\" digitado é inválido!", {r.CNPJ});
  Check(r.CPF.empty() || CPFValido(r.CPF), "(0-0000) ENTIDADE: O CPF \"%s\" digitado é inválido!", {r.CPF});
  Check(UFValida(r.UF), "(0-0000) ENTIDADE: A UF \"%s\" digitada é inválido!", {r.UF});
  Check(IEValida(r.IE, r.UF), "(0-0000) ENTIDADE: A inscrição estadual \"%s\" digitada é inválida!", {r.IE});
  Check(MunicipioValido(r.COD_MUN), "(0-0000) ENTIDADE: O código do município \"%s\" digitado é inválido!",
        {std::to_string(r.COD_MUN)});
  bool gravada = Linha(LFill("0000") + LFill(CodVerToStr(r.COD_VER)) + LFill(Ord(r.COD_FIN), 1) + LFill(r.DT_INI) +
            LFill(r.DT_FIN) + LFill(r.NOME) + LFill(r.CNPJ) + LFill(r.CPF) + LFill(r.UF) + LFill(r.IE) +
            LFill(r.COD_MUN, 7) + LFill(r.IM) + LFill(r.SUFRAMA) + LFill(IndPerfilToStr(r.IND_PERFIL)) +
            LFill(Ord(r.IND_ATIV), 1),
        &OnWriteRegistro0000);
  LinhaDeGancho(OnAfterWriteRegistro0000);
  return gravada;
}

void TBloco_0::WriteRegistro0001() {
  if (!FRegistro0001) return;
  TRegistro0001& r = *FRegistro0001;
  Linha(LFill("0001") + LFill(Ord(r.IND_MOV), 0));
  WriteRegistro0002();
  if (r.IND_MOV != TVAZaIndMov::imComDados) return;
  WriteRegistro0005(r);
  WriteRegistro0015(r);
  WriteRegistro0100(r);
  WriteRegistro0150(r);
}

void TBloco_0::WriteRegistro0002() {
  if (!IniciaEmOuApos(2020, 1, 1) || Registro0000().IND_ATIV != TVAZaIndAtiv::atIndustrial) return;
  const TRegistro0002& r = *FRegistro0002;
  Check(!r.CLAS_ESTAB_IND.empty(),
        "(0-0002) Contribuinte Industrial ou equiparado a industrial deve ser informada a classificação do "
        "estabelecimento conforme tabela 4.5.5!");
  Linha(LFill("0002") + LFill(r.CLAS_ESTAB_IND));
}

void TBloco_0::WriteRegistro0005(TRegistro0001& reg0001) {
  const TRegistro0005& r = reg0001.Registro0005;
  const std::string& uf = Registro0000().UF;
  // Checked as it is written: eight characters.
  Check(CEPValido(LFill(r.CEP, 8).substr(Delimitador().size()), uf),
        "(0-0005) COMPLEMENTO DA ENTIDADE \"%s\": O CEP \"%s\" digitada é inválido para a unidade de federação \"%s\"!",
        {r.FANTASIA, r.CEP, uf});
  if (Linha(LFill("0005") + LFill(r.FANTASIA) + LFill(r.CEP, 8) + LFill(r.ENDERECO) + LFill(r.NUM) +
            LFill(r.COMPL) + LFill(r.BAIRRO) + LFill(r.FONE) + LFill(r.FAX) + LFill(r.EMAIL)))
    ++Registro0005Count;
}

void TBloco_0::WriteRegistro0015(TRegistro0001& reg0001) {
  for (const TRegistro0015& r : reg0001.Registro0015) {
    Check(UFValida(r.UF_ST), "(0-0015) CONTRIBUINTE SUBSTITUTO: A UF \"%s\" digitada é inválido!", {r.UF_ST});
    Check(IEValida(r.IE_ST, r.UF_ST), "(0-0015) CONTRIBUINTE SUBSTITUTO: A Inscrição Estadual \"%s\" digitada é inválida!",
          {r.IE_ST});
    if (Linha(LFill("0015") + LFill(r.UF_ST) + LFill(r.IE_ST))) ++Registro0015Count;
  }
}

void TBloco_0::WriteRegistro0100(TRegistro0001& reg0001) {
  const TRegistro0100& r = reg0001.Registro0100;
  Check(r.CPF.empty() || CPFValido(r.CPF), "(0-0100) CONTADOR: %s, o CPF \"%s\" digitado é inválido!", {r.NOME, r.CPF});
  Check(r.CNPJ.empty() || CNPJValido(r.CNPJ), "(0-0100) CONTADOR: %s, o CNPJ \"%s\" digitado é inválido!",
        {r.NOME, r.CNPJ});
  Check(MunicipioValido(r.COD_MUN), "(0-0100) CONTADOR: %s, o código do município \"%s\" digitado é inválido!",
        {r.NOME, std::to_string(r.COD_MUN)});
  Check(!r.NOME.empty(), "(0-0100) CONTADOR: O nome do contabilista/escritório é obrigatório!");
  Linha(LFill("0100") + LFill(r.NOME) + LFill(r.CPF) + LFill(r.CRC) + LFill(r.CNPJ) + LFill(r.CEP, 8) +
        LFill(r.ENDERECO) + LFill(r.NUM) + LFill(r.COMPL) + LFill(r.BAIRRO) + LFill(r.FONE) + LFill(r.FAX) +
        LFill(r.EMAIL) + LFill(r.COD_MUN, 7));
}

void TBloco_0::WriteRegistro0150(TRegistro0001& reg0001) {
  for (TRegistro0150& r : reg0001.Registro0150) {
    bool estrangeiro = r.COD_PAIS != "01058" && r.COD_PAIS != "1058";
    if (!r.CNPJ.empty())
      Check(CNPJValido(r.CNPJ), "(0-0150) %s-%s, o CNPJ \"%s\" digitado é inválido!", {r.COD_PART, r.NOME, r.CNPJ});
    if (!r.CPF.empty())
      Check(CPFValido(r.CPF), "(0-0150) %s-%s, o CPF \"%s\" digitado é inválido!", {r.COD_PART, r.NOME, r.CPF});
    Check(!r.NOME.empty(), "(0-0150) O nome do participante com CPF/CNPJ %s é obrigatório!", {r.CNPJ + r.CPF});
    Check(!r.ENDERECO.empty(), "(0-150) O Endereço do participante \"%s - %s - CPF/CNPJ %s\" é obrigatório!",
          {r.COD_PART, r.NOME, r.CNPJ + r.CPF});
    std::string mun = estrangeiro ? LFill("9999999") : LFill(r.COD_MUN, 7);
    if (Linha(LFill("0150") + LFill(r.COD_PART) + LFill(r.NOME) + LFill(r.COD_PAIS) + LFill(r.CNPJ) + LFill(r.CPF) +
              LFill(r.IE) + mun + LFill(r.SUFRAMA) + LFill(r.ENDERECO) + LFill(r.NUM) + LFill(r.COMPL) +
              LFill(r.BAIRRO)))
      ++Registro0150Count;
    WriteRegistro0175(r);
  }
}

void TBloco_0::WriteRegistro0175(TRegistro0150& reg0150) {
  for (const TRegistro0175& r : reg0150.Registro0175) {
    Check(r.DT_ALT >= DT_INI && r.DT_ALT <= DT_FIN,
          "(0-0175) ALTERAÇÃO NO CADASTRO DE CLIENTES/FORNECEDORES: A data da alteração deve estar no intervalo de: %s a %s!",
          {platform::util::FormatDateTime("dd/mm/yyyy", DT_INI), platform::util::FormatDateTime("dd/mm/yyyy", DT_FIN)});
    if (Linha(LFill("0175") + LFill(r.DT_ALT) + LFill(r.NR_CAMPO, 2) + LFill(r.CONT_ANT))) ++Registro0175Count;
  }
}

bool TBloco_0::WriteRegistro0990() {
  if (!FRegistro0990) return false;
  LinhaDeGancho(OnBeforeWriteRegistro0990);
  // The closing line counts itself, unless a hook empties it.
  ++FRegistro0990->QTD_LIN_0;
  std::string linha = LFill("0990") + LFill(FRegistro0990->QTD_LIN_0, 0);
  bool gravada = AddRegistro(std::move(linha), &OnWriteRegistro0990);
  if (!gravada) --FRegistro0990->QTD_LIN_0;
  LinhaDeGancho(OnAfterWriteRegistro0990);
  return gravada;
}

}  // namespace sped
