// The database backup and restore over a real embedded database and a private
// server on 127.0.0.1; packages checked with unzip, rows with isql-fb.
#include <gtest/gtest.h>

#include "services/backup/backup_teste.h"
#include "shell/banco_shell.h"

namespace services_test {
namespace {

namespace fs = std::filesystem;
using services::TBackupBancoLogic;

// Several lines share words: "writing data for table" is about records, "writing trigger messages"
// about messages and "writing table constraints" about keys. Matching on "table" or "trigger"
// alone would give the wrong label. Indented lines count like the others, and both the writing and
// the restoring forms are covered.
TEST(EstagiosBackup, EachLineGetsTheLabelOfWhatItSays) {
  struct Caso {
    const char* linha;
    const char* rotulo;  // "" = none
  };
  const Caso casos[] = {
      {"writing domains", "Domínios..."},
      {"    restoring domain RDB$1", "Domínios..."},
      {"writing shadow files", "Arquivos Ocultos..."},
      {"writing tables", "Tabelas..."},
      {"restoring table EMPRESA", "Tabelas..."},
      {"    writing data for table EMPRESA", "Registros..."},
      {"restoring data for table CFOP", "Registros..."},
      {"writing character sets", "Tipo de Caracteres..."},
      {"writing collations", "Collations..."},
      {"writing trigger messages", "Mensagens..."},
      {"writing triggers", "Gatilhos..."},
      {"    restoring trigger TEMP_BACKUPS_BI", "Gatilhos..."},
      {"writing table constraints", "Chaves..."},
      {"    writing privilege for user SYSDBA", "Privilégios..."},
      {"writing referential constraints", "Referências..."},
      {"writing check constraints", "Verificações..."},
      {"creating indexes", "Índices..."},
      {"writing SQL roles", "Papéis..."},
      {"writing id generators", "Geradores..."},
      {"starting transaction", ""},
      {"started transaction", ""},
      {"1 records written", ""},
  };
  for (const Caso& c : casos) {
    // A line without a stage gives an empty optional, turned into an empty string here so that one
    // comparison serves both outcomes.
    auto r = services::EstagioDaLinha(c.linha);
    EXPECT_EQ(r ? std::string(*r) : std::string(), c.rotulo) << c.linha;
  }
}

// Carimbo writes day, month, year, then hour and minute, each padded with zeros, and DataDoPacote
// reads the same layout back. Seconds are not kept, so two backups within one minute would get the
// same stamp.
TEST(NomesBackup, StampAndPackageNames) {
  EXPECT_EQ(services::Carimbo(QDateTime(QDate(2024, 3, 5), QTime(9, 7))), "05032024_0907");
  auto d = services::DataDoPacote("BackupDUNEL_05032024_0907.vorq");
  ASSERT_TRUE(d);
  EXPECT_EQ(*d, QDateTime(QDate(2024, 3, 5), QTime(9, 7)));
  // One defect in each name: a date of seven digits, another prefix, day 32 of month 13, a hyphen
  // for the underscore, another extension.
  for (const char* ruim : {"BackupDUNEL_0503202_0907.vorq", "Backup_05032024_0907.vorq", "BackupDUNEL_32132024_0907.vorq",
                           "BackupDUNEL_05032024-0907.vorq", "BackupDUNEL_05032024_0907.zip"})
    EXPECT_FALSE(services::DataDoPacote(ruim)) << ruim;
}

// Fixture for the backup and restore tests. A test first chooses its database with BancoEmbutido
// or BancoServidor, then opens a window with Nova; IdaEVolta holds the round trip that the
// embedded and the server tests share.
class Backup : public ProgramaTeste {
protected:
  // One backup window with everything it talks to. The logic receives references to ai, banco and
  // tela, so it is declared last: it is built after them and destroyed before them.
  struct Logica {
    // The callback captures this, so a Logica must stay at one address. That is why Nova hands it
    // out in a unique_ptr.
    Logica(platform::db::TDatabase& db, const fs::path& programa)
        : banco(db), logic(programa, {&db, [this](bool) { ++fechadas; return true; }}, ai, banco, tela) {}
    app::ScriptedAskInform ai;
    TelaGravada tela;
    app::BancoShell banco;
    // Counts the calls of the callback given to the logic: one for a completed backup, none when
    // the user refuses to create the folder.
    int fechadas = 0;
    TBackupBancoLogic logic;
  };
  // Stands for opening the window anew. A window makes one backup only, so a test that needs a
  // fresh state calls this again. SetLocal comes after Mostra, so that the test's folder is the
  // one in force.
  std::unique_ptr<Logica> Nova() {
    auto l = std::make_unique<Logica>(*db_, programa_);
    l->logic.Mostra();
    l->logic.SetLocal(backups_.string());
    return l;
  }

