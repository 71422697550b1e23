// The line writer: field formatters, the line buffer and the file it appends to.
#include "sped/efd/txt_writer.h"

#include <gtest/gtest.h>

#include "efd_arquivo.h"
#include "platform/util/dates/datetime.h"
#include "support/temp_dir.h"

namespace {

using platform::util::EncodeDate;
using sped::Currency;
using sped::TVAZaTXTClass;

// A bare line writer with the options these tests assume: the | delimiter, the two-decimal mask
// and trimming. Each test makes its own, so a changed mask or buffer size does not carry over.
struct Escritor : TVAZaTXTClass {
  Escritor() {
    SetDelimitador("|");
    SetCurMascara("#0.00");
    SetTrimString(true);
  }
};

TEST(TextoLinhas, CamposDeTexto) {
  Escritor w;
  // Padded on the left with zeros up to the size. A longer text, as in the next line, is cut to
  // its first characters.
  EXPECT_EQ(w.LFill("ABC", 5), "|00ABC");
  EXPECT_EQ(w.LFill("ABCDEF", 3), "|ABC");
  EXPECT_EQ(w.LFill("", 0, true), "|");
  EXPECT_EQ(w.LFill("", 0, false), "|");
  EXPECT_EQ(w.LFill("  SÃO PAULO \t"), "|SÃO PAULO");
  EXPECT_EQ(w.LFill("ÇÃO", 5), "|00ÇÃO");  // sizes count characters, not bytes
  // A delimiter inside the data is kept by default, which splits the field in two; once
  // SetReplaceDelimitador is on it is removed.
  EXPECT_EQ(w.LFill("A|B"), "|A|B");
  w.SetReplaceDelimitador(true);
  EXPECT_EQ(w.LFill("A|B"), "|AB");
  EXPECT_EQ(w.RFill("AB", 4, '?'), "|AB??");
}

TEST(TextoLinhas, CamposNumericosEDatas) {
  Escritor w;
  EXPECT_EQ(w.LFill(7, 2), "|07");
  // The flag chooses between an empty field and a written 0 when the value is zero.
  EXPECT_EQ(w.LFill(0, 0, true), "|");
  EXPECT_EQ(w.LFill(0, 0, false), "|0");
  EXPECT_EQ(w.LFill(1234.5, 0), "|1234,50");
  EXPECT_EQ(w.LFill(0.0, 0), "|0,00");
  EXPECT_EQ(w.LFill(0.0, 0, 2, true), "|");
  // The raw value counts ten-thousandths: 12345678 is 1234.5678 and rounds to 1234,57, while -50
  // is -0.005 and rounds to -0,01.
  EXPECT_EQ(w.LFill(Currency::FromRaw(12345678), 0), "|1234,57");  // half away from zero
  EXPECT_EQ(w.LFill(Currency::FromRaw(-50), 0), "|-0,01");
  // A mask passed in the call takes the place of the writer's own for that field.
  EXPECT_EQ(w.LFill(Currency::FromInt(1234567), 0, 2, false, '0', "#,##0.00"), "|1.234.567,00");
  w.SetCurMascara("#");
  // With the mask # the decimals are kept but the separator is dropped: 12.5 with two decimals is
  // 1250, padded to six digits.
  EXPECT_EQ(w.LFill(12.5, 6, 2), "|001250");
  // Zero is judged after rounding: 0.004 at two decimals is 0 and leaves the field empty.
  EXPECT_EQ(w.LFill(0.004, 0, 2, true), "|");
  EXPECT_EQ(w.LFill(-1.5, 6, 2), "|00-150");
  // DFill does not follow the mask: # is still set, and the comma is written.
  EXPECT_EQ(w.DFill(2.5, 3), "|2,500");
  EXPECT_EQ(w.DFill(0.0, 2, true), "|");
  EXPECT_EQ(w.DFill(0.0, 2, false), "|0,00");
  EXPECT_EQ(w.DFill(1234.5, 0), "|1235");
  EXPECT_EQ(w.LFill(sped::TDateTime(0.0)), "|");
  EXPECT_EQ(w.LFill(EncodeDate(2024, 3, 1)), "|01032024");
  EXPECT_EQ(w.LFill(EncodeDate(2024, 1, 31)), "|31012024");
  EXPECT_EQ(w.VLFill(sped::TVariant{}), "|");
  EXPECT_EQ(w.VLFill(sped::TVariant{sped::TVariantNull{}}), "|");
  EXPECT_EQ(w.VDFill(sped::TVariant{18.0}), "|18,00");
  // The inner catch checks the message and throws again, so that the outer macro still sees the
  // exception and its type.
  EXPECT_THROW(
      {
        try {
          w.VLFill(sped::TVariant{std::string("x")});
        } catch (const sped::EVAZaTXTClassErro& e) {
          EXPECT_STREQ(e.what(), "Parâmetro \"Value\" não possui um valor numérico.");
          throw;
        }
      },
      sped::EVAZaTXTClassErro);
}

TEST(TextoLinhas, AddDescartaLinhaVaziaEFechaComDelimitador) {
  Escritor w;
  // A blank line is dropped and gives -1; a stored one gives its index, and the dropped ones use
  // none up, so the first real line gets 0.
  EXPECT_EQ(w.Add(""), -1);
  EXPECT_EQ(w.Add("   "), -1);
  EXPECT_EQ(w.Add("|0000|018"), 0);
  ASSERT_EQ(w.Conteudo().size(), 1u);
  EXPECT_EQ(w.Conteudo()[0], "|0000|018|");
  w.SetLinhasBuffer(-5);
  EXPECT_EQ(w.LinhasBuffer(), 0);
}

TEST(TextoLinhas, BufferGravaACadaNLinhasEmWindows1252) {
  test_support::TempDir dir;
  Escritor w;
  w.SetNomeArquivo(dir.path + "/a.txt");
  w.SetLinhasBuffer(3);
  w.Add("|A|São");
  w.Add("|B|€");
  EXPECT_FALSE(platform::util::FileExists(w.NomeArquivo()));
  // The third line fills the buffer, which is written out and emptied. Until then no file exists.
  w.Add("|C|中");  // not in the code page: replaced
  EXPECT_TRUE(w.Conteudo().empty());
  w.Add("|D");
  EXPECT_EQ(w.Conteudo().size(), 1u);
  // Needed for the remainder: |D| alone does not fill the buffer and would stay in memory.
  w.WriteBuffer();
  EXPECT_EQ(efd_teste::Bytes(w.NomeArquivo()), "|A|S\xE3o|\r\n|B|\x80|\r\n|C|?|\r\n|D|\r\n");
  efd_teste::ChecaArquivo(w.NomeArquivo(), false);
  // Reads the lines back as UTF-8. The replaced character stays a question mark, since the file no
  // longer holds the original.
  w.LoadFromFile();
  EXPECT_EQ(w.Conteudo(), (std::vector<std::string>{"|A|São|", "|B|€|", "|C|?|", "|D|"}));
  w.Reset();
  EXPECT_TRUE(w.Conteudo().empty());
  EXPECT_FALSE(platform::util::FileExists(w.NomeArquivo()));
  w.Reset();  // no file: only the buffer
}

TEST(TextoLinhas, FalhasDeArquivo) {
  Escritor w;
  // A pending line gives WriteBuffer something to write, so the missing name matters.
  w.Add("|X");
  try {
    w.WriteBuffer();
    FAIL();
  } catch (const sped::EVAZaTXTClassErro& e) {
    EXPECT_STREQ(e.what(), "\"NomeArquivo\" não especificado");
  }
  try {
    w.LoadFromFile();
    FAIL();
  } catch (const sped::EVAZaTXTClassErro& e) {
    EXPECT_STREQ(e.what(), "\"Nome do Arquivo\" não especificado");
  }
  w.SetNomeArquivo("/nonexistent-folder/x.txt");
  EXPECT_THROW(w.WriteBuffer(), sped::EVAZaTXTClassErro);
  // The buffer is emptied only after a successful write, so the caller can correct the name and
  // try again.
  EXPECT_EQ(w.Conteudo().size(), 1u);  // nothing lost
}

TEST(TextoLinhas, CheckPreencheMensagemSemInterpretarDados) {
  Escritor w;
  std::vector<std::string> erros;
  w.Check(false, "sem gancho");  // no hook: dropped
  w.SetOnError([&](const std::string& m) { erros.push_back(m); });
  w.Check(true, "não sai");
  // The values are inserted as plain text, so the % signs inside the second one are not read as
  // placeholders and the third still lands in its own place.
  w.Check(false, "(0-0150) %s-%s, o CNPJ \"%s\" digitado é inválido!", {"7", "%s%n%x", "123"});
  // A placeholder without a value becomes empty text.
  w.Check(false, "faltou %s e %s", {"um"});
  w.Check(false, "100%% %d", {"7"});
  EXPECT_EQ(erros, (std::vector<std::string>{"(0-0150) 7-%s%n%x, o CNPJ \"123\" digitado é inválido!",
                                             "faltou um e ", "100% 7"}));
}

}  // namespace
