// Saves whose connection falls at each step, the commit's answer included,
// through a relay in front of the private server: afterwards the database
// holds each row once, and what the save said (done, or nothing written) is
// what a fresh connection reads.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/services.h"
#include "support/firebird/firebird_test.h"
#include "support/firebird/relay.h"

using namespace platform::db;
using test_support::TPasso;

namespace {

class LostCommit : public ::testing::Test {
protected:
  void SetUp() override {
    test_support::FirebirdProcess::Instance();
    ASSERT_TRUE(server.Start(false)) << server.Why();
    relay = std::make_unique<test_support::DatabaseRelay>(server.Port());
    ASSERT_TRUE(relay->Start());
    direct.server = server.Host();
    direct.database = server.DataFolder() + "/perdido.fdb";
    direct.user = "SYSDBA";
    direct.password = server.Password();
    CreateDatabase(direct);
    conferencia = std::make_unique<TDatabase>(direct);
    conferencia->DefaultTransaction().ExecuteScript(
        "CREATE TABLE CLI (COD INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40));");
    TConnectionParams viaRelay = direct;
    viaRelay.server = relay->Host();
    db = std::make_unique<TDatabase>(viaRelay);
  }
  void TearDown() override {
    db.reset();
    relay.reset();
  }
  // Rows 1 "ANTES" and 2 "SAI", and a list of CLI open on them.
  std::unique_ptr<TDataSet> Lista() {
    conferencia->DefaultTransaction().ExecuteScript(
        "DELETE FROM CLI; INSERT INTO CLI VALUES (1, 'ANTES'); INSERT INTO CLI VALUES (2, 'SAI');");
    auto ds = std::make_unique<TDataSet>(db->Transaction("TRPrinc"), "SELECT COD, NOME FROM CLI ORDER BY COD");
    ds->SetUpdateTable("CLI", {"COD"});
    ds->Open();
    ds->TextLength("NOME");  // the table's columns read now: a cut meets the save's own steps
    return ds;
  }
  // Read on a connection of its own, past the relay.
  std::string Le(const std::string& sql) {
    TDatabase fresca(direct);
    TQuery q(fresca.DefaultTransaction(), sql);
    q.Open();
    return q.Eof() ? std::string("-") : q.Field(0).AsString();
  }

  // The rows of CLI, "key name" joined by "|"; a key the dataset gave (past 100) left out.
  std::string Linhas() {
    return Le("SELECT LIST(IIF(COD > 100, '', COD || ' ') || NOME, '|') FROM (SELECT COD, NOME FROM CLI ORDER BY COD)");
  }

  test_support::FirebirdServer server;
  std::unique_ptr<test_support::DatabaseRelay> relay;
  TConnectionParams direct;
  std::unique_ptr<TDatabase> conferencia, db;
};

// One save as a screen does it: what to do, done again after a refusal as
// the clerk clicks "Salvar" again, and what a fresh connection reads when it
// is done.
struct Caso {
  const char* nome;
  std::function<void(TDataSet&)> prepara;   // before the cut is armed
  std::function<void(TDataSet&, TDatabase&)> faz;
  const char* gravado;  // a select giving "S" once the save is in the database
  const char* linhas;   // the rows of CLI afterwards, keys and names
  bool temFetch;        // whether the save fetches a row in a step of its own (a dataset's insert)
  bool propria;         // a statement committed on its own (a delete is one)
};

const Caso kCasos[] = {
    {"chave do dataset",
     [](TDataSet& ds) {
       auto proxima = std::make_shared<int>(100);
       ds.SetNewKey("COD", [proxima] { return QVariant(++*proxima); });
       ds.Append();
       ds.SetField("NOME", "NOVO");
     },
     [](TDataSet& ds, TDatabase&) { ds.Post(); },
     "SELECT 'S' FROM CLI WHERE NOME = 'NOVO'", "1 ANTES|2 SAI|NOVO", true, false},
    {"chave digitada",
     [](TDataSet& ds) {
       ds.Append();
       ds.SetField("COD", 7);
       ds.SetField("NOME", "DIGITADO");
     },
     [](TDataSet& ds, TDatabase&) { ds.Post(); },
     "SELECT 'S' FROM CLI WHERE COD = 7", "1 ANTES|2 SAI|7 DIGITADO", true, false},
    {"alteração",
     [](TDataSet& ds) {
       ds.First();
       ds.Edit();
       ds.SetField("NOME", "DEPOIS");
     },
     [](TDataSet& ds, TDatabase&) { ds.Post(); },
     "SELECT 'S' FROM CLI WHERE COD = 1 AND NOME = 'DEPOIS'", "1 DEPOIS|2 SAI", false, false},
    {"exclusão", [](TDataSet& ds) { ds.MoveTo(1); }, [](TDataSet& ds, TDatabase&) { ds.Delete(); },
     "SELECT COALESCE((SELECT 'N' FROM CLI WHERE COD = 2), 'S') FROM RDB$DATABASE", "1 ANTES", false, true},
    {"comando próprio", [](TDataSet&) {},
     [](TDataSet&, TDatabase& db) {
       TQuery q(db.Transaction("TRAux"), "INSERT INTO CLI (COD, NOME) VALUES (50, 'PROPRIA')");
       q.ExecSQL([](TTransaction& tr) {
         TQuery c(tr, "SELECT 1 FROM CLI WHERE COD = 50");
         c.Open();
         return !c.Eof();
       });
     },
     "SELECT 'S' FROM CLI WHERE COD = 50", "1 ANTES|2 SAI|50 PROPRIA", false, true},
};

struct Corte {
  TPasso passo;
  bool depoisDaResposta;
  const char* nome;
};

const Corte kCortes[] = {
    {TPasso::Prepare, true, "prepare"},
    {TPasso::Execute, true, "execute"},
    {TPasso::Fetch, true, "fetch"},
    {TPasso::Commit, false, "antes do commit"},
    {TPasso::Commit, true, "resposta do commit"},
};

}  // namespace

