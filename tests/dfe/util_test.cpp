#include "dfe/util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "dfe/exceptions.h"
#include "platform/util/dates/datetime.h"
#include "support/command.h"

namespace pu = platform::util;
using namespace dfe;

namespace {

// Runs a shell command and returns what it printed.
std::string Executar(const std::string& cmd) {
  std::string out = test_support::RunShell(cmd, test_support::TStderr::Apart).output;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

struct ChaveCaso {
  int uf, ano, mes;
  const char* cnpj;
  int modelo, serie, numero, tpEmis, codigo;
  const char* esperada;  // check digits worked out apart from our code
  const char* documento;
};

const ChaveCaso kChaves[] = {
    {35, 2024, 3, "11.222.333/0001-81", 57, 1, 123, 1, 10203040, "35240311222333000181570010000001231102030401",
     "11222333000181"},
    {41, 2023, 12, "11222333000181", 58, 1, 4567, 1, 87654321, "41231211222333000181580010000045671876543211",
     "11222333000181"},
    {43, 2025, 1, "11222333000181", 67, 10, 999999, 1, 31415926, "43250111222333000181670100009999991314159260",
     "11222333000181"},
    // An MDF-e of a CPF holder (series 920 to 969) and a CT-e of emission form 3 by CPF.
    {35, 2024, 3, "123.456.789-09", 58, 920, 1, 1, 27182818, "35240300012345678909589200000000011271828184",
     "12345678909"},
    {52, 2024, 6, "12345678909", 57, 1, 1, 3, 11223344, "52240600012345678909570010000000013112233444",
     "12345678909"},
    // Remainder 1 of the weighted sum gives the digit 0, as remainder 0 does (the third key).
    {35, 2024, 3, "11222333000181", 57, 1, 124, 1, 10203045, "35240311222333000181570010000001241102030450",
     "11222333000181"},
};

}  // namespace

TEST(ChaveAcesso, BuiltCheckedFormattedAndSplit) {
  for (const auto& c : kChaves) {
    SCOPED_TRACE(c.esperada);
    std::string chave = GerarChaveAcesso(c.uf, pu::EncodeDate(c.ano, c.mes, 15), c.cnpj, c.serie, c.numero, c.tpEmis,
                                         c.codigo, c.modelo);
    EXPECT_EQ(chave, c.esperada);
    EXPECT_TRUE(ValidarChave(chave));
    EXPECT_EQ(ExtrairUFChaveAcesso(chave), c.uf);
    EXPECT_EQ(ExtrairModeloChaveAcesso(chave), std::to_string(c.modelo));
    EXPECT_EQ(ExtrairSerieChaveAcesso(chave), c.serie);
    EXPECT_EQ(ExtrairTipoEmissaoChaveAcesso(chave), c.tpEmis);
    EXPECT_EQ(ExtrairCodigoChaveAcesso(chave), c.codigo);
    EXPECT_EQ(ExtrairDigitoChaveAcesso(chave), chave.back() - '0');
    EXPECT_EQ(ExtrairCNPJCPFChaveAcesso(chave), c.documento);

    std::string formatada = FormatarChaveAcesso(chave);
    EXPECT_EQ(formatada.size(), 44u + 10u);
    EXPECT_EQ(formatada.substr(0, 10), chave.substr(0, 4) + " " + chave.substr(4, 4) + " ");
    EXPECT_NE(formatada.back(), ' ');
    EXPECT_TRUE(ValidarChave(formatada));  // blanks between groups do not matter
  }
}

TEST(ChaveAcesso, BadKeysAreRefused) {
  const std::string boa = kChaves[0].esperada;
  std::string digitoErrado = boa.substr(0, 43) + std::to_string((boa[43] - '0' + 1) % 10);
  std::string mes13 = boa.substr(0, 4) + "13" + boa.substr(6, 37);
  int d = 0;
  GerarDigito(d, mes13);
  mes13 += std::to_string(d);
  std::string ufInvalida = "99" + boa.substr(2, 41);
  GerarDigito(d, ufInvalida);
  ufInvalida += std::to_string(d);
  std::string cnpjInvalido = boa.substr(0, 19) + "2" + boa.substr(20, 23);
  GerarDigito(d, cnpjInvalido);
  cnpjInvalido += std::to_string(d);
  // An MDF-e series of a CPF holder with a CNPJ in the key.
  std::string serieCpfComCnpj = "4123121122233300018158920000004567187654321";
  GerarDigito(d, serieCpfComCnpj);
  serieCpfComCnpj += std::to_string(d);

  for (const std::string& ruim : {digitoErrado, mes13, ufInvalida, cnpjInvalido, serieCpfComCnpj, boa.substr(0, 43),
                                  std::string("CTe") + "x", std::string()}) {
    SCOPED_TRACE(ruim);
    EXPECT_FALSE(ValidarChave(ruim));
  }
  EXPECT_EQ(ExtrairUFChaveAcesso("xx"), 0);
  EXPECT_EQ(ExtrairCodigoChaveAcesso("123"), 0);
  EXPECT_EQ(ExtrairDigitoChaveAcesso(""), 0);
  EXPECT_FALSE(GerarDigito(d, boa.substr(0, 42)));
  EXPECT_EQ(d, 0);
}

TEST(ChaveAcesso, DrawnCodesAvoidForbiddenValues) {
  // Code 0 asks for a drawn one; it lands at positions 36-43.
  std::string chave = GerarChaveAcesso(35, pu::EncodeDate(2024, 3, 1), "11222333000181", 1, 123, 1, 0, 57);
  EXPECT_TRUE(ValidarChave(chave));
  int codigo = ExtrairCodigoChaveAcesso(chave);
  EXPECT_TRUE(ValidarCodigoDFe(codigo, 123, 8));

  std::set<int> vistos;
  for (int i = 0; i < 2000; ++i) {
    int c8 = GerarCodigoDFe(55555555, 8);
    ASSERT_GE(c8, 0);
    ASSERT_LT(c8, 99999999);
    ASSERT_TRUE(ValidarCodigoDFe(c8, 55555555, 8));
    int c7 = GerarCodigoDFe(42, 7);
    ASSERT_LT(c7, 9999999);
    ASSERT_NE(c7, 42);
    vistos.insert(c8);
  }
  EXPECT_GT(vistos.size(), 1990u);  // a random source, not a counter

  for (int proibido : {0, 11111111, 99999999, 12345678, 90123456, 1234567})
    EXPECT_FALSE(ValidarCodigoDFe(proibido, 1, 8)) << proibido;
  for (int proibido : {1111111, 1234567, 123456, 9012345}) EXPECT_FALSE(ValidarCodigoDFe(proibido, 1, 7)) << proibido;
  EXPECT_FALSE(ValidarCodigoDFe(123, 123, 8));
  EXPECT_TRUE(ValidarCodigoDFe(10203040, 123, 8));

  // A site digit takes position 36 and the code keeps seven digits.
  std::string comSite = GerarChaveAcesso(35, pu::EncodeDate(2024, 3, 1), "11222333000181", 1, 1, 1, 12345670, 57, 9);
  EXPECT_EQ(comSite.substr(35, 8), "91234567");
}

TEST(DocumentUtils, FormatsAndSmallChecks) {
  EXPECT_EQ(FormatarNumeroDocumentoFiscal("123"), "000.000.123");
  EXPECT_EQ(FormatarNumeroDocumentoFiscal(" 123456789 "), "123.456.789");
  EXPECT_TRUE(ValidarCodigoUF(91));
  EXPECT_TRUE(ValidarCodigoUF(35));
  EXPECT_FALSE(ValidarCodigoUF(99));
  EXPECT_TRUE(ValidarUF("EX"));
  EXPECT_TRUE(ValidarUF("SP"));
  EXPECT_FALSE(ValidarUF("sp"));
  EXPECT_FALSE(ValidarUF(""));
  EXPECT_TRUE(ValidarAAMM("2412"));
  EXPECT_FALSE(ValidarAAMM("2413"));
  EXPECT_FALSE(ValidarAAMM("2400"));
  EXPECT_FALSE(ValidarAAMM("241"));

  EXPECT_TRUE(ValidarMunicipio(3550308));
  EXPECT_FALSE(ValidarMunicipio(3550309));
  EXPECT_TRUE(ValidarMunicipio(2201919));
  EXPECT_FALSE(ValidarMunicipio(2201910));
  EXPECT_FALSE(ValidarMunicipio(1200000));
  EXPECT_TRUE(ValidarMunicipio(9999999));
  EXPECT_FALSE(ValidarMunicipio(355030));

  EXPECT_TRUE(ValidarISUF("100123457"));
  EXPECT_FALSE(ValidarISUF("100123456"));
  EXPECT_FALSE(ValidarISUF("1001234"));

  EXPECT_TRUE(XmlEstaAssinado("<CTe><SIGNATURE xmlns=\"x\"/></CTe>"));
  EXPECT_FALSE(XmlEstaAssinado("<CTe/>"));
}

TEST(DocumentUtils, CityLookup) {
  std::string uf;
  EXPECT_EQ(ObterNomeMunicipio(3550308, uf), "São Paulo");
  EXPECT_EQ(uf, "SP");
  EXPECT_EQ(ObterNomeMunicipio(9950308, uf), "");
  EXPECT_EQ(uf, "");
  EXPECT_EQ(ObterCodigoMunicipio("Sao Paulo", "SP"), 3550308);
  EXPECT_EQ(ObterCodigoMunicipio("Cidade Que Nao Existe", "SP"), 0);
}

TEST(DocumentUtils, TechnicalResponsibleHashAgreesWithOpenssl) {
  const std::string csrt = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
  const std::string chave = kChaves[0].esperada;
  std::string esperado = Executar("printf '%s' '" + csrt + chave + "' | openssl dgst -sha1 -binary | openssl base64 -A");
  ASSERT_EQ(esperado.size(), 28u);
  EXPECT_EQ(CalcularHashCSRT(csrt, chave), esperado);
}

TEST(DocumentUtils, EncontrarURIAndObterDFeXML) {
  std::string id = std::string("CTe") + kChaves[0].esperada;
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CTe><infCte versao=\"4.00\" Id=\"" + id +
                    "\"><ide/></infCte></CTe>";
  EXPECT_EQ(EncontrarURI(xml), id);
  EXPECT_EQ(EncontrarURI(xml, "infCte"), id);
  EXPECT_EQ(EncontrarURI(xml, "infEvento"), "");
  EXPECT_EQ(EncontrarURI("<a b=\"1\"/>", "a"), "");
  EXPECT_THROW(
      {
        try {
          EncontrarURI("<infCte Id=CTe1>", "infCte");
        } catch (const EVAZaDFeException& e) {
          EXPECT_STREQ(e.what(), "Não encontrei inicio do URI: aspas inicial");
          throw;
        }
      },
      EVAZaDFeException);
  EXPECT_THROW(
      {
        try {
          EncontrarURI("<infCte Id=\"CTe1>", "infCte");
        } catch (const EVAZaDFeException& e) {
          EXPECT_STREQ(e.what(), "Não encontrei inicio do URI: aspas final");
          throw;
        }
      },
      EVAZaDFeException);

  const std::string ns = "http://www.portalfiscal.inf.br/cte";
  EXPECT_EQ(ObterDFeXML(xml, "CTe", ns), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CTe xmlns=\"" + ns +
                                             "\"><infCte versao=\"4.00\" Id=\"" + id + "\"><ide/></infCte></CTe>");
  std::string comNs = "<cteProc><CTe xmlns=\"" + ns + "\"><infCte/></CTe><protCTe/></cteProc>";
  EXPECT_EQ(ObterDFeXML(comNs, "CTe", "outro"), "<CTe xmlns=\"" + ns + "\"><infCte/></CTe>");
  EXPECT_EQ(ObterDFeXML("<x:CTe a=\"1\"><i/></x:CTe>", "CTe", ns), "<CTe xmlns=\"" + ns + "\"><i/></CTe>");
  EXPECT_EQ(ObterDFeXML("<MDFe/>", "CTe", ns), "");
}

TEST(DocumentUtils, TimeZoneOfTheComponent) {
  pu::TTimeZoneConf antes = pu::GetProcessTimeZone();
  pu::TTimeZoneConf conf;
  conf.SetModoDeteccao(pu::TTimeZoneModoDeteccao::tzManual);
  conf.SetTimeZone("-05:00");
  double agora = DataHoraTimeZoneModoDeteccao(conf, "AC").Value();
  double esperado = pu::NowUTC().Value() - 5.0 / 24.0;
  EXPECT_NEAR(agora, esperado, 5.0 / 86400.0);
  EXPECT_EQ(pu::GetProcessTimeZone(), conf);
  pu::SetProcessTimeZone(antes);
}

// A valid registration of each state (the revenue offices' published samples)
// and the same number with its last digit changed.
struct IECaso {
  const char* uf;
  const char* valida;
  const char* invalida;
};

const IECaso kIEs[] = {
    {"AC", "01.004.823/001-12", "0100482300113"},
    {"AL", "240000048", "240000049"},
    {"AP", "030123459", "030123458"},
    {"AM", "04.145.871-0", "041458711"},
    {"BA", "123456-63", "12345664"},
    {"BA", "1000003-06", "100000307"},
    {"CE", "06000001-5", "060000016"},
    {"DF", "07300001001-09", "0730000100108"},
    {"ES", "999999990", "999999991"},
    {"GO", "10.987.654-7", "109876548"},
    {"MA", "12000038-5", "120000386"},
    {"MT", "0013000001-9", "00130000018"},
    {"MS", "283123451", "283123452"},
    {"MG", "062.307.904/0081", "0623079040082"},
    {"PA", "15-999999-5", "159999996"},
    {"PB", "06000001-5", "060000016"},
    {"PR", "123.45678-50", "1234567851"},
    {"PE", "0321418-40", "032141841"},
    {"PE", "18.1.001.0000004-9", "18100100000048"},
    {"PI", "012345679", "012345678"},
    {"RJ", "99.999.99-3", "99999994"},
    {"RN", "20.040.040-1", "200400402"},
    {"RN", "20.0.040.040-0", "2000400401"},
    {"RS", "224/3658792", "2243658793"},
    {"RO", "0000000062521-3", "00000000625214"},
    {"RO", "101.62521-3", "101625214"},
    {"RR", "24006628-1", "240066282"},
    {"SC", "251.040.852", "251040853"},
    {"SP", "110.042.490.114", "110042490115"},
    {"SP", "P-01100424.3/002", "P-01100424.4/002"},
    {"SE", "27123456-3", "271234564"},
    {"TO", "29.01.022783-6", "29010227837"},
    {"TO", "290227836", "290227837"},
};

TEST(ValidarIE, OneValidAndOneInvalidPerState) {
  std::set<std::string> estados;
  for (const auto& c : kIEs) {
    EXPECT_TRUE(ValidarIE(c.valida, c.uf)) << c.uf << " " << c.valida;
    EXPECT_FALSE(ValidarIE(c.invalida, c.uf)) << c.uf << " " << c.invalida;
    estados.insert(c.uf);
  }
  EXPECT_EQ(estados.size(), 27u);
  // A number of one state is not taken for another's, and the wrong size fails.
  EXPECT_FALSE(ValidarIE("110042490114", "RJ"));
  EXPECT_FALSE(ValidarIE("12345", "SP"));
  EXPECT_TRUE(ValidarIE("ISENTO", "MG"));
  EXPECT_FALSE(ValidarIE("110042490114", "EX"));
}

TEST(SignatureElement, TemplateNamesTheChosenDigest) {
  std::string sha1 = SignatureElement("CTe1", true);
  EXPECT_EQ(sha1,
            "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
            "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" />"
            "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\" />"
            "<Reference URI=\"#CTe1\"><Transforms>"
            "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" />"
            "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" /></Transforms>"
            "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\" />"
            "<DigestValue></DigestValue></Reference></SignedInfo><SignatureValue></SignatureValue>"
            "<KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo></Signature>");
  std::string sha256 = SignatureElement("", false, " Id=\"sig\"", TSSLDgst::dgstSHA256, " Id=\"sv\"");
  EXPECT_THAT(sha256, testing::HasSubstr("xmldsig#\" Id=\"sig\"><SignedInfo>"));
  EXPECT_THAT(sha256, testing::HasSubstr("xmldsig-more#rsa-sha256"));
  EXPECT_THAT(sha256, testing::HasSubstr("xmlenc#sha256"));
  EXPECT_THAT(sha256, testing::HasSubstr("<Reference URI=\"\">"));
  EXPECT_THAT(sha256, testing::HasSubstr("<SignatureValue Id=\"sv\"></SignatureValue><KeyInfo></KeyInfo>"));
  std::string sha512 = SignatureElement("x", true, "", TSSLDgst::dgstSHA512);
  EXPECT_THAT(sha512, testing::HasSubstr("xmldsig-more#rsa-sha512"));
  EXPECT_THAT(sha512, testing::HasSubstr("xmlenc#sha512"));
}
