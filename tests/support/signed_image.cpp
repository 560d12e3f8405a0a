/*
 * Signs a PE image held in memory and appends the signature to it as a certificate table.
 * SignImage finds the header fields, pads the file, hashes it, wraps the digest with IndirectData,
 * has SignedData build the certificates and the PKCS#7 around it, then writes the table and the
 * Security entry. The padding has to come before the hash; the entry can be filled in after it
 * because the digest leaves those bytes out. A step that fails under Check, or a header read past
 * the end of the image, ends in an exception.
 */
#include "support/signed_image.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>

#include "support/pe_builder.h"

namespace morvane::test {

namespace {

// Used twice in SignedData, for the contentType attribute and for the final content's type: the
// two must stay equal, or the signed attribute contradicts the content.
constexpr const char* kSpcIndirectData = "1.3.6.1.4.1.311.2.1.4";
constexpr const char* kSpcPeImageData = "1.3.6.1.4.1.311.2.1.15";

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("signing the test image: ") + what);
}

// Little-endian: the loop goes from the highest byte down, so 80 00 00 00 gives 0x80. at() throws
// where the four bytes are not all there.
std::uint32_t Read32(const std::vector<std::uint8_t>& b, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t k = 4; k-- > 0;) value = value << 8 | b.at(at + k);
  return value;
}

// A DER element: tag, length (short or long form), content.
std::vector<std::uint8_t> Der(std::uint8_t tag, const std::vector<std::uint8_t>& content) {
  std::vector<std::uint8_t> out{tag};
  const std::size_t n = content.size();
  // Below 128 one byte holds the length. Above, a count byte with the top bit set comes first: 300
  // bytes are written as 82 01 2C.
  if (n < 0x80) {
    out.push_back(static_cast<std::uint8_t>(n));
  } else {
    std::vector<std::uint8_t> length;
    // Inserting at the front turns the low-byte-first walk into the big-endian order DER requires.
    for (std::size_t v = n; v != 0; v >>= 8) length.insert(length.begin(), static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(0x80 | length.size()));
    out.insert(out.end(), length.begin(), length.end());
  }
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

std::vector<std::uint8_t> OidDer(const char* dotted) {
  // The 1 restricts the text to the dotted form; a name such as "SHA256" is not looked up.
  ASN1_OBJECT* object = OBJ_txt2obj(dotted, 1);
  Check(object != nullptr, "OID");
  // A null pointer makes the i2d call allocate the buffer, which is then ours to free with
  // OPENSSL_free.
  unsigned char* der = nullptr;
  const int length = i2d_ASN1_OBJECT(object, &der);
  ASN1_OBJECT_free(object);
  Check(length > 0, "OID DER");
  std::vector<std::uint8_t> out(der, der + length);
  OPENSSL_free(der);
  return out;
}

// SpcIndirectDataContent: SpcAttributeTypeAndOptionalValue (SPC_PE_IMAGE_DATAOBJ with an empty
// SpcPeImageData), then DigestInfo.
std::vector<std::uint8_t> IndirectData(int digestNid, const std::vector<std::uint8_t>& digest) {
  // X509_SIG has the shape of a DigestInfo: an algorithm and an octet string. The two pointers
  // taken from it below belong to it and go with X509_SIG_free.
  X509_SIG* info = X509_SIG_new();
  X509_ALGOR* algorithm = nullptr;
  ASN1_OCTET_STRING* value = nullptr;
  X509_SIG_getm(info, &algorithm, &value);
  X509_ALGOR_set0(algorithm, OBJ_nid2obj(digestNid), V_ASN1_NULL, nullptr);
  ASN1_OCTET_STRING_set(value, digest.data(), static_cast<int>(digest.size()));
  unsigned char* der = nullptr;
  const int length = i2d_X509_SIG(info, &der);
  X509_SIG_free(info);
  Check(length > 0, "DigestInfo");
  std::vector<std::uint8_t> digestInfo(der, der + length);
  OPENSSL_free(der);
  // The empty SEQUENCE is 30 00. With its OID the first part takes 16 bytes; a SHA256 DigestInfo
  // takes 51, so the whole content is 30 43 and 67 bytes.
  const auto data = Der(0x30, Concat({OidDer(kSpcPeImageData), Der(0x30, {})}));
  return Der(0x30, Concat({data, digestInfo}));
}

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

// Without an issuer the certificate names itself as issuer; the caller then passes the
// certificate's own key as issuerKey, which makes it self-signed.
Certificate MakeCertificate(EVP_PKEY* key, const std::string& cn, const std::string& organisation,
                            long serial, X509* issuer, EVP_PKEY* issuerKey) {
  Certificate x(X509_new(), X509_free);
  // The field counts from zero: 2 stands for X.509 v3.
  Check(x && X509_set_version(x.get(), 2) == 1, "certificate");
  ASN1_INTEGER_set(X509_get_serialNumber(x.get()), serial);
  X509_gmtime_adj(X509_getm_notBefore(x.get()), 0);
  X509_gmtime_adj(X509_getm_notAfter(x.get()), 3600L * 24 * 365);
  X509_NAME* name = X509_get_subject_name(x.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.c_str()),
                             -1, -1, 0);
  if (!organisation.empty())
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(organisation.c_str()), -1, -1, 0);
  // Has to follow the name entries: the name is copied here, so a later entry would be missing
  // from a self-issued certificate's issuer.
  X509_set_issuer_name(x.get(), issuer ? X509_get_subject_name(issuer) : name);
  Check(X509_set_pubkey(x.get(), key) == 1, "public key");
  // Comes last because the signature covers the fields set above. X509_sign returns the
  // signature's length, hence the test for more than zero.
  Check(X509_sign(x.get(), issuerKey, EVP_sha256()) > 0, "certificate signature");
  return x;
}

}  // namespace