  // Restores the one package of the history as an administrator who
  // confirms; the confirmation's text and the last message.
  void RestauraOUnico(std::string& pergunta, std::string& fim) {
    // The assertions here leave only this helper when they fail, and they require a void function,
    // hence the output parameters. Callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as
    // well.
    auto l = Nova();
    auto h = l->logic.Historico();
    ASSERT_TRUE(h && h->size() == 1);
    // The answers are queued before the call: textos supplies the password and respostas the yes
    // to the confirmation.
    l->ai.textos = {std::string("chefe")};
    l->ai.respostas = {true};
    ASSERT_TRUE(l->logic.Restaurar((*h)[0].pacotes[0].texto)) << testing::PrintToString(l->ai.Textos());
    // Picks the confirmation out by its title. If several messages had that title, the last one
    // would be kept.
    for (const auto& r : l->ai.registros)
      if (r.titulo == services::kTituloAtencao) pergunta = r.texto;
    fim = l->ai.Textos().back();
  }

  // Backs up, spoils the data, restores the package and compares the rows.
  void IdaEVolta(const std::string& senha) {
    // The user's text file lies in the backup folder, to show that it enters the package and yet
    // stays where it was. The company folder under XMLs gets an archive of its own.
    fs::create_directories(backups_);
    std::ofstream(backups_ / "leia-me.txt") << "do usuario";
    fs::create_directories(programa_ / "XMLs" / "Empresa1");
    std::ofstream(programa_ / "XMLs" / "Empresa1" / "a.xml") << "<a/>";
    Sql("INSERT INTO EMPRESA (COD_EMP, RAZAO_EMP, CNPJ_EMP, TIPO_EMP) VALUES (77, 'TRANSPORTES ALFA', "
        "'11222333000181', 1)");
    // The program's connection is closed first, because Contagens reads the tables by address and
    // password, apart from db_.
    db_->Close();
    const auto antes = Contagens(endereco_, senha);
    // Keeps the comparison at the end from passing on an empty or nearly empty map.
    ASSERT_GT(antes.size(), 20u);
    // The company the database starts with plus number 77 inserted above.
    ASSERT_EQ(antes.at("EMPRESA"), 2);

    std::string pacote;
    {
      // The scope ends this window before the data is spoiled, and the restore below starts from a
      // window that has made no backup.
      auto l = Nova();
      // A fixed time makes the stamp, and with it every file name below, predictable.
      const QDateTime quando(QDate::currentDate(), QTime(10, 30));
      ASSERT_TRUE(l->logic.FazerBackup(quando)) << testing::PrintToString(l->ai.Textos());
      EXPECT_EQ(l->fechadas, 1);
      EXPECT_TRUE(db_->Connected());  // reopened for the other screens
      EXPECT_FALSE(l->logic.PodeFazerBackup());
      EXPECT_FALSE(l->logic.FazerBackup(quando));  // once per window
      const std::string carimbo = services::Carimbo(quando);
      pacote = (backups_ / ("BackupDUNEL_" + carimbo + ".vorq")).string();
      ASSERT_TRUE(fs::exists(pacote));
      EXPECT_EQ(Entradas(pacote), (std::vector<std::string>{"DunelBKP_" + carimbo + ".bck", "leia-me.txt"}));
      // The raw backup is removed once it is in the package; the next check shows that the
      // clean-up spares the user's file.
      EXPECT_FALSE(fs::exists(backups_ / ("DunelBKP_" + carimbo + ".bck")));
      EXPECT_TRUE(fs::exists(backups_ / "leia-me.txt"));
      EXPECT_EQ(Entradas((backups_ / ("BKPXML_Empresa1_" + carimbo + ".zip")).string()),
                std::vector<std::string>{"a.xml"});
      // A backup reports many lines for the same stage, for instance one per table, but the screen
      // must show each label once.
      const auto& s = l->tela.status;
      EXPECT_EQ(s.front(), "--> INICIO DO BACKUP");
      EXPECT_EQ(s.back(), "--> FIM DO BACKUP");
      for (const char* l2 : {"Tabelas...", "Registros...", "Gatilhos...", "--> BASE OK",
                             "--> Arquivos Deletados"})
        EXPECT_EQ(std::count(s.begin(), s.end(), l2), 1) << l2;
      EXPECT_GT(l->tela.eventos, 0);
      EXPECT_EQ(l->ai.Textos().back(), services::kBackupConcluido);
    }

    // Spoils the data in two ways, one row lost and one table emptied, so equal counts at the end
    // can only come from the package.
    Sql("DELETE FROM EMPRESA WHERE COD_EMP = 77");
    Sql("DELETE FROM CFOP");
    {
      auto l = Nova();
      auto h = l->logic.Historico();
      ASSERT_TRUE(h);
      ASSERT_EQ(h->size(), 1u);
      ASSERT_EQ((*h)[0].pacotes.size(), 1u);
      const std::string no = (*h)[0].pacotes[0].texto;
      EXPECT_FALSE(l->logic.Restaurar((*h)[0].texto));  // a day node does nothing
      EXPECT_TRUE(l->ai.registros.empty());

      // A wrong password leads to a second question, and the empty optional answers it with a
      // cancel. CFOP must still be empty afterwards, which shows that nothing was restored.
      l->ai.textos = {std::string("errada"), std::nullopt};  // wrong password, then cancel
      EXPECT_FALSE(l->logic.Restaurar(no));
      EXPECT_EQ(Valor("SELECT COUNT(*) FROM CFOP"), "0");

      l->ai.registros.clear();
      l->ai.textos = {std::string("chefe")};
      l->ai.respostas = {true};
      ASSERT_TRUE(l->logic.Restaurar(no)) << testing::PrintToString(l->ai.Textos());
      EXPECT_EQ(l->ai.Textos().back(), services::kFimRestauracao);
      // The screen's restore log has to be closed and its busy flag cleared by the end, or the
      // window would still look occupied.
      EXPECT_EQ(l->tela.restauracao.front(), "### RESTAURANDO ###");
      EXPECT_EQ(l->tela.restauracao.back(), "### FIM DO RESTAURAR ###");
      EXPECT_FALSE(l->tela.restaurando);
      EXPECT_TRUE(db_->Connected());
      EXPECT_EQ(Valor("SELECT RAZAO_EMP FROM EMPRESA WHERE COD_EMP = 77"), "TRANSPORTES ALFA");
    }
    db_->Close();
    auto depois = Contagens(endereco_, senha);
    // The history is made again from the folder after a restore.
    EXPECT_EQ(depois.at("TEMP_BACKUPS"), 1);
    // Left out of both sides: the row made for the new package did not exist when the first counts
    // were taken. antes is const, so a copy is trimmed.
    depois.erase("TEMP_BACKUPS");
    auto semHistorico = antes;
    semHistorico.erase("TEMP_BACKUPS");
    EXPECT_EQ(depois, semHistorico);
  }
};

TEST_F(Backup, EmbeddedBackupPackagesAndRestoreGivesTheSameRows) {
  BancoEmbutido();
  IdaEVolta({});
}

// Takes the same round trip through a server, with its password. Where no server can be started
// the test is skipped with the reason, not failed.
TEST_F(Backup, ServerBackupPackagesAndRestoreGivesTheSameRows) {
  test_support::FirebirdServer srv;
  if (!BancoServidor(srv)) GTEST_SKIP() << srv.Why();
  IdaEVolta(srv.Password());
  // The connection is released before the server it belongs to stops.
  db_.reset();
  srv.Stop();
}

// backups_ is deliberately not created here, which brings up the question about the missing
// folder.
TEST_F(Backup, MissingFolderIsCreatedOnlyWhenTheUserAgrees) {
  BancoEmbutido();
  auto l = Nova();
  l->ai.respostas = {false};
  EXPECT_FALSE(l->logic.FazerBackup());
  EXPECT_EQ(l->ai.Textos(), (std::vector<std::string>{std::string(services::kPastaInexistente),
                                                      std::string(services::kBackupNaoExecutado)}));
  EXPECT_FALSE(fs::exists(backups_));
  // The refusal comes before the callback runs, and it does not use up the window's one backup.
  EXPECT_EQ(l->fechadas, 0);
  EXPECT_TRUE(l->logic.PodeFazerBackup());
}

TEST_F(Backup, WorkLeftOpenIsCommittedBeforeTheConnectionCloses) {
  BancoEmbutido();
  fs::create_directories(backups_);
  // Inserts a row in a named transaction and leaves it uncommitted, as a screen with unsaved work
  // would. Closing the connection without a commit would lose BETA.
  platform::db::TTransaction& tr = db_->Transaction("TRPrinc");
  tr.StartTransaction();
  platform::db::TQuery(tr, "INSERT INTO EMPRESA (COD_EMP, RAZAO_EMP, CNPJ_EMP, TIPO_EMP) VALUES (78, 'BETA', "
                           "'11222333000262', 1)").ExecSQL();
  auto l = Nova();
  ASSERT_TRUE(l->logic.FazerBackup());
  EXPECT_FALSE(tr.InTransaction());
  EXPECT_EQ(Valor("SELECT RAZAO_EMP FROM EMPRESA WHERE COD_EMP = 78"), "BETA");
}

TEST_F(Backup, FailedBackupSaysWhyAndReopensTheConnection) {
  BancoEmbutido();
  // The settings now name a file that does not exist, while db_ is already connected to the real
  // database. The backup therefore fails at its source, and the connection can still be reopened.
  Ini("", "Dados/NAO_EXISTE.FDB");
  auto l = Nova();
  // The folder has to exist, or the question about creating it would come first and hide the
  // failure wanted here.
  fs::create_directories(backups_);
  EXPECT_FALSE(l->logic.FazerBackup());
  ASSERT_FALSE(l->ai.registros.empty());
  EXPECT_EQ(l->ai.registros.back().texto, services::kBackupNaoExecutado);
  // The main text is the general one; the cause, with the name of the file, goes into the details.
  EXPECT_NE(l->ai.registros.back().detalhes.find("NAO_EXISTE"), std::string::npos) << l->ai.registros.back().detalhes;
  EXPECT_TRUE(db_->Connected());
}

TEST_F(Backup, HistoryGroupsByDayNewestFirstAndHidesOldOnes) {
  BancoEmbutido();
  fs::create_directories(backups_);
  // The day is passed to Historico, so the result does not depend on when the test runs.
  const QDate hoje(2024, 3, 20);
  auto nome = [](QDate d, const char* hora) {
    return "BackupDUNEL_" + d.toString("ddMMyyyy").toStdString() + "_" + hora + ".vorq";
  };
  // Four packages on three days: two on 20 March, one on 10 March and one on 11 March. They are
  // created out of order so that the sorting has work to do.
  for (auto [d, h] : {std::pair{hoje, "0800"}, std::pair{hoje, "1730"}, std::pair{hoje.addDays(-10), "1200"},
                      std::pair{hoje.addDays(-9), "1200"}})
    std::ofstream(backups_ / nome(d, h)) << "x";
  // Neither the prefix nor the extension fits, so this file is passed over without disturbing the
  // list.
  std::ofstream(backups_ / "outro.zip") << "x";
  auto l = Nova();
  auto h = l->logic.Historico(hoje);
  ASSERT_TRUE(h);
  ASSERT_EQ(h->size(), 3u);
  EXPECT_EQ((*h)[0].texto, "Dia 20 de 03 de 2024");
  // The newest comes first within a day too: 17:30 before 08:00.
  ASSERT_EQ((*h)[0].pacotes.size(), 2u);
  EXPECT_NE((*h)[0].pacotes[0].texto.find(" - 20/03/2024 Hora 17:30:00"), std::string::npos) << (*h)[0].pacotes[0].texto;
  EXPECT_NE((*h)[0].pacotes[1].texto.find(" Hora 08:00:00"), std::string::npos);
  EXPECT_EQ((*h)[2].texto, "Dia 10 de 03 de 2024");

  // The limit falls between nine and ten days: 11 March stays and 10 March goes, leaving two of
  // the three days.
  l->logic.SetSomenteUltimosDias(true);
  h = l->logic.Historico(hoje);
  ASSERT_TRUE(h);
  ASSERT_EQ(h->size(), 2u);  // ten days ago is not listed
  EXPECT_EQ((*h)[1].texto, "Dia 11 de 03 de 2024");

  // Unlike outro.zip, this name has the prefix and extension of a package but no readable stamp,
  // and that makes the whole history fail instead of being skipped. A folder that does not exist
  // fails in the same way.
  std::ofstream(backups_ / "BackupDUNEL_copia.vorq") << "x";
  EXPECT_FALSE(l->logic.Historico(hoje));
  l->logic.SetLocal((backups_ / "nada").string());
  EXPECT_FALSE(l->logic.Historico(hoje));
}

TEST_F(Backup, PackageWithAnEntryOutsideTheFolderIsRefused) {
  BancoEmbutido();
  fs::create_directories(backups_);
  const std::string pacote = (backups_ / "BackupDUNEL_01032024_1000.vorq").string();
  // Written with Python's zipfile, which keeps the ../ in an entry's name. The first entry has the
  // expected name and stamp, so the second one is the only reason to refuse the package.
  Roda("python3 -c \"import zipfile; z=zipfile.ZipFile('" + pacote +
       "','w'); z.writestr('DunelBKP_01032024_1000.bck','x'); z.writestr('../../fora.txt','x'); z.close()\"");
  // Shows a failed script at this point, not later as an empty history.
  ASSERT_TRUE(fs::exists(pacote));
  auto l = Nova();
  // The limit to the last days was not switched on, so a package from March 2024 is listed however
  // late the test runs.
  auto h = l->logic.Historico();
  ASSERT_TRUE(h && h->size() == 1);
  l->ai.textos = {std::string("chefe")};
  l->ai.respostas = {true};
  EXPECT_FALSE(l->logic.Restaurar((*h)[0].pacotes[0].texto));
  ASSERT_FALSE(l->ai.registros.empty());
  EXPECT_EQ(l->ai.registros.back().texto, services::kErroRestauracao);
  // The details name the offending entry, so the user can tell what was wrong with the package.
  EXPECT_NE(l->ai.registros.back().detalhes.find("fora.txt"), std::string::npos);
  EXPECT_TRUE(db_->Connected());
  EXPECT_FALSE(l->tela.restaurando);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM EMPRESA"), "1");
}

TEST_F(Backup, FailedRestoreSaysWhyAndKeepsTheDatabase) {
  BancoEmbutido();
  fs::create_directories(backups_);
  const std::string pacote = (backups_ / "BackupDUNEL_01032024_1000.vorq").string();
  // The archive is well formed and its entry has the right name, but the content is plain text.
  // The failure therefore comes from restoring, not from unpacking.
  Roda("python3 -c \"import zipfile; z=zipfile.ZipFile('" + pacote +
       "','w'); z.writestr('DunelBKP_01032024_1000.bck','isto nao e um backup'); z.close()\"");
  auto l = Nova();
  auto h = l->logic.Historico();
  ASSERT_TRUE(h && h->size() == 1);
  l->ai.textos = {std::string("chefe")};
  l->ai.respostas = {true};
  EXPECT_FALSE(l->logic.Restaurar((*h)[0].pacotes[0].texto));
  ASSERT_FALSE(l->ai.registros.empty());
  EXPECT_EQ(l->ai.registros.back().texto, services::kErroRestauracao);
  EXPECT_FALSE(l->ai.registros.back().detalhes.empty());
  EXPECT_TRUE(db_->Connected());
  // The database still has the one company it started with, so the failed attempt did not replace
  // it.
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM EMPRESA"), "1");

  // A node this database's history does not hold says so, not just its name.
  l->ai.registros.clear();
  // Written like a real node, with a number, date and hour, but the number 99 is not in this
  // history.
  EXPECT_FALSE(l->logic.Restaurar("99 - 01/03/2024 Hora 10:00:00"));
  ASSERT_EQ(l->ai.registros.size(), 1u);
  EXPECT_EQ(l->ai.registros.back().texto, services::kErroRestauracao);
  // rfind with position 0 compares only at the start, so 0 means that the details begin with the
  // constant; what follows it is left free.
  EXPECT_EQ(l->ai.registros.back().detalhes.rfind(std::string(services::kPacoteForaDoHistorico), 0), 0u)
      << l->ai.registros.back().detalhes;
}

}  // namespace
}  // namespace services_test

