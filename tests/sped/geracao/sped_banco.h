/*
 * Gives each test its own Firebird file and a sped::TDMSped working on it. SetUp keeps a fixed
 * order: read the DDL, create and open the file, run the script, insert the sample rows, and then
 * build the data module over the open database. The insert helpers turn absent parties and answers
 * into SQL NULL, so a short list of arguments can describe a document in any state. Avisos and
 * Progresso take the place of the screens and keep what they are told for a test to assert on.
 * TearDown releases the data module before the database.
 */
#pragma once
// A fresh issuer database for the SPED data module: the schema's DDL on an
// embedded file with a carrier, its takers and a month of CT-e and CT-e OS in
// every state the file tells apart.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "sped/efd/efd_arquivo.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/services.h"
#include "platform/util/dates/datetime.h"
#include "shell/dialogos/ask_inform.h"
#include <optional>
#include "sped/dm_sped.h"
#include "support/firebird/firebird_test.h"

namespace sped_teste {

using platform::db::TQuery;
using platform::util::EncodeDate;
using platform::util::EncodeDateTime;
using sped::TDateTime;

// Dados repeats this code as a literal 7 in the EMPRESA row, while the CT-e and CT-e OS rows bind
// the constant; change both together or the documents lose their company.
inline constexpr int kEmpresa = 7;
// The same digits are written out in the EMPRESA row and inside the document keys below, so a new
// value has to be carried there too.
inline const std::string kCNPJ = "11222333000181";  // as the company selection stores it

// The questions and messages of a generation, recorded.
struct Avisos : app::IAskInform {
  // `tipo` is "ERRO" or "INFO" from Inform and "CAIXA" from Informa, which tells a test which
  // route a message took.
  struct Registro {
    std::string tipo, texto;
  };
  // Kept in call order. Ask and Pergunta add nothing here; they just answer yes, so a generation
  // runs on without a person.
  std::vector<Registro> registros;
  bool Ask(const std::string&, const std::string&) override { return true; }
  void Inform(const std::string& text, const std::string&, data::TDialogKind kind, const std::string&) override {
    // Every kind other than Erro is filed as INFO, so a test cannot tell those kinds apart from
    // `tipo`.
    registros.push_back({kind == data::TDialogKind::Erro ? "ERRO" : "INFO", text});
  }
  std::optional<std::string> AskText(const std::string&, const std::string&, bool) override { return {}; }
  void ShowStatus(const std::string&) override {}
  void HideStatus() override {}
  void Informa(const std::string& texto, const std::string&) override { registros.push_back({"CAIXA", texto}); }
  bool Pergunta(const std::string&, const std::string&) override { return true; }
};

// The DDL without its /* */ comments.
inline std::string Schema() {
  // Without the variable the path is taken from the working directory. A file that cannot be
  // opened raises nothing here: the stream reads as empty and SetUp's assertion reports it.
  const char* fonte = std::getenv("DUNEL_SOURCE_DIR");
  std::ifstream f(std::string(fonte ? fonte : ".") + "/resources/database/schema.sql", std::ios::binary);
  std::stringstream t;
  t << f.rdbuf();
  const std::string s = t.str();
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s.compare(i, 2, "/*") == 0) {
      const size_t fim = s.find("*/", i + 2);
      // A comment left open swallows the rest of the script; what was gathered before it is still
      // returned.
      if (fim == std::string::npos) break;
      i = fim + 1;
      continue;
    }
    r += s[i];
  }
  return r;
}

// What the screen would show, recorded.
struct Progresso : sped::IProgressoSped {
  std::vector<std::string> status;
  // -1 means Maximo was not called, which a reported total of 0 would not show.
  int maximo = -1, posicao = 0, eventos = 0;
  void Status(const std::string& t) override { status.push_back(t); }
  void Maximo(int m) override { maximo = m; }
  void Posicao(int p) override { posicao = p; }
  // Counts on from the last Posicao: after Posicao(5), two calls leave 7.
  void Avanca() override { ++posicao; }
  void ProcessaEventos() override { ++eventos; }
};

