// CT-e event reports read back with pdftotext.
#include "cte/evento.h"
#include "cte/model/document.h"
#include "print/dacte.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/report/test_tools.h"
#include "platform/util/datetime.h"

namespace util = platform::util;
using report_test::TempDir;

namespace {

const std::string kChave = "35261212345678000195570010000012341000012345";

cte::evento::TInfEventoCollectionItem& Evento(cte::evento::TEventoCTe& ev, dfe::TpcnTpEvento tp, int seq) {
  auto& e = ev.Evento.New();
  e.InfEvento.tpEvento = tp;
  e.InfEvento.chCTe = kChave;
  e.InfEvento.nSeqEvento = seq;
  e.InfEvento.cOrgao = 35;
  e.InfEvento.Id = "ID110110" + kChave + util::IntToStrZero(seq, 2);
  e.InfEvento.dhEvento = util::EncodeDateTime(2026, 12, 16, 11, 0, 0);
  e.RetInfEvento.cStat = 135;
  e.RetInfEvento.xMotivo = "Evento registrado e vinculado a CT-e";
  e.RetInfEvento.nProt = "135260000099999";
  return e;
}

void CTe(cte::TCTe& c) {
  c.infCTe.Id = "CTe" + kChave;
  c.ide.modelo = 57;
  c.ide.nCT = 1234;
  c.emit.xNome = "TRANSPORTES HALVORIN LTDA";
  c.emit.CNPJ = "12345678000195";
  c.rem.xNome = "REMETENTE INDUSTRIA SA";
  c.ide.toma03.Toma = cte::TpcteTomador::tmRemetente;
}

bool Contem(const std::string& t, const std::string& s) { return t.find(s) != std::string::npos; }

}  // namespace

TEST(CTeEventoPrint, CorrectionLetterWithItsDocumentAndCorrections) {
  TempDir dir;
  cte::evento::TEventoCTe ev;
  auto& cce = Evento(ev, dfe::TpcnTpEvento::teCCe, 1);
  for (int k = 1; k <= 2; ++k) {
    auto& it = cce.InfEvento.detEvento.infCorrecao.New();
    it.grupoAlterado = "compl";
    it.campoAlterado = "xObs";
    it.valorAlterado = "NOVA OBSERVACAO " + std::to_string(k);
    it.nroItemAlterado = k;
  }
  Evento(ev, dfe::TpcnTpEvento::teCCe, 2).InfEvento.tpAmb = dfe::TpcnTipoAmbiente::taHomologacao;
  cte::TCTe c;
  CTe(c);
  print::TVAZaCTeDACTeRL d;
  d.MostraStatus = false;
  d.SetPathPDF(dir.Str());
  d.ImprimirEVENTOPDF(ev, &c);
  const std::string primeiro = dir.Str() + util::OnlyNumber(cce.InfEvento.Id) + "-procEventoCTe.pdf";
  const std::string segundo = dir.Str() + util::OnlyNumber(ev.Evento[1].InfEvento.Id) + "-procEventoCTe.pdf";
  EXPECT_EQ(d.ArquivoPDF(), primeiro + "\r\n" + segundo);
  const std::string t = report_test::PdfText(primeiro);
  for (const char* s : {"CARTA DE CORREÇÃO ELETRÔNICA", "CONDIÇÕES DE USO", "Art. 58-B", "CORREÇÃO",
                        "NOVA OBSERVACAO 1", "NOVA OBSERVACAO 2", "xObs", "TRANSPORTES HALVORIN LTDA",
                        "REMETENTE INDUSTRIA SA", "3526 1212 3456 7800 0195", "135260000099999", "PRODUÇÃO"})
    EXPECT_TRUE(Contem(t, s)) << s;
  EXPECT_FALSE(Contem(t, "AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"));
  EXPECT_TRUE(Contem(report_test::DecodeSymbols(primeiro, dir.Str()), "CODE-128:" + kChave));
  EXPECT_TRUE(Contem(report_test::PdfText(segundo), "AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"));
}

TEST(CTeEventoPrint, CancellationWithoutDocumentShowsItsDescriptionOnly) {
  TempDir dir;
  cte::evento::TEventoCTe ev;
  auto& canc = Evento(ev, dfe::TpcnTpEvento::teCancelamento, 1);
  canc.InfEvento.detEvento.nProt = "135260000012345";
  canc.InfEvento.detEvento.xJust = "ERRO NA EMISSAO DO DOCUMENTO";
  print::TVAZaCTeDACTeRL d;
  d.MostraStatus = false;
  d.SetPathPDF(dir.Str());
  d.ImprimirEVENTOPDF(ev);
  const std::string t = report_test::PdfText(d.ArquivoPDF());
  for (const char* s : {"CANCELAMENTO", "DESCRIÇÃO", "Protocolo do CTe Cancelado: 135260000012345",
                        "ERRO NA EMISSAO DO DOCUMENTO", kChave.c_str()})
    EXPECT_TRUE(Contem(t, s)) << s;
  for (const char* s : {"CORREÇÃO", "EMITENTE", "TOMADOR DO SERVIÇO"}) EXPECT_FALSE(Contem(t, s)) << s;
}
