// The zip writer against unzip, the outside reader: a file packed while
// another thread still writes it comes out whole, and one whose writer gives
// up leaves no archive.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "platform/zip/zip.h"
#include "support/temp_dir.h"

namespace {

using platform::zip::TFileState;
using platform::zip::TZipWriter;
namespace fs = std::filesystem;

// Runs a shell command and returns its standard output byte for byte. If the pipe cannot be opened
// the result is empty, and the pointer does not call pclose on null.
std::string Comando(const std::string& cmd) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
  char buf[65536];
  size_t n = 0;
  while (p && (n = fread(buf, 1, sizeof buf, p.get())) > 0) out.append(buf, n);
  return out;
}

// Appends `pedacos` chunks, each only after the packer has asked at least that
// many times how the file stands, so reading and writing interleave.
struct Escritor {
  std::string caminho;
  // Raised by the packer's callback and read by the writer; with the state below it crosses
  // threads, hence the atomics.
  std::atomic<int> perguntas{0};
  std::atomic<TFileState> estado{TFileState::Writing};
  // A plain string that the writer thread fills, so the test reads it after the join.
  std::string escrito;

  void Escreve(int pedacos, bool desiste) {
    // The fixed seed gives the same content in each run.
    std::mt19937 gerador(7);
    std::ofstream f(caminho, std::ios::binary);
    // The limit lets the writer go on, and the test end, when the packer stops asking.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int i = 0; i < pedacos; ++i) {
      while (perguntas.load() < i && std::chrono::steady_clock::now() < limite) std::this_thread::yield();
      std::string pedaco(40000 + static_cast<int>(gerador() % 30000), '\0');
      for (char& c : pedaco) c = static_cast<char>('a' + gerador() % 4);  // compresses, but not to nothing
      f.write(pedaco.data(), static_cast<std::streamsize>(pedaco.size()));
      // Hands the chunk to the system now, so the packer can read it before the next one is
      // written.
      f.flush();
      escrito += pedaco;
    }
    // Set last, after the final flush: a packer that sees Complete can count on the whole content
    // being there.
    estado = desiste ? TFileState::Abandoned : TFileState::Complete;
  }
};

TEST(Zip, AGrowingFileIsPackedWholeWhileItIsWritten) {
  test_support::TempDir t;
  const std::string outro = t.Write("antes.txt", "um arquivo que já estava na pasta\n");
  Escritor e;
  e.caminho = (fs::path(t.path) / "base.bck").string();
  const std::string pacote = (fs::path(t.path) / "pacote.vorq").string();
  TZipWriter z(pacote);
  z.AddFile("antes.txt", outro, 1);
  // Neither the file nor its writer exists yet; the writer starts on the next line and Close packs
  // while it runs. The callback counts the question and then reports the state.
  z.AddGrowingFile("base.bck", e.caminho, [&] { ++e.perguntas; return e.estado.load(); }, 1);
  std::thread escritor([&] { e.Escreve(60, false); });
  z.Close();
  // The writer must have ended before its copy of the content is compared below.
  escritor.join();
  // The last of the 60 chunks waits for 59 questions, so a count above 60 shows that the packer
  // kept coming back while the file grew.
  ASSERT_GT(e.perguntas.load(), 60) << "the packer never waited on the writer";
  EXPECT_EQ(Comando("unzip -p '" + pacote + "' base.bck"), e.escrito);
  EXPECT_EQ(Comando("unzip -p '" + pacote + "' antes.txt"), "um arquivo que já estava na pasta\n");
  // Besides the contents, unzip verifies the stored checksums of both entries.
  EXPECT_NE(Comando("unzip -t '" + pacote + "'").find("No errors detected"), std::string::npos);
}

TEST(Zip, AGrowingFileWhoseWriterGivesUpFailsTheArchive) {
  test_support::TempDir t;
  Escritor e;
  e.caminho = (fs::path(t.path) / "base.bck").string();
  const std::string pacote = (fs::path(t.path) / "pacote.vorq").string();
  TZipWriter z(pacote);
  z.AddGrowingFile("base.bck", e.caminho, [&] { ++e.perguntas; return e.estado.load(); }, 1);
  std::thread escritor([&] { e.Escreve(5, true); });
  // An EXPECT and not an ASSERT, so that the join below is still reached; destroying a joinable
  // thread would end the program.
  EXPECT_THROW(z.Close(), platform::zip::EZipError);
  escritor.join();
  EXPECT_FALSE(fs::exists(pacote));
}

TEST(Zip, AGrowingFileNeverCreatedFailsOnceItsWriterGivesUp) {
  test_support::TempDir t;
  const std::string pacote = (fs::path(t.path) / "pacote.vorq").string();
  TZipWriter z(pacote);
  std::atomic<int> perguntas{0};
  // No thread writes here and the path never exists. The first 19 questions hear Writing and the
  // twentieth Abandoned, so the packer has to keep waiting for a missing file until it is told to
  // stop.
  z.AddGrowingFile("base.bck", (fs::path(t.path) / "nunca.bck").string(), [&] {
    return ++perguntas < 20 ? TFileState::Writing : TFileState::Abandoned;
  });
  EXPECT_THROW(z.Close(), platform::zip::EZipError);
  EXPECT_FALSE(fs::exists(pacote));
}

}  // namespace