TEST_F(LostCommit, EachSaveCutAtEachStepIsInTheDatabaseOnceAndSaysSoTruly) {
  for (const Caso& caso : kCasos) {
    for (const Corte& corte : kCortes) {
      SCOPED_TRACE(std::string(caso.nome) + " / " + corte.nome);
      auto ds = Lista();
      caso.prepara(*ds);
      relay->Corta(corte.passo, corte.depoisDaResposta);
      std::string dito;
      try {
        caso.faz(*ds, *db);
      } catch (const EConnectionLost& e) {
        dito = e.what();
      }
      if (corte.passo != TPasso::Fetch || caso.temFetch) EXPECT_TRUE(relay->Cortou());
      relay->Desarma();
      if (corte.passo == TPasso::Commit) {
        // The server committed and the answer was lost: found there. The
        // commit never reached it: found missing (a statement of its own runs
        // again by itself).
        if (corte.depoisDaResposta || caso.propria) EXPECT_EQ(dito, "");
        else EXPECT_EQ(dito.rfind(std::string(kNaoGravado), 0), 0u) << dito;
      }
      if (dito.empty()) {
        // Reported done: it is in the database.
        EXPECT_EQ(Le(caso.gravado), "S");
      } else {
        // Told lost before anything was written, or read back as not
        // written: nothing is there, and the clerk's second try writes it.
        EXPECT_TRUE(dito.rfind(std::string(kConexaoPerdida), 0) == 0 || dito.rfind(std::string(kNaoGravado), 0) == 0)
            << dito;
        EXPECT_NE(Le(caso.gravado), "S");
        EXPECT_NO_THROW(caso.faz(*ds, *db));
      }
      EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);
      EXPECT_EQ(Linhas(), caso.linhas);
    }
  }
}

// The commit's answer lost and the server out of reach for the read that
// would tell: the clerk is told that it is not known, and the next "Salvar"
// (or "Excluir") reads first and writes nothing twice, no new key drawn.
TEST_F(LostCommit, AnUnknownOutcomeIsReadBeforeTheNextTry) {
  for (const Caso& caso : kCasos) {
    if (std::string(caso.nome) == "comando próprio") continue;  // its caller decides on a second try
    SCOPED_TRACE(caso.nome);
    auto ds = Lista();
    caso.prepara(*ds);
    relay->Corta(TPasso::Commit, true);
    relay->Recusa(true);
    try {
      caso.faz(*ds, *db);
      ADD_FAILURE() << "reported done without a read";
    } catch (const ECommitUnknown& e) {
      EXPECT_EQ(std::string(e.what()).rfind(std::string(kGravacaoAConferir), 0), 0u) << e.what();
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
    EXPECT_EQ(Le(caso.gravado), "S");
    relay->Recusa(false);
    caso.faz(*ds, *db);
    EXPECT_TRUE(ds->CommitRecovered());
    EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Linhas(), caso.linhas);
  }
}

// A statement of its own that gives no check: its lost answer is told as not
// known, never as "nothing written" (the server committed it).
TEST_F(LostCommit, AStatementWithoutACheckIsToldNotKnown) {
  Lista();
  relay->Corta(TPasso::Commit, true);
  try {
    TQuery(db->Transaction("TRAux"), "INSERT INTO CLI (COD, NOME) VALUES (60, 'SEM CONFERENCIA')").ExecSQL();
    ADD_FAILURE() << "reported done without a read";
  } catch (const ECommitUnknown& e) {
    EXPECT_EQ(std::string(e.what()).rfind(std::string(kGravacaoIncerta), 0), 0u) << e.what();
  }
  EXPECT_TRUE(relay->Cortou());
  EXPECT_EQ(Linhas(), "1 ANTES|2 SAI|60 SEM CONFERENCIA");
}
