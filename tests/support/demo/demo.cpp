// The set-up behind `scripts/run.sh --demo`: a program folder in which the
// whole road of a CT-e and an MDF-e can be tried without an accredited
// certificate and without any request leaving this machine.
//
//   dunel_demo <program folder> <company PFX> <PFX password file> <CA PEM> <authority address>
//              [<SMTP port> <SMTP password file>]
//
// On the first run it makes the installation unattended (the administrator
// from DUNEL_ADMIN_USUARIO / DUNEL_ADMIN_SENHA, which the script generates)
// and gives the sample company what the documents need: the test
// certificate's CNPJ, a state registration and address, homologation, two
// customers, one CT-e ready for "Enviar" (dated, as "Novo" leaves it), and a
// vehicle and a driver for the new-MDF-e wizard. On every run it imports the
// certificate into the store of the current user (the script points
// XDG_DATA_HOME beside the program), stores its serial and password
// (encrypted with the installation key), lays both service-address files
// beside the program with every address at the fake authority, names the
// authority's CA in zerivuzozav.ini and leaves every other outside address
// there empty, and makes the loopback SMTP server the company's mail server.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>

#include "data/dm.h"
#include "data/instalacao.h"
#include "data/login_context.h"
#include "data/senhas.h"
#include "dfe/resources.h"
#include "platform/certstore/certstore.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/files/files.h"