namespace services_test {
namespace {

namespace fs = std::filesystem;

// Looks only at the direct entries of pasta. The search covers the whole path, so pasta itself
// must not contain ".restauracao", or each entry would count as a leftover.
bool SobrouCopia(const std::string& pasta) {
  for (const auto& e : fs::directory_iterator(pasta))
    if (e.path().string().find(".restauracao") != std::string::npos) return true;
  return false;
}

// Adds nothing to ProgramaTeste; the test below builds its own window because it keeps the same
// one through all its restores.
class RestauraNoServidor : public ProgramaTeste {};

// Two workstations on one server: while the other is attached the restore
// names it (user, machine, program) and what to do, touches nothing and
// leaves no copy in the server's folder; once it left, the restore goes
// through, and again with the same node of the list.
TEST_F(RestauraNoServidor, AnotherWorkstationAttachedIsNamedAndNothingIsLeftBehind) {
  test_support::FirebirdServer srv;
  if (!BancoServidor(srv)) GTEST_SKIP() << srv.Why();
  fs::create_directories(backups_);
  app::ScriptedAskInform ai;
  TelaGravada tela;
  app::BancoShell banco(*db_);
  // The callback is left empty here, which the logic has to accept. ai, banco and tela are
  // declared earlier because l keeps working with them.
  services::TBackupBancoLogic l(programa_, {db_.get(), {}}, ai, banco, tela);
  l.Mostra();
  l.SetLocal(backups_.string());
  ASSERT_TRUE(l.FazerBackup(QDateTime(QDate::currentDate(), QTime(8, 0)))) << testing::PrintToString(ai.Textos());
  // The marker row: it was saved after the backup, so finding it means nothing was restored, and
  // its absence means the restore went through.
  Sql("INSERT INTO EMPRESA (COD_EMP, RAZAO_EMP, CNPJ_EMP, TIPO_EMP) VALUES (79, 'DEPOIS DO BACKUP', "
      "'11222333000343', 1)");
  auto h = l.Historico();
  ASSERT_TRUE(h && h->size() == 1 && (*h)[0].pacotes.size() == 1);
  const std::string no = (*h)[0].pacotes[0].texto;

  platform::db::TConnectionParams p;
  p.server = srv.Host();
  p.database = srv.DataFolder() + "/DUNEL.FDB";
  // One other workstation is enough to refuse; one whose data module holds a
  // connection per transaction is named once, its connections counted.
  for (int conexoes : {1, 3}) {
    SCOPED_TRACE(conexoes);
    // Lives for one pass of the loop, so the first workstation is gone before the second starts
    // and before the restores below.
    test_support::OtherWorkstation outra;
    ASSERT_TRUE(outra.Start(p.Address(), srv.Password(), conexoes)) << outra.Why();
    ai.registros.clear();
    ai.textos = {std::string("chefe")};
    // Password and confirmation are both given, so the other workstation is the only thing that
    // can stop the restore.
    ai.respostas = {true};
    EXPECT_FALSE(l.Restaurar(no));
    ASSERT_FALSE(ai.registros.empty());
    const auto& r = ai.registros.back();
    EXPECT_EQ(r.tipo, "ERRO");
    EXPECT_EQ(r.texto.rfind(std::string(services::kOutrasEstacoes), 0), 0u) << r.texto;
    EXPECT_NE(r.texto.find("SYSDBA em "), std::string::npos) << r.texto;
    EXPECT_NE(r.texto.find(test_support::OtherWorkstation::Program()), std::string::npos) << r.texto;
    // Named once, without its ports; this program's own connections are not named.
    EXPECT_EQ(r.texto.find("SYSDBA em "), r.texto.rfind("SYSDBA em ")) << r.texto;
    // The name of this test program, whose own attachments must not be reported as another
    // workstation.
    EXPECT_EQ(r.texto.find("services_backup_tests"), std::string::npos) << r.texto;
    // The count is shown only when there is more than one connection.
    if (conexoes > 1) EXPECT_NE(r.texto.find("(3 conexões)"), std::string::npos) << r.texto;
    else EXPECT_EQ(r.texto.find("conexões"), std::string::npos) << r.texto;
    EXPECT_EQ(r.texto.find("127.0.0.1/"), std::string::npos) << r.texto;
    EXPECT_NE(r.texto.find(services::kOutrasEstacoesFaca), std::string::npos) << r.texto;
    // The server's own English wording must not reach the user.
    EXPECT_EQ(r.texto.find("in use"), std::string::npos) << r.texto;
    EXPECT_FALSE(SobrouCopia(srv.DataFolder()));
    EXPECT_TRUE(db_->Connected());
    // Nothing was restored: the row saved after the backup is there, as isql-fb reads it.
    EXPECT_NE(Isql(endereco_, "SELECT RAZAO_EMP FROM EMPRESA WHERE COD_EMP = 79;\n", isc_).find("DEPOIS DO BACKUP"),
              std::string::npos);
  }

  // The first restore replaces the database, including the table of the history, yet the node text
  // taken before it must still lead to the package the second time.
  for (int vez = 1; vez <= 2; ++vez) {
    SCOPED_TRACE(vez);
    // Puts the marker back before each round. It still exists in the first and was removed by the
    // restore in the second, so a plain INSERT would fail on the first.
    Sql("UPDATE OR INSERT INTO EMPRESA (COD_EMP, RAZAO_EMP, CNPJ_EMP, TIPO_EMP) VALUES (79, 'DEPOIS DO BACKUP', "
        "'11222333000343', 1) MATCHING (COD_EMP)");
    ai.registros.clear();
    ai.textos = {std::string("chefe")};
    ai.respostas = {true};
    EXPECT_TRUE(l.Restaurar(no)) << testing::PrintToString(ai.Textos());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM EMPRESA WHERE COD_EMP = 79"), "0");
    EXPECT_FALSE(SobrouCopia(srv.DataFolder()));
  }
  db_.reset();
  srv.Stop();
}

// An authorised document's XML as the issuer keeps it, by its key; with
// `tpAmb` (1 production, 2 homologation) its identification says its environment.
void Documento(const fs::path& pasta, const std::string& cnpj, const char* modelo, int numero, bool autorizado,
               int tpAmb = 0) {
  // Nine digits and the terminating zero, so numero may have at most nine digits. With a CNPJ of
  // 14 and a model of 2, the key comes to 44 positions.
  char n[10];
  std::snprintf(n, sizeof n, "%09d", numero);
  const std::string chave = std::string("352403") + cnpj + modelo + "001" + n + "1" + "00000001" + "0";
  const bool mdfe = std::string(modelo) == "58";
  fs::create_directories(pasta);
  std::ofstream f(pasta / (chave + (mdfe ? "-mdfe.xml" : "-cte.xml")));
  const std::string raiz = mdfe ? "MDFe" : "CTe";
  f << "<" << raiz << "Proc><" << raiz << ">";
  // A tpAmb of 0 leaves the identification out, so the document does not say its environment.
  if (tpAmb) f << "<ide><tpAmb>" << tpAmb << "</tpAmb></ide>";
  f << "</" << raiz << ">";
  // The protocol with status 100 is what marks a document as authorised. Without it the file has
  // the same name and wrapper but counts as only signed.
  if (autorizado) f << "<prot" << raiz << "><infProt><chave>" << chave << "</chave><cStat>100</cStat></infProt></prot"
                    << raiz << ">";
  f << "</" << raiz << "Proc>";
}

// A restore over documents sent after the backup: the confirmation names the
// backup's moment and each document authorised since (not the ones before,
// not one only signed, not another company's), and afterwards the next
// numbers are past every number the folders show was sent.
TEST_F(Backup, RestoreOverDocumentsSentAfterTheBackupNamesThemAndKeepsTheNumbering) {
  BancoEmbutido();
  fs::create_directories(backups_);
  // Taken from the database, because a document counts for the company only if its key carries
  // this CNPJ.
  const std::string cnpj = Valor("SELECT CNPJ_EMP FROM EMPRESA WHERE COD_EMP = 1");
  ASSERT_EQ(cnpj.size(), 14u);
  // The numbers at the moment of the backup. The CT-e and CT-e OS columns hold the next number to
  // give, the MDF-e column the last one given. Without a base folder, the documents are looked for
  // beside the program.
  Sql("UPDATE PARAMETROS_CTE SET SERIE = 1, NUMERO_INICIAL = 7, CTEOS_SERIE = 1, CTEOS_NUMERO = 2, MDFE_SERIE = 1, "
      "MDFE_NUMERO = 2, PASTA_BASE = NULL WHERE COD_EMP = 1");
  // Two minutes back, so that the files written below are later than the package's stamp, even
  // with its seconds cut off.
  const QDateTime quando = QDateTime::currentDateTime().addSecs(-120);
  {
    auto l = Nova();
    ASSERT_TRUE(l->logic.FazerBackup(quando)) << testing::PrintToString(l->ai.Textos());
  }
  // Sent after the backup, in the company's folders beside the program.
  const fs::path empresa = programa_ / cnpj;
  const fs::path ctes = empresa / "CTe" / "Transmitidas" / "CTe" / "202403" / "CTe";
  Documento(ctes, cnpj, "57", 6, true);
  // Takes the first entry of the folder, which is right only while CT-e 6 is alone there; the
  // other documents must be created after this line.
  fs::last_write_time(ctes / (fs::directory_iterator(ctes)->path().filename()),
                      fs::file_time_type::clock::now() - std::chrono::hours(48));  // before the backup
  Documento(ctes, cnpj, "57", 7, true);
  Documento(ctes, cnpj, "57", 8, true);
  Documento(ctes, cnpj, "57", 9, false);  // signed, its answer never came
  // Stored in this company's folder but with another CNPJ in its key. If it counted, the next CT-e
  // would become 51.
  Documento(ctes, "99888777000166", "57", 50, true);
  Documento(empresa / "CTe" / "Transmitidas" / "CTEOS" / "202403", cnpj, "67", 2, true);
  Documento(empresa / "MDFe" / "Transmitidas" / "202403", cnpj, "58", 3, true);
  // Moves the counters on as sending these documents would. The restore brings back 7, 2 and 2, so
  // the higher values checked below can only come from the adjustment.
  Sql("UPDATE PARAMETROS_CTE SET NUMERO_INICIAL = 10, CTEOS_NUMERO = 3, MDFE_NUMERO = 3 WHERE COD_EMP = 1");

  std::string pergunta, fim;
  ASSERT_NO_FATAL_FAILURE(RestauraOUnico(pergunta, fim));
  const std::string momento = "Backup de " + quando.toString("dd/MM/yyyy").toStdString() + " às " +
                              quando.toString("HH:mm").toStdString() + ": tudo o que foi gravado";
  EXPECT_NE(pergunta.find(momento), std::string::npos) << pergunta;
  EXPECT_NE(pergunta.find("será perdido"), std::string::npos) << pergunta;
  // The space after each number keeps "nº 7 " from matching a longer number such as 70.
  for (const char* doc : {"CT-e série 1 nº 7 ", "CT-e série 1 nº 8 ", "CT-e OS série 1 nº 2 ", "MDF-e série 1 nº 3 "})
    EXPECT_NE(pergunta.find(doc), std::string::npos) << doc << "\n" << pergunta;
  // CT-e 6 is older than the backup, 9 has no protocol and 50 belongs to another company.
  for (const char* doc : {"nº 6 ", "nº 9 ", "nº 50 "}) EXPECT_EQ(pergunta.find(doc), std::string::npos) << doc;
  EXPECT_NE(fim.find(services::kNumeracaoAjustada), std::string::npos) << fim;

  db_->Close();
  std::string numeros = Isql(endereco_,
                             "SET HEADING OFF;\nSELECT NUMERO_INICIAL, CTEOS_NUMERO, MDFE_NUMERO FROM PARAMETROS_CTE "
                             "WHERE COD_EMP = 1;\n");
  // With the headings off, the output is just the three numbers in the order of the SELECT. A
  // failed query would leave the zeros below and fail the checks.
  std::istringstream s(numeros);
  int cte = 0, cteos = 0, mdfe = 0;
  s >> cte >> cteos >> mdfe;
  EXPECT_EQ(cte, 10) << numeros;   // past 9, the last one signed
  EXPECT_EQ(cteos, 3) << numeros;  // the next after 2
  EXPECT_EQ(mdfe, 3) << numeros;   // the last one given
}

// A restore in a production company whose folders also hold homologation
// tests: those are named apart in the confirmation, never among the
// documents authorised since the backup, and move no next number.
TEST_F(Backup, RestoreLeavesAnotherEnvironmentsDocumentsOutOfTheListAndTheCount) {
  BancoEmbutido();
  fs::create_directories(backups_);
  const std::string cnpj = Valor("SELECT CNPJ_EMP FROM EMPRESA WHERE COD_EMP = 1");
  // In the parameters 0 stands for production, while in a document's tpAmb production is 1.
  Sql("UPDATE PARAMETROS_CTE SET SERIE = 1, NUMERO_INICIAL = 7, MDFE_SERIE = 1, MDFE_NUMERO = 2, AMBIENTE = 0, "
      "MDFE_HAMBIENTE = 0, PASTA_BASE = NULL WHERE COD_EMP = 1");
  {
    auto l = Nova();
    ASSERT_TRUE(l->logic.FazerBackup(QDateTime::currentDateTime().addSecs(-120)))
        << testing::PrintToString(l->ai.Textos());
  }
  const fs::path empresa = programa_ / cnpj;
  const fs::path ctes = empresa / "CTe" / "Transmitidas" / "CTe" / "202403" / "CTe";
  // One production document and two homologation ones with far higher numbers, so counting either
  // of them would show at once in the next numbers.
  Documento(ctes, cnpj, "57", 7, true, 1);
  Documento(ctes, cnpj, "57", 500, true, 2);
  Documento(empresa / "MDFe" / "Transmitidas" / "202403", cnpj, "58", 40, true, 2);

  std::string pergunta, fim;
  ASSERT_NO_FATAL_FAILURE(RestauraOUnico(pergunta, fim));
  // The positions of the two headings divide the text: documents since the backup after the first,
  // those of the other environment after the second.
  const size_t lista = pergunta.find(services::kRestauracaoLevaDocumentos);
  const size_t apart = pergunta.find(services::kRestauracaoOutroAmbiente);
  ASSERT_NE(lista, std::string::npos) << pergunta;
  ASSERT_NE(apart, std::string::npos) << pergunta;
  ASSERT_LT(lista, apart) << pergunta;
  EXPECT_NE(pergunta.find("CT-e série 1 nº 7 "), std::string::npos) << pergunta;
  for (const char* doc : {"CT-e série 1 nº 500 ", "MDF-e série 1 nº 40 "}) {
    EXPECT_NE(pergunta.find(doc), std::string::npos) << doc << "\n" << pergunta;
    // Lying after the second heading shows the right section, and equal find and rfind show that
    // the document is not named in the first section too.
    EXPECT_GT(pergunta.find(doc), apart) << doc << "\n" << pergunta;
    EXPECT_EQ(pergunta.find(doc), pergunta.rfind(doc)) << doc << "\n" << pergunta;
  }
  EXPECT_NE(pergunta.find(", homologação"), std::string::npos) << pergunta;

  db_->Close();
  // Both values start from the restored 7 and 2. CT-e 7 was sent, so the next is 8; counting CT-e
  // 500 would have given 501.
  std::istringstream s(Isql(endereco_, "SET HEADING OFF;\nSELECT NUMERO_INICIAL, MDFE_NUMERO FROM PARAMETROS_CTE "
                                       "WHERE COD_EMP = 1;\n"));
  int cte = 0, mdfe = 0;
  s >> cte >> mdfe;
  EXPECT_EQ(cte, 8);   // past the production CT-e 7 only
  EXPECT_EQ(mdfe, 2);  // the homologation MDF-e 40 moves nothing
}

}  // namespace
}  // namespace services_test