std::string HexText(const std::vector<std::uint8_t>& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string text;
  for (std::uint8_t b : bytes) text += {digits[b >> 4], digits[b & 15]};
  return text;
}

namespace {

// The image's Authenticode digest, in the form most tools hash.
std::vector<std::uint8_t> ImageDigest(const std::vector<std::uint8_t>& image, const EVP_MD* md,
                                      std::size_t checkSum, std::size_t entry, std::size_t tableOffset) {
  // Three ranges are hashed, stepping over the 4 bytes at checkSum and the 8 at entry. The offsets
  // must be in ascending order with those gaps between them, since the lengths are unsigned
  // differences. In a PE32+ image the middle range is 144 - 64 - 4 = 76 bytes, in a PE32 image 60.
  std::vector<std::uint8_t> digest(static_cast<std::size_t>(EVP_MD_get_size(md)));
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestInit_ex(context.get(), md, nullptr);
  EVP_DigestUpdate(context.get(), image.data(), checkSum);
  EVP_DigestUpdate(context.get(), image.data() + checkSum + 4, entry - checkSum - 4);
  EVP_DigestUpdate(context.get(), image.data() + entry + 8, tableOffset - entry - 8);
  EVP_DigestFinal_ex(context.get(), digest.data(), nullptr);
  return digest;
}

std::vector<std::uint8_t> DerOf(PKCS7_SIGNER_INFO* info) {
  unsigned char* der = nullptr;
  const int length = i2d_PKCS7_SIGNER_INFO(info, &der);
  Check(length > 0, "SignerInfo DER");
  std::vector<std::uint8_t> out(der, der + length);
  OPENSSL_free(der);
  return out;
}

// Adds an unauthenticated attribute whose one value is the DER of a SEQUENCE.
void AddUnsignedSequence(PKCS7_SIGNER_INFO* info, const char* oid, const std::vector<std::uint8_t>& der) {
  // The attribute takes a copy of the sequence, and the signer's list a copy of the attribute, so
  // all three objects made here are freed here. Unauthenticated attributes lie outside the
  // signature, which is why they can be added after signing.
  ASN1_STRING* sequence = ASN1_STRING_new();
  ASN1_STRING_set(sequence, der.data(), static_cast<int>(der.size()));
  ASN1_OBJECT* object = OBJ_txt2obj(oid, 1);
  X509_ATTRIBUTE* attribute = X509_ATTRIBUTE_create_by_OBJ(nullptr, object, V_ASN1_SEQUENCE, sequence, -1);
  Check(attribute != nullptr, "attribute");
  Check(X509at_add1_attr(&info->unauth_attr, attribute) != nullptr, "unsigned attribute");
  X509_ATTRIBUTE_free(attribute);
  ASN1_OBJECT_free(object);
  ASN1_STRING_free(sequence);
}

// Owns one reference to its key and its certificate; it can be moved but not copied.
struct Party {
  Key key;
  Certificate certificate;
};

// An RSA key takes a while to make: one serves every signer of the process.
EVP_PKEY* SharedRsaKey() {
  static EVP_PKEY* const key = EVP_RSA_gen(2048);
  // The extra reference is the one the caller's Key releases. The static pointer keeps its own, so
  // the key outlives its users.
  Check(key != nullptr && EVP_PKEY_up_ref(key) == 1, "RSA key");
  return key;
}

Party MakeParty(const std::string& cn, long serial, bool rsa, X509* issuer, EVP_PKEY* issuerKey) {
  Key key(rsa ? SharedRsaKey() : EVP_EC_gen("P-256"), EVP_PKEY_free);
  Check(key != nullptr, "key");
  Certificate certificate = MakeCertificate(key.get(), cn, "Morvane", serial, issuer, issuerKey);
  return {std::move(key), std::move(certificate)};
}

// A countersignature of the signer's signature value: a SignerInfo over those bytes.
std::vector<std::uint8_t> Countersignature(PKCS7_SIGNER_INFO* signer, const Party& authority) {
  // The signer must have its final signature by now: signing it again afterwards would leave the
  // countersignature over stale bytes.
  const ASN1_OCTET_STRING* value = signer->enc_digest;
  std::unique_ptr<PKCS7, decltype(&PKCS7_free)> p7(PKCS7_new(), PKCS7_free);
  Check(p7 && PKCS7_set_type(p7.get(), NID_pkcs7_signed) == 1, "countersignature");
  // The SignerInfo belongs to p7, so its DER is taken before p7 goes out of scope at the return.
  PKCS7_SIGNER_INFO* info =
      PKCS7_add_signature(p7.get(), authority.certificate.get(), authority.key.get(), EVP_sha256());
  Check(info != nullptr, "countersigner");
  PKCS7_add_signed_attribute(info, NID_pkcs9_contentType, V_ASN1_OBJECT, OBJ_nid2obj(NID_pkcs7_data));
  ASN1_UTCTIME* time = ASN1_UTCTIME_new();
  ASN1_UTCTIME_set_string(time, "261218010203Z");
  // The attribute takes over the time object, so it is not freed here.
  PKCS7_add_signed_attribute(info, NID_pkcs9_signingTime, V_ASN1_UTCTIME, time);
  Check(PKCS7_content_new(p7.get(), NID_pkcs7_data) == 1, "countersignature content");
  BIO* bio = PKCS7_dataInit(p7.get(), nullptr);
  Check(bio != nullptr, "countersignature dataInit");
  BIO_write(bio, ASN1_STRING_get0_data(value), ASN1_STRING_length(value));
  (void)BIO_flush(bio);
  // Adds the messageDigest attribute from what was written to the BIO and signs the attributes;
  // nothing can be written for this signer after it.
  Check(PKCS7_dataFinal(p7.get(), bio) == 1, "countersignature dataFinal");
  BIO_free_all(bio);
  return DerOf(info);
}

// The PKCS#7 SignedData of an SpcIndirectDataContent, as the plan asks; `nested` more signatures
// of the image (SHA1) in the first signer's attributes.
std::vector<std::uint8_t> SignedData(const std::vector<std::uint8_t>& content, const EVP_MD* md,
                                     const SigningPlan& plan, const std::vector<std::uint8_t>& sha1Content,
                                     int nested) {
  // A new CA for this call: a nested signature has a CA key of its own, even though the issuer's
  // name is the same by default.
  Key caKey(EVP_EC_gen("P-256"), EVP_PKEY_free);
  Check(caKey != nullptr, "keys");
  Certificate ca = MakeCertificate(caKey.get(), plan.issuer, "", 1, nullptr, caKey.get());
  std::vector<Party> signers;
  signers.reserve(static_cast<std::size_t>(plan.signers));
  // A SignerInfo points to its certificate by issuer and serial number, so the serials have to
  // differ: with the defaults the second signer is "Morvane Test Signer 2" with 0x1234ABCE.
  for (int k = 0; k < plan.signers; ++k)
    signers.push_back(MakeParty(k == 0 ? plan.signer : plan.signer + " " + std::to_string(k + 1),
                                plan.serialNumber + k, plan.rsa, ca.get(), caKey.get()));

  std::unique_ptr<PKCS7, decltype(&PKCS7_free)> p7(PKCS7_new(), PKCS7_free);
  Check(p7 && PKCS7_set_type(p7.get(), NID_pkcs7_signed) == 1, "SignedData");
  // Borrowed pointers into p7, in the order of the signers; front() below needs at least one
  // signer.
  std::vector<PKCS7_SIGNER_INFO*> infos;
  for (const Party& signer : signers) {
    PKCS7_SIGNER_INFO* info = PKCS7_add_signature(p7.get(), signer.certificate.get(), signer.key.get(), md);
    Check(info != nullptr, "SignerInfo");
    // Names the final content type already, although the content is plain data until after
    // signing.
    PKCS7_add_signed_attribute(info, NID_pkcs9_contentType, V_ASN1_OBJECT, OBJ_txt2obj(kSpcIndirectData, 1));
    ASN1_UTCTIME* time = ASN1_UTCTIME_new();
    ASN1_UTCTIME_set_string(time, "261217123456Z");
    PKCS7_add_signed_attribute(info, NID_pkcs9_signingTime, V_ASN1_UTCTIME, time);
    PKCS7_add_certificate(p7.get(), signer.certificate.get());
    infos.push_back(info);
  }
  PKCS7_add_certificate(p7.get(), ca.get());
  Check(PKCS7_content_new(p7.get(), NID_pkcs7_data) == 1, "content");
  // The signature covers the content without its outer tag and length, as Authenticode signs it.
  BIO* bio = PKCS7_dataInit(p7.get(), nullptr);
  Check(bio != nullptr, "dataInit");
  // Tag and first length byte, plus the length bytes of the long form: 30 43 gives 2, 30 81 90
  // gives 3.
  const std::size_t header = content[1] < 0x80 ? 2 : 2 + (content[1] & 0x7F);
  BIO_write(bio, content.data() + header, static_cast<int>(content.size() - header));
  (void)BIO_flush(bio);
  Check(PKCS7_dataFinal(p7.get(), bio) == 1, "dataFinal");
  BIO_free_all(bio);
  // Signing adds a signingTime where there is none: taken out after, and the attributes signed again.
  if (!plan.signingTime)
    for (PKCS7_SIGNER_INFO* info : infos) {
      // The messageDigest attribute stays, so signing the remaining attributes again is enough and
      // the content need not be hashed anew. This replaces the signature value and therefore comes
      // before the countersignature.
      const int at = X509at_get_attr_by_NID(info->auth_attr, NID_pkcs9_signingTime, -1);
      if (at >= 0) X509_ATTRIBUTE_free(X509at_delete_attr(info->auth_attr, at));
      Check(PKCS7_SIGNER_INFO_sign(info) == 1, "signing again");
    }
  if (plan.countersignature) {
    const Party authority = MakeParty("Morvane Test TSA", 0x7777, false, ca.get(), caKey.get());
    PKCS7_add_certificate(p7.get(), authority.certificate.get());
    AddUnsignedSequence(infos.front(), "1.2.840.113549.1.9.6", Countersignature(infos.front(), authority));
  }
  if (nested > 0) {
    // Depth is carried by the last argument, not by the plan: 2 gives a signature holding one that
    // holds another, and the recursion ends at 0.
    SigningPlan inner;
    inner.signer = "Morvane Nested Signer";
    inner.serialNumber = 0x5151;
    AddUnsignedSequence(infos.front(), "1.3.6.1.4.1.311.2.4.1",
                        SignedData(sha1Content, EVP_sha1(), inner, sha1Content, nested - 1));
  }
  // The content becomes the SpcIndirectDataContent itself.
  PKCS7* inner = PKCS7_new();
  inner->type = OBJ_txt2obj(kSpcIndirectData, 1);
  ASN1_STRING* sequence = ASN1_STRING_new();
  // A value of type SEQUENCE holds its whole encoding, so the content goes in with the tag and
  // length that were left out of the hash. The signatures still hold, as the bytes within are the
  // same.
  ASN1_STRING_set(sequence, content.data(), static_cast<int>(content.size()));
  inner->d.other = ASN1_TYPE_new();
  ASN1_TYPE_set(inner->d.other, V_ASN1_SEQUENCE, sequence);
  Check(PKCS7_set_content(p7.get(), inner) == 1, "set content");

  unsigned char* der = nullptr;
  const int length = i2d_PKCS7(p7.get(), &der);
  Check(length > 0, "PKCS#7 DER");
  std::vector<std::uint8_t> out(der, der + length);
  OPENSSL_free(der);
  return out;
}

}  // namespace