// GoogleTest makes a new fixture object for each test, so rows changed by one test do not reach
// the next.
class SpedBanco : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string schema = Schema();
    // A fatal failure here leaves SetUp before any database exists. GoogleTest then skips the test
    // body but still runs TearDown, where resetting empty pointers does nothing.
    ASSERT_FALSE(schema.empty()) << "no schema: DUNEL_SOURCE_DIR";
    pasta_ = test_support::FirebirdProcess::Instance().NewFolder("sped");
    platform::db::TConnectionParams p;
    p.database = pasta_ + "/dunel.fdb";
    platform::db::TCreateOptions o;
    // With forced writes off, Firebird lets the operating system delay page writes. That is
    // quicker and costs durability in a crash, which a database made for one test does not need.
    o.forcedWrites = false;
    platform::db::CreateDatabase(p, o);
    db_ = std::make_unique<platform::db::TDatabase>(p);
    db_->Open();
    db_->DefaultTransaction().ExecuteScript(schema);
    Dados();
    // The company is given as a callback, and here it answers kEmpresa each time it is asked.
    dm_ = std::make_unique<sped::TDMSped>(*db_, ai_, [] { return kEmpresa; });
  }
  void TearDown() override {
    // The data module was built on *db_, so it has to go while the database still exists.
    dm_.reset();
    db_.reset();
  }

  void Exec(const std::string& sql) { TQuery(db_->DefaultTransaction(), sql).ExecSQL(); }

  // The values are pasted into the SQL. `pais` and `ibge` go in unquoted, so "NULL" becomes a real
  // null and "1058" a number; the others sit between quotes and must not contain an apostrophe.
  // `cod` also serves as the street number.
  void Cliente(int cod, const std::string& fj, const std::string& nome, const std::string& doc,
               const std::string& ie, const char* pais, const char* ibge) {
    Exec("INSERT INTO CLIENTE (COD_CLI, FJ_CLI, NOME_CLI, CNPJ_CLI, DOC_CLI, COD_PAIS, CODIGO_IBGE, ENDRES_CLI, "
         "NUMRES_CLI, BAIRES_CLI) VALUES (" + std::to_string(cod) + ", '" + fj + "', '" + nome + "', '" + doc +
         "', '" + ie + "', " + pais + ", " + ibge + ", 'RUA DAS FLORES', '" + std::to_string(cod) + "', 'CENTRO')");
  }

  // Dados fills this by position, so a field moved or inserted in the middle silently shifts
  // values between neighbours of the same type. The last three have defaults and may be left out.
  struct CTe {
    int cod, numero;
    TDateTime emissao;
    const char* chave;  // nullptr: never sent
    const char* cancelado;
    const char* justificativa;
    // `comTomador` says which party pays, by the CT-e layout's codes: 0 the sender, 2 the
    // receiver, 4 another party, which is then named in `tomador`.
    int modo, comTomador;
    int remetente, expedidor, recebedor, destinatario, tomador;
    const char* cst;
    // Stored as given; nothing here derives the tax from base and rate. Note that the reduction
    // comes last, although the INSERT lists it first.
    double bc, picms, vicms, valor, predbc;
    const char* chaveRef;
    // What the authority's answer left on the row; by default an authorised CT-e.
    const char* transmitida = "S";
    const char* recebido = "S";
    const char* protocolo = "135240000012345";
  };
  void InsereCTe(const CTe& c) {
    TQuery q(db_->DefaultTransaction(),
             "INSERT INTO CTE (COD, COD_EMP, CFOP, SERIE, NUMERO, DH_EMI, CHAVE_REF, MODO, INI_IBGE, FIM_IBGE, CST, "
             "PC_RED_BC, BC, P_ICMS, V_ICMS, VALOR_PRESTACAO, COD_REMETENTE, COD_DESTINATARIO, COD_EXPEDIDOR, "
             "COD_RECEBEDOR, COD_TOMADOR, COM_TOMADOR, ENVIO_CHAVE, ENVIO_STATUS_CANCELADO, JUSTIFICA_CANCEL, "
             "ENVIO_STATUS_TRANSMITIDA, ENVIO_STATUS_RECEBIDO, PROTOCOLO) VALUES "
             "(:COD, :EMP, 6353, 1, :NUM, :DH, :REF, :MODO, 3550308, 3304557, :CST, :PRED, :BC, :PICMS, :VICMS, "
             ":VALOR, :REM, :DEST, :EXP, :REC, :TOM, :COM, :CHAVE, :CANC, :JUST, :TRANSM, :RECEB, :PROT)");
    q.ParamByName("COD") = c.cod;
    q.ParamByName("EMP") = kEmpresa;
    q.ParamByName("NUM") = c.numero;
    q.ParamByName("DH") = c.emissao;
    // A default QVariant binds SQL NULL, so a null pointer means the column has no value, whereas
    // an empty string is passed on through ToVariant.
    q.ParamByName("REF") = c.chaveRef ? platform::db::ToVariant(c.chaveRef) : QVariant();
    q.ParamByName("MODO") = c.modo;
    q.ParamByName("CST") = c.cst;
    q.ParamByName("PRED") = c.predbc;
    q.ParamByName("BC") = c.bc;
    q.ParamByName("PICMS") = c.picms;
    q.ParamByName("VICMS") = c.vicms;
    q.ParamByName("VALOR") = c.valor;
    q.ParamByName("REM") = c.remetente ? QVariant(c.remetente) : QVariant();  // 0: no party
    q.ParamByName("DEST") = c.destinatario ? QVariant(c.destinatario) : QVariant();  // 0: no party
    q.ParamByName("EXP") = c.expedidor ? QVariant(c.expedidor) : QVariant();  // 0: no party
    q.ParamByName("REC") = c.recebedor ? QVariant(c.recebedor) : QVariant();  // 0: no party
    q.ParamByName("TOM") = c.tomador ? QVariant(c.tomador) : QVariant();  // 0: no party
    q.ParamByName("COM") = c.comTomador;
    q.ParamByName("CHAVE") = c.chave ? platform::db::ToVariant(c.chave) : QVariant();
    q.ParamByName("CANC") = c.cancelado ? platform::db::ToVariant(c.cancelado) : QVariant();
    q.ParamByName("JUST") = c.justificativa ? platform::db::ToVariant(c.justificativa) : QVariant();
    // A row never sent carries no answer.
    const bool enviado = c.chave != nullptr;
    // The key decides first: without it all three answers are NULL whatever the struct's defaults
    // say. With a key, a test can still blank a single answer by setting its pointer to null.
    q.ParamByName("TRANSM") = enviado && c.transmitida ? platform::db::ToVariant(c.transmitida) : QVariant();
    q.ParamByName("RECEB") = enviado && c.recebido ? platform::db::ToVariant(c.recebido) : QVariant();
    q.ParamByName("PROT") = enviado && c.protocolo ? platform::db::ToVariant(c.protocolo) : QVariant();
    q.ExecSQL();
  }

  // `transmitida`: the row was answered and kept (authorised or denied).
  void InsereCTeOS(int cod, int numero, TDateTime emissao, int status, int tomador, double valor, double vicms,
                   bool transmitida = false) {
    // :VALOR appears twice, so one binding fills both the price and the tax base. The rate is
    // fixed at 12, while the tax amount comes from the caller. CHAVE is filled whatever the
    // status.
    TQuery q(db_->DefaultTransaction(),
             "INSERT INTO CTE_OS (COD, COD_EMP, SERIE, NUMERO, DH_EMISS, MUN_INI, MUN_FIM, TOMADOR, CFOP, "
             "VALOR_PREST, CHAVE, STATUS, IMP_CST, IMP_BC, IMP_PICMS, IMP_VICMS, IMP_PREDBC, STATUS_TRANSMITIDA) "
             "VALUES (:COD, :EMP, 2, :NUM, :DH, 3550308, 3106200, :TOM, 5357, :VALOR, :CHAVE, :STATUS, '90', :VALOR, "
             "12, :VICMS, 0, :TRANSM)");
    // The || binds tighter than the ?:, so either condition gives "S". Status 100 is enough alone;
    // 101, 102 and 0 leave NULL unless the caller passes `transmitida`.
    q.ParamByName("TRANSM") = transmitida || status == 100 ? platform::db::ToVariant("S") : QVariant();
    q.ParamByName("COD") = cod;
    q.ParamByName("EMP") = kEmpresa;
    q.ParamByName("NUM") = numero;
    q.ParamByName("DH") = emissao;
    q.ParamByName("TOM") = tomador ? QVariant(tomador) : QVariant();
    q.ParamByName("VALOR") = valor;
    q.ParamByName("CHAVE") = "352403112223330001816700200000" + std::to_string(1000 + numero) + "1000000" +
                             std::to_string(numero % 10);
    q.ParamByName("STATUS") = status;
    q.ParamByName("VICMS") = vicms;
    q.ExecSQL();
  }

  // March 2024 of carrier 7: CT-e regular (taken by the receiver), cancelled,
  // voided, complementary, never sent and of another month; CT-e OS 100, 101,
  // 102 and one never authorised; CPF and CNPJ takers.
  void Dados() {
    // The formats are mixed: a bare CNPJ beside a dotted state registration, a seven-digit CEP, a
    // lower-case 'b' profile, an accountant with a CPF and no CNPJ. Tidying them would narrow the
    // input the tests give the module.
    Exec("INSERT INTO EMPRESA (COD_EMP, RAZAO_EMP, FANTASIA_EMP, CNPJ_EMP, INSC_EMP, INSCRICAO_MUNICIPAL, EST_EMP, "
         "CODIGO_MUNICIPIO, CEP_EMP, END_EMP, NUMERO_EMP, BAI_EMP, TEL_EMP, FAX_EMP, PERFIL_EFD, SPED_COD_RECEITAS, "
         "NOME_CONTADOR, CPF_CONTADOR, CRC_CONTADOR, CNPJ_CONTADOR, CEP_CONTADOR, END_CONTADOR, NUMERO_CONTADOR, "
         "BAIRRO_CONTADOR, TEL_CONTADOR, FAX_CONTADOR, CODIGO_MUNICIPIO_CONTADOR, EMAIL_CONTADOR) VALUES "
         "(7, 'TRANSPORTES DUNEL LTDA', 'DUNEL CARGAS', '11222333000181', '110.042.490.114', '1.234.567', 'SP', "
         "'3550308', '1310100', 'AVENIDA PAULISTA', '1000', 'BELA VISTA', '(11)3333-4444', NULL, 'b', '100013', "
         "'MARIA CONTADORA', '529.982.247-25', '1SP123456', NULL, '01001-000', 'RUA DIREITA', '10', 'SÉ', "
         "'1132221111', NULL, '3550308', 'maria@contabil.com.br')");
    Cliente(42, "F", "JOÃO DA SILVA", "529.982.247-25", "ISENTO", "NULL", "3304557");
    Cliente(43, "J", "COMÉRCIO BETA LTDA", "11.444.777/0001-61", "123.456.789.110", "1058", "3106200");
    // Pays for no CT-e: it is only the sender of 101 and 102. Its one document as taker is CT-e OS
    // 204, which was not authorised.
    Cliente(44, "J", "REMETENTE NÃO TOMADOR", "04.252.011/0001-10", "", "1058", "3550308");
    Cliente(45, "J", "LOGÍSTICA GAMA S.A.", "60.701.190/0001-04", "111.222.333.444", "1058", "4106902");
    const TDateTime d5 = EncodeDateTime(2024, 3, 5, 10, 15, 0);
    // Both amounts end on half a cent: 1234.565 lies midway between 1234.56 and 1234.57, so a
    // change of rounding rule can show in the totals.
    InsereCTe({1, 101, d5, "35240311222333000181570010000001011000001011", "N", "", 0, 2, 44, 0, 43, 42, 0, "00",
               1234.565, 12, 148.145, 1234.565, 0, nullptr});
    InsereCTe({2, 102, EncodeDateTime(2024, 3, 6, 8, 0, 0), "35240311222333000181570010000001021000001022", "S",
               "ERRO NO VALOR DO FRETE", 0, 4, 44, 0, 0, 42, 45, "00", 500, 12, 60, 500, 0, nullptr});
    // Carries the same "S" in ENVIO_STATUS_CANCELADO as the cancelled 102; the justification
    // INUTILIZADA and the zero amounts set it apart.
    InsereCTe({3, 103, EncodeDateTime(2024, 3, 7, 9, 0, 0), "35240311222333000181570010000001031000001033", "S",
               "INUTILIZADA", 0, 0, 45, 0, 0, 42, 0, "00", 0, 12, 0, 0, 0, nullptr});
    // Issued in the last millisecond of March, exactly Fim(2024, 3), so it tests the inclusive end
    // of the period. Its reference is the key of 101, the CT-e it complements.
    InsereCTe({4, 104, EncodeDateTime(2024, 3, 31, 23, 59, 59, 999), "35240311222333000181570010000001041000001044",
               nullptr, nullptr, 1, 0, 42, 0, 0, 43, 0, "SN", 100, 12, 12, 100, 10,
               "35240311222333000181570010000001011000001011"});
    InsereCTe({5, 105, EncodeDateTime(2024, 3, 8, 9, 0, 0), nullptr, nullptr, nullptr, 0, 0, 45, 0, 0, 45, 0, "00",
               10, 12, 1.2, 10, 0, nullptr});
    // One millisecond after 104, at the first instant of April: together they pin the month's
    // boundary from both sides.
    InsereCTe({6, 106, EncodeDateTime(2024, 4, 1, 0, 0, 0), "35240411222333000181570010000001061000001066", "N", "", 0,
               0, 45, 0, 0, 45, 0, "00", 10, 12, 1.2, 10, 0, nullptr});
    InsereCTeOS(1, 201, EncodeDateTime(2024, 3, 20, 14, 30, 0), 100, 43, 800, 96.005);
    InsereCTeOS(2, 202, EncodeDateTime(2024, 3, 21, 14, 30, 0), 101, 45, 300, 36);
    InsereCTeOS(3, 203, EncodeDateTime(2024, 3, 22, 14, 30, 0), 102, 45, 0, 0);
    InsereCTeOS(4, 204, EncodeDateTime(2024, 3, 23, 14, 30, 0), 0, 44, 50, 6);
  }

  static TDateTime Inicio(int ano, int mes) { return EncodeDate(ano, mes, 1); }
  // The last millisecond of the month, meant for an inclusive comparison. The day comes from the
  // calendar, so Fim(2024, 2) falls on the 29th.
  static TDateTime Fim(int ano, int mes) {
    return EncodeDateTime(ano, mes, platform::util::DaysInMonth(ano, mes), 23, 59, 59, 999);
  }

  std::string pasta_;
  std::unique_ptr<platform::db::TDatabase> db_;
  Avisos ai_;
  // Declared last so that, even without TearDown, C++ destroys it before ai_ and db_, which it was
  // built with.
  std::unique_ptr<sped::TDMSped> dm_;
};

}  // namespace sped_teste
