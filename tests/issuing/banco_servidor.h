#pragma once
// A private Firebird server on 127.0.0.1 with a database made from the
// reference, opened as SYSDBA through the data module: the side of a test that
// seeds the rows several workstations then work on, and reads what they left.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "estacoes.h"
#include "support/firebird/relay.h"
#include "issuing_fixture.h"

namespace issuing_test {

struct TBancoNoServidor {
  test_support::FirebirdServer server;
  platform::db::TConnectionParams p;
  data_test::ScriptedUI ui;
  std::unique_ptr<data::TDM> dm;

  // Set by Abre(true): the data module reaches the server through it.
  std::unique_ptr<test_support::DatabaseRelay> relay;

  // False (and why, in Why()) when the server does not start.
  bool Abre(bool viaRelay = false) {
    test_support::FirebirdProcess::Instance();
    if (!server.Start(!viaRelay)) return false;
    p = data_test::NewDatabaseFromReference(server.DataFolder());
    p.server = server.Host();
    dm = std::make_unique<data::TDM>(server.DataFolder(), ui);
    auto conexao = ComoSysdba(server, p);
    if (viaRelay) {
      relay = std::make_unique<test_support::DatabaseRelay>(server.Port());
      if (!relay->Start()) return false;
      conexao.server = relay->Host();
    }
    dm->Conectar(conexao);
    return true;
  }
  std::string Why() const { return server.Why(); }
  // Another workstation on the same database: a data module and connections of its own.
  std::unique_ptr<data::TDM> OutraEstacao(data_test::ScriptedUI& outraUi) {
    auto outra = std::make_unique<data::TDM>(server.DataFolder(), outraUi);
    outra->Conectar(ComoSysdba(server, p));
    return outra;
  }
  void Exec(const std::string& sql) {
    dm->TRPrinc().Run([&] { TQuery(dm->TRPrinc(), sql).ExecSQL(); });
  }
  int Valor(const std::string& sql) {
    TQuery q(dm->TRAux(), sql);
    q.Open();
    return q.Field(0).AsInteger();
  }
};

}  // namespace issuing_test
