/*
 * Checks the certificate store by running test certificates through it and comparing the results
 * with those of the openssl command line. In the store tests a PFX is imported into a folder, and
 * its certificate or key is then read back, used to sign or refused. Each of those tests has its
 * own temporary store, while the memory store, picker and digest tests need no folder. The store
 * root, the picker and a hardware key's PIN outlive the objects that use them, so the tests that
 * set them also reset them.
 */
#include "platform/certstore/certstore.h"
#include <algorithm>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/util/crypto/crypto.h"
#include "support/pki/pki.h"

using namespace platform::certstore;
using dunel::test::PkiFile;
using dunel::test::PkiRead;
using dunel::test::PkiText;
using dunel::test::RunCommand;
using dunel::test::ShellQuote;
using dunel::test::TempDir;

namespace {

// Returns what follows the first "=", so "serial=0A1B" gives "0A1B". Output without "=" comes back
// whole, because npos + 1 wraps to 0. A failing command is recorded as a test failure but does not
// stop the caller.
std::string OpenSSLField(const std::string& args) {
  std::string out;
  EXPECT_EQ(RunCommand("openssl x509 -noout " + args + " -in " + ShellQuote(PkiFile("empresa.pem")), &out), 0);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out.substr(out.find('=') + 1);
}

class StoreTest : public ::testing::Test {
protected:
  // Must be declared before store, whose initialiser uses it. Members are destroyed in reverse
  // order, so the store also goes before its folder does.
  TempDir tmp;
  TStore store = TStore::OpenOrCreate(tmp.file("My"));
};

}  // namespace

TEST_F(StoreTest, ImportedCertificateIsFoundBySerialWithTheFieldsOpensslReads) {
  TCertificate imported = store.ImportPFX(PkiRead("empresa.pfx"), dunel::test::kPkiPassword);
  auto found = store.FindBySerial(PkiText("empresa.serial"));
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->SameAs(imported));
  EXPECT_EQ(found->SerialNumber(), OpenSSLField("-serial"));
  std::string fp = OpenSSLField("-fingerprint -sha1");
  // openssl prints the fingerprint as pairs parted by colons, as in AB:CD, while Thumbprint gives
  // plain hex digits.
  fp.erase(std::remove(fp.begin(), fp.end(), ':'), fp.end());
  EXPECT_EQ(found->Thumbprint(), fp);
  EXPECT_EQ(found->SubjectName(), "CN=EMPRESA TESTE LTDA:12345678000195, OU=Certificado PJ A1, O=ICP-Brasil, C=BR");
  EXPECT_EQ(found->IssuerName(), "CN=AC Teste Dunel RFB v1, O=ICP-Brasil, C=BR");
  EXPECT_GT(found->NotAfter(), found->NotBefore());
  EXPECT_EQ(store.KeyKind(*found), TKeyKind::Software);
  EXPECT_FALSE(store.FindBySerial("00"));

  // The ICP-Brasil CNPJ entry: an OCTET STRING with the 14 digits.
  bool seen = false;
  for (auto& [oid, der] : found->OtherNames()) {
    if (oid == "2.16.76.1.3.3") {
      seen = true;
      // 0x04 is the DER tag for OCTET STRING and 0x0e the length, 14. The digits are a separate
      // literal because a hex escape would otherwise swallow the "12" that follows it.
      EXPECT_EQ(der, std::string("\x04\x0e", 2) + "12345678000195");
    }
  }
  // Without this the test would pass when the entry is missing, since the loop would then check
  // nothing.
  EXPECT_TRUE(seen);
  EXPECT_TRUE(found->Extension("2.5.29.17"));
  EXPECT_FALSE(found->Extension("1.2.3.4"));
}

TEST_F(StoreTest, StoredFilesStayEncryptedAndPrivate) {
  TCertificate c = store.ImportPFX(PkiRead("empresa.pfx"), dunel::test::kPkiPassword);
  auto p12 = store.StoredPFX(c);
  ASSERT_TRUE(p12);
  EXPECT_FALSE(TMemoryStore::VerifyPFXPassword(*p12, ""));
  EXPECT_TRUE(TMemoryStore::VerifyPFXPassword(*p12, dunel::test::kPkiPassword));
  for (auto& e : std::filesystem::directory_iterator(store.Folder())) {
    struct stat st {};
    ASSERT_EQ(stat(e.path().c_str(), &st), 0);
    // The mask keeps the group and other bits: mode 0600 gives 0, while 0640 gives 040 and fails.
    EXPECT_EQ(st.st_mode & 077, 0u) << e.path();
    std::ifstream f(e.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), {});
    EXPECT_EQ(bytes.find("-----BEGIN"), std::string::npos);
  }
  // The independent reader agrees: the file opens with the password only.
  const std::string path = tmp.file("stored.p12");
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // openssl opens it.
  std::ofstream(path, std::ios::binary) << *p12;
  EXPECT_EQ(RunCommand("openssl pkcs12 -in " + ShellQuote(path) + " -nokeys -passin pass:1234 >/dev/null"), 0);
  EXPECT_NE(RunCommand("openssl pkcs12 -in " + ShellQuote(path) + " -nokeys -passin pass:wrong >/dev/null"), 0);
  std::string info;
  // openssl writes the -info report to standard error, so RunCommand has to collect that stream
  // too. The algorithm name is searched for in the text, and the exit status is not looked at.
  RunCommand("openssl pkcs12 -in " + ShellQuote(path) + " -info -noout -passin pass:1234", &info);
  EXPECT_NE(info.find("AES-256-CBC"), std::string::npos) << info;
}

