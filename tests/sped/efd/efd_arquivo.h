#pragma once
// Reading and checking the EFD files the tests write: our own awk checker of
// the counts and the line form, and an iconv round trip of the bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/util/text/encoding.h"
#include "platform/util/files/files.h"
#include "support/command.h"

namespace efd_teste {

inline std::string Executa(const std::string& comando) {
  auto r = test_support::RunShell(comando, test_support::TStderr::Apart);
  if (r.status != 0) r.output += "[rc " + std::to_string(r.status) + "]";
  return r.output;
}

inline std::string Checador() {
  const char* src = std::getenv("DUNEL_SOURCE_DIR");
  return std::string(src ? src : ".") + "/tests/sped/efd/efd_check.awk";
}

inline std::string Bytes(const std::string& caminho) {
  auto b = platform::util::ReadFileBytes(caminho);
  return b ? *b : std::string();
}

// The bytes are Windows-1252 without a byte-order mark and survive a round trip
// through iconv; with `completo` the whole-file rules of the checker hold too.
inline void ChecaArquivo(const std::string& caminho, bool completo = true) {
  SCOPED_TRACE(caminho);
  std::string bytes = Bytes(caminho);
  ASSERT_FALSE(bytes.empty());
  EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
  std::string awk = std::string("awk ") + (completo ? "" : "-v forma=1 ") + "-f '" + Checador() + "' '" + caminho + "'";
  EXPECT_EQ(Executa(awk), "OK\n");
  std::string volta = Executa("iconv -f cp1252 -t utf-8 '" + caminho + "' | iconv -f utf-8 -t cp1252");
  EXPECT_EQ(volta, bytes);
}

// The file's lines as UTF-8, without their CR LF.
inline std::vector<std::string> Linhas(const std::string& caminho) {
  std::string texto = platform::util::Win1252ToUtf8(Bytes(caminho));
  std::vector<std::string> linhas;
  size_t ini = 0;
  while (ini < texto.size()) {
    size_t fim = texto.find("\r\n", ini);
    if (fim == std::string::npos) {
      linhas.push_back(texto.substr(ini));
      break;
    }
    linhas.push_back(texto.substr(ini, fim - ini));
    ini = fim + 2;
  }
  return linhas;
}

// The lines of one register type, or of one block (`prefixo` "|D").
inline std::vector<std::string> Filtra(const std::vector<std::string>& linhas, const std::string& prefixo) {
  std::vector<std::string> r;
  for (const std::string& l : linhas)
    if (l.rfind(prefixo, 0) == 0) r.push_back(l);
  return r;
}

}  // namespace efd_teste
