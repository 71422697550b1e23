#pragma once
// A writer component set to write into a temporary folder, and the check of
// every file it writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "efd_arquivo.h"
#include "platform/util/dates/datetime.h"
#include "sped/efd/sped_fiscal.h"
#include "support/temp_dir.h"

namespace efd_teste {

using namespace sped;
using platform::util::EncodeDate;

class EFDTeste : public ::testing::Test {
protected:
  // The month of the period.
  void Periodo(int ano, int mes) {
    efd.SetDT_INI(EncodeDate(ano, mes, 1));
    efd.SetDT_FIN(EncodeDate(ano, mes, platform::util::DaysInMonth(ano, mes)));
  }

  void SetUp() override {
    efd.SetPath(dir.path);
    efd.SetArquivo("efd.txt");
    efd.SetOnError([this](const std::string& m) { erros.push_back(m); });
    Entidade();
  }

  // The filing entity of register 0000 (the trees are emptied after each file).
  void Entidade() {
    TRegistro0000& r = efd.Bloco_0().Registro0000New();
    r.COD_VER = TVAZaVersaoLeiauteSPEDFiscal::vlVersao117;
    r.NOME = "TRANSPORTES TESTE LTDA";
    r.CNPJ = "11222333000181";
    r.UF = "SP";
    r.IE = "110042490114";
    r.COD_MUN = 3550308;
    r.IND_PERFIL = TVAZaIndPerfil::pfPerfilA;
    r.IND_ATIV = TVAZaIndAtiv::atOutros;
  }

  // Writes the file, checks it and returns its lines.
  std::vector<std::string> Gera() {
    efd.SaveFileTXT();
    ChecaArquivo(efd.ArquivoFinal());
    return Linhas(efd.ArquivoFinal());
  }

  test_support::TempDir dir;
  TVAZaSPEDFiscal efd;
  std::vector<std::string> erros;
};

}  // namespace efd_teste