SignedImage SignImage(std::vector<std::uint8_t> image, const SigningPlan& plan) {
  // The dword at 0x3C is the offset of the PE signature; 4 bytes of signature and 20 of file
  // header follow before the optional header. An offset of 0x80 gives 0x98.
  const std::size_t optional = Read32(image, 0x3C) + 24;
  const bool pe32Plus = image.at(optional) == 0x0B && image.at(optional + 1) == 0x02;
  const std::size_t checkSum = optional + 64;
  // The data directories start 96 bytes into a PE32 optional header and 112 into a PE32+ one. The
  // Security entry is number 4 at 8 bytes an entry, so 128 or 144. CheckSum is at 64 in both.
  const std::size_t entry = optional + (pe32Plus ? 112 : 96) + 4 * 8;
  // Rounds up to 8: 0xC05 becomes 0xC08. The zeros added are part of what is hashed.
  image.resize((image.size() + 7) & ~std::size_t{7}, 0);
  const auto tableOffset = static_cast<std::uint32_t>(image.size());

  const EVP_MD* md = EVP_get_digestbyname(plan.digest.c_str());
  Check(md != nullptr, "digest algorithm");
  std::vector<std::uint8_t> digest = ImageDigest(image, md, checkSum, entry, tableOffset);
  std::vector<std::uint8_t> content = IndirectData(EVP_MD_get_type(md), digest);
  const std::vector<std::uint8_t> sha1Content =
      IndirectData(NID_sha1, ImageDigest(image, EVP_sha1(), checkSum, entry, tableOffset));
  const std::vector<std::uint8_t> der = SignedData(content, md, plan, sha1Content, plan.nested);

  // Counts the 8-byte header and the DER but not the padding. A DER of 1001 bytes gives 1009,
  // while tableSize below becomes 1016.
  const auto dwLength = static_cast<std::uint32_t>(8 + der.size());
  Put32(image, tableOffset, dwLength);
  Put16(image, tableOffset + 4, 0x0200);
  Put16(image, tableOffset + 6, 2);
  PutBytes(image, tableOffset + 8, der);
  image.resize((image.size() + 7) & ~std::size_t{7}, 0);
  const auto tableSize = static_cast<std::uint32_t>(image.size() - tableOffset);
  // The Security entry holds a file offset, unlike the other directories, which hold RVAs.
  Put32(image, entry, tableOffset);
  Put32(image, entry + 4, tableSize);
  return {std::move(image), tableOffset, tableSize, std::move(digest), std::move(content)};
}

}  // namespace morvane::test