TEST_F(StoreTest, SoftwareKeyNeedsItsPasswordAndSignsWhatOpensslVerifies) {
  TCertificate c = store.ImportPFX(PkiRead("empresa.pfx"), dunel::test::kPkiPassword);
  try {
    store.AcquirePrivateKey(c, "wrong");
    // Reached only if the wrong password was accepted. FAIL also leaves the test, so nothing below
    // runs after that.
    FAIL();
  } catch (const ECertStoreError& e) {
    EXPECT_EQ(e.Code(), err::kBadKeyset);
  }
  TPrivateKey key = store.AcquirePrivateKey(c, dunel::test::kPkiPassword);
  const std::string data = "conteudo a assinar";
  std::string sig = key.SignDigest("sha256", Hash("sha256", data));
  // An RSA signature is as long as its modulus: 256 bytes for a 2048-bit key.
  EXPECT_EQ(sig.size(), 256u);
  EXPECT_TRUE(VerifyDigest(c, "sha256", Hash("sha256", data), sig));
  EXPECT_FALSE(VerifyDigest(c, "sha256", Hash("sha256", data + "x"), sig));

  std::ofstream(tmp.file("data"), std::ios::binary) << data;
  std::ofstream(tmp.file("sig"), std::ios::binary) << sig;
  std::string out;
  // The "<( )" form is bash syntax, so RunCommand must run the line with a shell that knows it.
  // openssl hashes the data itself, so it accepts the signature only if SignDigest marked the
  // digest as SHA-256 in the standard padding.
  EXPECT_EQ(RunCommand("openssl dgst -sha256 -verify <(openssl x509 -in " + ShellQuote(PkiFile("empresa.pem")) +
                           " -pubkey -noout) -signature " + tmp.file("sig") + " " + tmp.file("data"),
                       &out),
            0)
      << out;
}

TEST_F(StoreTest, HardwareKeyOpensOnlyWithItsPinAndIsNotExportable) {
  TCertificate c = store.ImportPFX(PkiRead("cpf.pfx"), dunel::test::kPkiPassword, TKeyKind::Hardware);
  EXPECT_EQ(store.KeyKind(c), TKeyKind::Hardware);
  // Acquiring a hardware key without a PIN succeeds; the lack of one shows only when signing, as
  // kPinNeeded.
  TPrivateKey key = store.AcquirePrivateKey(c, "");
  EXPECT_TRUE(key.IsHardware());
  const std::string digest = Hash("sha1", "x");
  try {
    key.SignDigest("sha1", digest);
    FAIL();
  } catch (const ECertStoreError& e) {
    EXPECT_EQ(e.Code(), err::kPinNeeded);
  }
  // SetPin returns its error code instead of throwing, with 0 for success.
  EXPECT_EQ(key.SetPin("0000"), err::kWrongPin);
  EXPECT_EQ(key.SetPin(dunel::test::kPkiPassword), 0u);
  // The PIN holds for the process: a second acquisition signs without it.
  TPrivateKey again = store.AcquirePrivateKey(c, "");
  EXPECT_TRUE(VerifyDigest(c, "sha1", digest, again.SignDigest("sha1", digest)));
  try {
    // The refusal comes from the kind of key, not from a missing PIN, since this key has just
    // signed.
    ExportPFX(c, again, {}, "x");
    FAIL();
  } catch (const ECertStoreError& e) {
    EXPECT_EQ(e.Code(), err::kNotExportable);
  }
  // An empty PIN forgets the stored one. The other key object loses its handle as well, so the two
  // share their state.
  EXPECT_EQ(key.SetPin(""), 0u);
  EXPECT_EQ(again.Handle(), nullptr);
}