namespace {

struct TConsole : data::TAskInform {
  bool Ask(const std::string& text, const std::string& title) override {
    std::cerr << title << ": " << text << " (sim)\n";
    return true;
  }
  void Inform(const std::string& text, const std::string& title, data::TDialogKind, const std::string& d) override {
    std::cerr << title << ": " << text << (d.empty() ? "" : " (" + d + ")") << "\n";
  }
  std::optional<std::string> AskText(const std::string&, const std::string&, bool) override { return std::nullopt; }
  void ShowStatus(const std::string&) override {}
  void HideStatus() override {}
};

std::string Ler(const std::string& f) {
  std::ifstream in(f, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 && argc != 8) {
    std::cerr << "usage: dunel_demo <program folder> <company PFX> <PFX password file> <CA PEM> <authority address> "
                 "[<SMTP port> <SMTP password file>]\n";
    return 2;
  }
  const std::string pasta = platform::util::PathWithDelim(argv[1]);
  const std::string pfx = argv[2], senhaPfx = Ler(argv[3]), ca = argv[4], base = argv[5];
  const int portaSmtp = argc == 8 ? std::atoi(argv[6]) : 0;
  const std::string senhaSmtp = argc == 8 ? Ler(argv[7]) : std::string();
  TConsole ui;
  try {
    data::PreparaNovaInstalacao(pasta, ui);
    {
      data::TDM dm(pasta, ui);
      if (!dm.DataModuleCreate()) return 1;
      auto& tr = dm.TRPrinc();
      // The prepared CT-e is dated as "Novo" dates one: by the wall clock of
      // the company's state, São Paulo, whatever this machine's zone.
      platform::util::TTimeZoneConf fuso;
      fuso.SetModoDeteccao(platform::util::TTimeZoneModoDeteccao::tzPCN);
      const std::string hoje =
          platform::util::FormatDateTime("yyyy-mm-dd hh:nn:ss", platform::util::NowInUF(fuso, "SP"));
      auto exec = [&](const std::string& sql, const std::vector<std::pair<std::string, std::string>>& p = {}) {
        tr.Run([&] {
          platform::db::TQuery q(tr, sql);
          for (const auto& [k, v] : p) q.ParamByName(k) = v;
          q.ExecSQL();
        });
      };
      platform::db::TQuery existe(dm.TRAux(), "select count(*) from CTE where COD_EMP = 1");
      existe.Open();
      if (existe.Field(0).AsInteger() == 0) {
        // Named apart from the sample company, which the company selection
        // offers to complete in the wizard before anything else.
        exec("update EMPRESA set CNPJ_EMP = '12345678000195', INSC_EMP = '123.456.785.016', TIPO_EMP = 1, "
             "RAZAO_EMP = 'TRANSPORTES DEMONSTRACAO LTDA' where COD_EMP = 1");
        exec("update PARAMETROS_CTE set SERIE = 1, NUMERO_INICIAL = 1, AMBIENTE = 1, TIPO_EMISSAO = 0 "
             "where COD_EMP = 1");
        exec("insert into CLIENTE (COD_CLI, FJ_CLI, NOME_CLI, ENDRES_CLI, NUMRES_CLI, BAIRES_CLI, CIDRES_CLI, "
             "ESTRES_CLI, CEPRES_CLI, CNPJ_CLI, DOC_CLI, CODIGO_IBGE, EMAIL_CLI) values ((select "
             "coalesce(max(COD_CLI), 0) + 1 from CLIENTE), 'J', 'REMETENTE DEMONSTRACAO SA', 'AV PAULISTA', '1000', "
             "'BELA VISTA', 'SAO PAULO', 'SP', '01310-100', '11.222.333/0001-81', '222222222222', 3550308, "
             "'remetente@demonstracao.test')");
        exec("insert into CLIENTE (COD_CLI, FJ_CLI, NOME_CLI, ENDRES_CLI, NUMRES_CLI, BAIRES_CLI, CIDRES_CLI, "
             "ESTRES_CLI, CEPRES_CLI, CNPJ_CLI, DOC_CLI, CODIGO_IBGE, COD_PAIS) values ((select coalesce(max(COD_CLI), "
             "0) + 1 from CLIENTE), 'J', 'DESTINATARIO DEMONSTRACAO LTDA', 'RUA DO PORTO', '5', 'CENTRO', "
             "'RIO DE JANEIRO', 'RJ', '20000-000', '11.444.777/0001-61', 'ISENTO', 3304557, 1058)");
        exec("insert into CTE (COD, COD_EMP, DH_EMI, CFOP, MODO, TIPO_SERVICO, INI_IBGE, FIM_IBGE, RETIRA, CST, "
             "P_ICMS, BC, V_ICMS, VALOR_PRESTACAO, VALOR_RECEBER, COD_REMETENTE, COD_DESTINATARIO, REMETENTE, "
             "COM_DESTINATARIO, COM_TOMADOR, MODELO, CARGA_VALOR, CARGA_PRODUTO_PRED, RNTRC, OBS) values (1, 1, "
             "cast(:HOJE as timestamp), 5353, 0, 0, 3550308, 3304557, 'N', '00', 12, 100, 12, 100, 100, (select "
             "min(COD_CLI) from CLIENTE "
             "where NOME_CLI = 'REMETENTE DEMONSTRACAO SA'), (select min(COD_CLI) from CLIENTE where NOME_CLI = "
             "'DESTINATARIO DEMONSTRACAO LTDA'), 0, 'S', 0, 0, 1000, 'DIVERSOS', 1234567, 'CT-E DE DEMONSTRACAO')",
             {{"HOJE", hoje}});
        exec("insert into CTE_SERVICOS (COD_CTE, COD_EMP, ORDEM, DESCRICAO, VALOR) values (1, 1, 1, 'FRETE PESO', "
             "100)");
        exec("insert into CTE_CARGA (COD_CTE, COD_EMP, ORDEM, UNIDADE, QUANTIDADE, DESCRICAO) values (1, 1, 1, 'KG', "
             "100, 'KG')");
        exec("insert into CTE_NOTAS (COD_CTE, COD_EMP, ORDEM, NF_TIPO, NFE_CHAVE) values (1, 1, 1, 1, "
             "'35261211222333000181550010000000011000000018')");
        // What the MDF-e takes from the company, and a vehicle and a driver
        // for the wizard.
        exec("update EMPRESA set CODIGO_MUNICIPIO = '3550308', CEP_EMP = '01310-100', END_EMP = 'AV PAULISTA', "
             "NUMERO_EMP = '2000', BAI_EMP = 'BELA VISTA', CID_EMP = 'SAO PAULO', EST_EMP = 'SP', "
             "FANTASIA_EMP = 'DEMONSTRACAO' where COD_EMP = 1");
        // MDFE_NUMERO keeps the last number given: none yet, so the first is 1.
        exec("update PARAMETROS_CTE set MDFE_SERIE = 1, MDFE_NUMERO = 0, MDFE_HAMBIENTE = 1, RNTRC = '1234567' "
             "where COD_EMP = 1");
        exec("insert into VEICULOS (COD, COD_EMP, RENAVAM, PLACA, TARA_KG, CAPACIDADE_KG, CAPACIDADE_M3, "
             "PROPRIEDADE_VEIC, TIPO_RODADO, TIPO_CARROCERIA, UF_LICENCIADO) values ((select coalesce(max(COD), 0) "
             "+ 1 from VEICULOS where COD_EMP = 1), 1, '123456789', 'DEM1O23', 8500, 30000, 90, 'P', 2, 2, 'SP')");
        exec("insert into FUNCIONARIO (COD_FUN, NOME_FUN, CPF_FUN) values ((select coalesce(max(COD_FUN), 0) + 1 "
             "from FUNCIONARIO), 'MOTORISTA DEMONSTRACAO', '111.444.777-35')");
      }
      // A folder made before the CT-e was dated gets its date too.
      exec("update CTE set DH_EMI = cast(:HOJE as timestamp) where COD_EMP = 1 and COD = 1 and DH_EMI is null",
           {{"HOJE", hoje}});
      // A folder made when the MDF-e was seeded as if one had been issued, and
      // none has: its first MDF-e is number 1.
      exec("update PARAMETROS_CTE set MDFE_NUMERO = 0 where COD_EMP = 1 and MDFE_NUMERO = 1 and not exists "
           "(select 1 from MDFE_NEW where COD_EMP = 1 and NUMERO is not null)");

      namespace cs = platform::certstore;
      auto store = cs::TStore::OpenOrCreate(cs::StorePath(cs::TStoreLocation::CurrentUser, "My"));
      const std::string serie = store.ImportPFX(Ler(pfx), senhaPfx, cs::TKeyKind::Software).SerialNumber();
      exec("update PARAMETROS_CTE set CERTIFICADO_SERIE = :serie, SENHA = :senha where COD_EMP = 1",
           {{"serie", serie}, {"senha", data::GuardaSegredo(dm.ChaveInstalacao(), senhaPfx)}});
      dm.GravaIni("zerivuzozav.ini", "ServicosExternos", "CABundle", ca);
      // No outside address: the registry lookup, the sender package, the
      // web-mail mark and the SMTP presets, and the map services stay empty.
      for (const char* chave : {"ConsultaCNPJURL", "SendEmailURL", "SendEmailSHA256", "WebmailDominio", "WebmailHost"})
        dm.GravaIni("zerivuzozav.ini", "ServicosExternos", chave, "");
      for (int i = 1; i <= 6; ++i)
        for (const char* k : {"Dominio", "Host"})
          dm.GravaIni("zerivuzozav.ini", "ServicosExternos", "Preset" + std::to_string(i) + k, "");
      for (const char* chave : {"Geocodificador", "Roteador", "Mosaicos"}) dm.GravaIni("zerivuzozav.ini", "Mapas", chave, "");
      if (portaSmtp > 0) {
        // The loopback server the script started, as the company's mail server.
        exec("update PARAMETROS set SMTP_TIPO = 0, SMTP_HOST = '127.0.0.1', SMTP_PORTA = :porta, SMTP_EMAIL = "
             "'emissor@demonstracao.test', SMTP_NOME = 'Transportes Demonstracao', SMTP_USUARIO = "
             "'emissor@demonstracao.test', SMTP_AUT = 1, SMTP_SENHA = :senha, SMTP_ASSUNTO = 'CT-e autorizado', "
             "SMTP_MEN = 'Segue o documento.' where COD_EMP = 1",
             {{"porta", std::to_string(portaSmtp)}, {"senha", data::GuardaSegredo(dm.ChaveInstalacao(), senhaSmtp)}});
      }
    }
    // Every address of the built-in tables at the fake authority, the QR-code
    // and consultation pages among them.
    for (const char* nome : {"VAZaCTeServicos", "VAZaMDFeServicos"}) {
      const std::string tabela = dfe::RecursoInterno(nome).value_or("");
      const std::string servicos = std::regex_replace(tabela, std::regex("https?://[^/\\r\\n]+"), base);
      if (!platform::util::WriteFileAtomic(pasta + nome + ".ini", servicos)) {
        std::cerr << "cannot write " << pasta << nome << ".ini\n";
        return 1;
      }
    }
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
    platform::db::ShutdownEngine();
    return 1;
  }
  platform::db::ShutdownEngine();
  return 0;
}
