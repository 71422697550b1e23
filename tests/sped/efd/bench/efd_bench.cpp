// Time and memory to write the EFD file of one month of CT-e.
//   build/tests/sped_efd_bench [documents=100000]
// The register tree is the memory the format needs (every D100 is in it
// before the file is written); writing adds only the line buffer, so the
// figure "writing beyond the tree" must stay flat whatever the number of documents.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/util/dates/datetime.h"
#include "sped/efd/sped_fiscal.h"

namespace {

// Returns the number after the first line that starts with campo, so campo must carry its colon:
// for "VmRSS:   1234 kB", atol skips the blanks, stops at the unit and gives 1234. An unreadable
// file or an absent field gives 0.
long StatusKB(const char* campo) {
  std::ifstream f("/proc/self/status");
  std::string linha;
  while (std::getline(f, linha))
    if (linha.rfind(campo, 0) == 0) return std::atol(linha.c_str() + std::string(campo).size());
  return 0;
}

double Segundos(std::chrono::steady_clock::time_point desde) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - desde).count();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace sped;
  using platform::util::EncodeDate;
  const int documentos = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int clientes = 500;
  // The process id keeps the folders of simultaneous runs apart.
  std::filesystem::path pasta = std::filesystem::temp_directory_path() / ("efd-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(pasta);

  TVAZaSPEDFiscal efd;
  efd.SetPath(pasta.string());
  efd.SetArquivo("11222333000181_SPEDEFD_bench.txt");
  efd.SetDT_INI(EncodeDate(2024, 1, 1));
  efd.SetDT_FIN(EncodeDate(2024, 1, 31));
  // Read before the first register exists, so that the later difference counts only what filling
  // the tree added.
  long antes = StatusKB("VmRSS:");
  auto t0 = std::chrono::steady_clock::now();

  TRegistro0000& r0 = efd.Bloco_0().Registro0000New();
  r0.COD_VER = TVAZaVersaoLeiauteSPEDFiscal::vlVersao117;
  r0.NOME = "TRANSPORTES TESTE LTDA";
  r0.CNPJ = "11222333000181";
  r0.UF = "SP";
  r0.IE = "110042490114";
  r0.COD_MUN = 3550308;
  r0.IND_ATIV = TVAZaIndAtiv::atOutros;
  efd.Bloco_0().Registro0001New().IND_MOV = TVAZaIndMov::imComDados;
  for (int i = 1; i <= clientes; ++i) {
    TRegistro0150& p = efd.Bloco_0().Registro0150New();
    p.COD_PART = std::to_string(i);
    p.NOME = "CLIENTE " + std::to_string(i);
    p.COD_PAIS = "1058";
    p.CNPJ = "11444777000161";
    p.COD_MUN = 3550308;
    p.ENDERECO = "RUA DAS FLORES";
  }
  efd.Bloco_1().Registro1001New().IND_MOV = TVAZaIndMov::imComDados;
  efd.Bloco_1().Registro1010New();
  efd.Bloco_D().RegistroD001New().IND_MOV = TVAZaIndMov::imComDados;
  for (int i = 1; i <= documentos; ++i) {
    TRegistroD100& d = efd.Bloco_D().RegistroD100New();
    d.IND_OPER = TVAZaIndOper::tpSaidaPrestacao;
    // Cycles through 1 to 500, the codes given to the participants above: document 499 gets 500
    // and document 500 gets 1.
    d.COD_PART = std::to_string(1 + i % clientes);
    d.COD_MOD = "57";
    d.SER = "1";
    d.NUM_DOC = std::to_string(i);
    // Adding 100000000 keeps the middle part at nine digits, so the key has 25 + 9 + 10 = 44
    // digits and differs for each document.
    d.CHV_CTE = "3524011122233300018157001" + std::to_string(100000000 + i) + "1000001230";
    // Stays within the declared January period: document 30 falls on day 31 and document 31 on day
    // 1.
    d.DT_DOC = d.DT_A_P = EncodeDate(2024, 1, 1 + i % 31);
    d.TP_CT_e = "0";
    d.VL_DOC = d.VL_SERV = Currency::FromRaw(15000000 + i);
    d.VL_BC_ICMS = d.VL_DOC;
    // 12 percent of 15000000, the amount before i is added, in line with the rate of 12 below.
    d.VL_ICMS = Currency::FromRaw(1800000);
    d.IND_FRT = TVAZaIndFrt::tfPorContaTerceiros;
    d.COD_MUN_ORIG = "3550308";
    d.COD_MUN_DEST = "3304557";
    TRegistroD190& a = d.RegistroD190.New();
    a.CST_ICMS = "000";
    a.SetCFOP("5353");
    a.ALIQ_ICMS = Currency::FromInt(12);
    a.VL_OPR = a.VL_BC_ICMS = d.VL_DOC;
    a.VL_ICMS = d.VL_ICMS;
  }
  double preencher = Segundos(t0);
  // Must be taken before SaveFileTXT, or the writer's own memory would count as tree.
  long arvore = StatusKB("VmRSS:") - antes;

  auto t1 = std::chrono::steady_clock::now();
  efd.SaveFileTXT();
  double gravar = Segundos(t1);
  long pico = StatusKB("VmHWM:");
  // The peak covers the whole process, so the baseline and the tree come off: 60300 - 10000 -
  // 50000 leaves 300 KB for writing.
  long alemDaArvore = pico - antes - arvore;
  auto tamanho = std::filesystem::file_size(efd.ArquivoFinal());

  std::printf("documents            %d CT-e (one D100 and one D190 each), %d participants\n", documentos, clientes);
  std::printf("fill the tree        %.3f s\n", preencher);
  std::printf("write the file       %.3f s (%.1f MB, %.0f documents/s)\n", gravar, tamanho / 1e6, documentos / gravar);
  std::printf("register tree        %ld KB (%.0f bytes per document)\n", arvore, arvore * 1024.0 / documentos);
  std::printf("peak memory          %ld KB\n", pico);
  std::printf("writing beyond tree  %ld KB\n", alemDaArvore < 0 ? 0 : alemDaArvore);

  if (const char* src = std::getenv("DUNEL_SOURCE_DIR")) {
    std::string cmd = std::string("awk -f '") + src + "/tests/sped/efd/efd_check.awk' '" + efd.ArquivoFinal() + "'";
    std::printf("checker              ");
    // The checker writes to the same output from another process; without the flush its text could
    // come before this label.
    std::fflush(stdout);
    // A failed check returns before the folder is removed, so the written file stays on disk for
    // inspection.
    if (std::system(cmd.c_str()) != 0) return 1;
  }
  std::filesystem::remove_all(pasta);
  return 0;
}