TEST(MemoryStore, PfxRoadsAndErrors) {
  const std::string pfx = PkiRead("empresa.pfx");
  EXPECT_TRUE(TMemoryStore::IsPFXBlob(pfx));
  EXPECT_FALSE(TMemoryStore::IsPFXBlob("not a pfx"));
  EXPECT_FALSE(TMemoryStore::VerifyPFXPassword(pfx, "errada"));
  try {
    TMemoryStore::FromPFX(pfx, "errada");
    FAIL();
  } catch (const ECertStoreError& e) {
    EXPECT_EQ(e.Code(), err::kWrongPassword);
  }
  TMemoryStore m = TMemoryStore::FromPFX(pfx, dunel::test::kPkiPassword);
  // An assertion that stops the test, because the lines below index both entries.
  ASSERT_EQ(m.Certificates().size(), 2u);  // the CA, then the company's with its key
  EXPECT_FALSE(m.PrivateKey(m.Certificates()[0]));
  ASSERT_TRUE(m.PrivateKey(m.Certificates()[1]));
  EXPECT_EQ(m.Certificates()[1].SerialNumber(), PkiText("empresa.serial"));

  // Chain to the root, and a re-export that openssl reads back with its new password.
  auto chain = BuildChain(m.Certificates()[1], m.Certificates());
  // The chain starts with the certificate itself, followed by its issuer.
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(chain[1].SubjectName(), "CN=AC Teste Dunel RFB v1, O=ICP-Brasil, C=BR");
  std::string again = ExportPFX(m.Certificates()[1], *m.PrivateKey(m.Certificates()[1]), chain, "nova");
  EXPECT_TRUE(TMemoryStore::VerifyPFXPassword(again, "nova"));
  // The chain passed to ExportPFX already includes the company's certificate, yet two come back,
  // so it is not stored twice.
  EXPECT_EQ(TMemoryStore::FromPFX(again, "nova").Certificates().size(), 2u);
}

TEST(StoreLocation, RootIsASettingAndNamesStayInside) {
  TempDir tmp;
  SetStoreRoot(TStoreLocation::CurrentUser, tmp.path());
  EXPECT_EQ(StorePath(TStoreLocation::CurrentUser, "My"), tmp.path() + "/My");
  // rfind with position 0 is a prefix test. The final slash matters: without it a sibling folder
  // whose name merely starts the same would match.
  EXPECT_EQ(StorePath(TStoreLocation::CurrentUser, "../../etc").rfind(tmp.path() + "/", 0), 0u);
  EXPECT_THROW(TStore::Open(tmp.file("Missing")), ECertStoreError);
  // An empty root brings back the default location, which also keeps later tests from using the
  // removed temporary folder.
  SetStoreRoot(TStoreLocation::CurrentUser, "");
  EXPECT_NE(StoreRoot(TStoreLocation::CurrentUser).find("/Dunel/certstore"), std::string::npos);
}

TEST(Picker, CallbackChoosesOrCancels) {
  TPickerRequest req;
  req.Certificates.push_back(TCertificate::FromPEM(PkiRead("empresa.pem")));
  SetPicker(nullptr);
  EXPECT_FALSE(Pick(req));
  SetPicker([](const TPickerRequest& r) { return std::optional<size_t>(r.Certificates.size() - 1); });
  // The list holds one certificate, so size - 1 is 0. An empty optional does not equal 0, so this
  // also tells a choice of the first entry from a cancel.
  EXPECT_EQ(Pick(req), 0u);
  SetPicker([](const TPickerRequest&) { return std::optional<size_t>(7); });
  EXPECT_FALSE(Pick(req));  // an index outside the list counts as cancelled
  SetPicker(nullptr);
}

TEST(Digest, UnknownAlgorithmIsReported) {
  try {
    // The algorithm name is checked on construction, before any data is hashed.
    THash h("md2");
    FAIL();
  } catch (const ECertStoreError& e) {
    EXPECT_EQ(e.Code(), err::kBadAlgorithm);
  }
  EXPECT_EQ(platform::util::ToHex(Hash("sha1", "abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(Certificate, SerialWithTheTopBitSetKeepsItsLeadingZero) {
  TempDir tmp;
  std::string out;
  ASSERT_EQ(RunCommand("openssl req -x509 -newkey rsa:1024 -nodes -keyout " + tmp.file("k") + " -out " +
                           tmp.file("c.pem") + " -days 1 -subj /CN=x -set_serial 0x8A0102",
                       &out),
            0)
      << out;
  std::ifstream f(tmp.file("c.pem"));
  std::string pem((std::istreambuf_iterator<char>(f)), {});
  // 0x8A has its top bit set, and a DER integer is signed, so a zero byte goes in front to keep
  // the serial positive. SerialNumber shows that byte: 8A0102 becomes 008A0102.
  EXPECT_EQ(TCertificate::FromPEM(pem).SerialNumber(), "008A0102");
}
