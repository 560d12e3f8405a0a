#include "viewers/authenticode.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <limits>
#include <memory>

#include "pe/pe_format.h"

#if MORVANE_HAVE_OPENSSL
#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#endif

namespace morvane::viewers {

using Ranges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

Ranges AuthenticodeRanges(const pe::DirectoryInput& image, std::uint64_t tableOffset,
                          std::uint64_t tableSize) {
  Ranges ranges;
  const pe::ByteView file = image.base;
  const std::uint64_t size = file.size();
  if (!image.layout.isValid()) return ranges;
  const auto add = [&ranges](std::uint64_t begin, std::uint64_t end) {
    if (begin < end) ranges.emplace_back(begin, end);
  };

  // The headers, skipping CheckSum (which signing tools rewrite after signing) and the certificate
  // table's own entry (which signing writes).
  const std::uint64_t optional = image.layout.optionalHeader();
  const std::uint64_t checkSum = optional + MORVANE_FIELD_OFFSET(pe::ImageOptionalHeader32, CheckSum);
  const std::uint64_t entry =
      optional +
      (image.layout.pe32Plus() ? MORVANE_FIELD_OFFSET(pe::ImageOptionalHeader64, DataDirectory)
                               : MORVANE_FIELD_OFFSET(pe::ImageOptionalHeader32, DataDirectory)) +
      static_cast<std::uint64_t>(pe::DataDirectoryIndex::Security) * sizeof(pe::ImageDataDirectory);
  const std::uint64_t headersEnd = std::min<std::uint64_t>(image.layout.sizeOfHeaders(), size);
  std::uint64_t at = 0;
  for (const auto& [skip, length] :
       {std::pair{checkSum, std::uint64_t{4}}, std::pair{entry, std::uint64_t{8}}}) {
    if (skip < at || skip >= headersEnd) continue;
    add(at, skip);
    at = std::min(skip + length, headersEnd);
  }
  add(at, headersEnd);

  // The sections' raw data in the order of PointerToRawData. A section whose bytes overlap an
  // earlier one's adds only what lies beyond it: no byte is hashed twice, so a table of many
  // sections over the same bytes costs no more than the file (a real image has no overlaps, and
  // there this is the documentation's form exactly).
  struct Raw {
    std::uint64_t pointer, end;
  };
  std::vector<Raw> raws;
  const std::uint64_t table = image.layout.sectionTable();
  for (std::uint32_t k = 0; k < image.layout.numberOfSections(); ++k) {
    const std::uint64_t header = table + std::uint64_t{k} * sizeof(pe::ImageSectionHeader);
    const auto rawSize = file.u32(header + MORVANE_FIELD_OFFSET(pe::ImageSectionHeader, SizeOfRawData));
    const auto pointer = file.u32(header + MORVANE_FIELD_OFFSET(pe::ImageSectionHeader, PointerToRawData));
    if (!rawSize || !pointer) break;
    if (*rawSize == 0) continue;
    raws.push_back({*pointer, std::min<std::uint64_t>(std::uint64_t{*pointer} + *rawSize, size)});
  }
  std::stable_sort(raws.begin(), raws.end(),
                   [](const Raw& a, const Raw& b) { return a.pointer < b.pointer; });
  std::uint64_t covered = 0;
  for (const Raw& raw : raws) {
    add(std::max(raw.pointer, covered), raw.end);
    covered = std::max(covered, raw.end);
  }

  // What follows the last section (the documentation's "extra data") up to the certificate table,
  // and whatever a file holds after the table, as most signing tools hash it. The table itself is
  // not hashed; one that lies outside the file is taken as empty at its end.
  const std::uint64_t extra = std::max(headersEnd, covered);
  if (tableOffset >= size || tableSize == 0) tableOffset = size;
  const std::uint64_t tableEnd = std::min(size, tableOffset + tableSize);
  add(extra, tableOffset);
  add(std::max(extra, tableEnd), size);
  return ranges;
}

#if MORVANE_HAVE_OPENSSL

namespace {

template <class T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
template <class T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Deleter<T, Free>>;

// SPC_INDIRECT_DATA_OBJID: the content type of an Authenticode signature.
constexpr const char* kSpcIndirectData = "1.3.6.1.4.1.311.2.1.4";

// A name as RFC 2253 writes it, with its non-ASCII characters in UTF-8 as they are.
std::string NameText(const X509_NAME* name) {
  if (name == nullptr) return {};
  Owned<BIO, BIO_free_all> bio(BIO_new(BIO_s_mem()));
  if (!bio || X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB) < 0) return {};
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio.get(), &data);
  return length > 0 ? std::string(data, static_cast<std::size_t>(length)) : std::string();
}

std::string SerialText(const ASN1_INTEGER* serial) {
  if (serial == nullptr) return {};
  Owned<BIGNUM, BN_free> number(ASN1_INTEGER_to_BN(serial, nullptr));
  if (!number) return {};
  char* hex = BN_bn2hex(number.get());
  if (hex == nullptr) return {};
  std::string text(hex);
  OPENSSL_free(hex);
  return text;
}

std::string TimeText(const ASN1_TYPE* value) {
  if (value == nullptr || (value->type != V_ASN1_UTCTIME && value->type != V_ASN1_GENERALIZEDTIME)) return {};
  std::tm time{};
  if (ASN1_TIME_to_tm(value->value.generalizedtime, &time) != 1) return {};
  char text[80];  // room for any int in each field, so that the compiler sees no truncation
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d UTC", time.tm_year + 1900, time.tm_mon + 1,
                time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
  return text;
}

// The signer's signingTime attribute, or that of a countersignature (a time-stamp authority's).
std::string SigningTime(PKCS7_SIGNER_INFO* signer) {
  std::string time = TimeText(PKCS7_get_signed_attribute(signer, NID_pkcs9_signingTime));
  if (!time.empty()) return time;
  const ASN1_TYPE* counter = PKCS7_get_attribute(signer, NID_pkcs9_countersignature);
  if (counter == nullptr || counter->type != V_ASN1_SEQUENCE) return {};
  const unsigned char* p = counter->value.sequence->data;
  Owned<PKCS7_SIGNER_INFO, PKCS7_SIGNER_INFO_free> countersigner(
      d2i_PKCS7_SIGNER_INFO(nullptr, &p, counter->value.sequence->length));
  return countersigner ? TimeText(PKCS7_get_signed_attribute(countersigner.get(), NID_pkcs9_signingTime))
                       : "";
}

// SpcIndirectDataContent ::= SEQUENCE { data SpcAttributeTypeAndOptionalValue, messageDigest
// DigestInfo }: the DigestInfo's algorithm and digest, into the signature.
bool ReadIndirectData(const ASN1_STRING* sequence, Signature& signature) {
  const unsigned char* p = sequence->data;
  long length = 0;
  int tag = 0, kind = 0;
  // Definite lengths only (DER); 0x80 flags an error, 0x01 an indefinite length.
  int read = ASN1_get_object(&p, &length, &tag, &kind, sequence->length);
  if ((read & 0x81) != 0 || tag != V_ASN1_SEQUENCE) return false;
  const unsigned char* const end = p + length;
  read = ASN1_get_object(&p, &length, &tag, &kind, end - p);
  if ((read & 0x81) != 0 || tag != V_ASN1_SEQUENCE) return false;
  p += length;
  Owned<X509_SIG, X509_SIG_free> digestInfo(d2i_X509_SIG(nullptr, &p, end - p));
  if (!digestInfo) return false;
  const X509_ALGOR* algorithm = nullptr;
  const ASN1_OCTET_STRING* digest = nullptr;
  X509_SIG_get0(digestInfo.get(), &algorithm, &digest);
  const ASN1_OBJECT* object = nullptr;
  X509_ALGOR_get0(&object, nullptr, nullptr, algorithm);
  const int nid = OBJ_obj2nid(object);
  if (nid != NID_undef) {
    signature.digestAlgorithm = OBJ_nid2sn(nid);
  } else {
    char dotted[80];
    OBJ_obj2txt(dotted, sizeof dotted, object, 1);
    signature.digestAlgorithm = dotted;
  }
  const unsigned char* bytes = ASN1_STRING_get0_data(digest);
  signature.signedDigest.assign(bytes, bytes + ASN1_STRING_length(digest));
  return true;
}

}  // namespace

bool DecodesSignatures() {
  return true;
}

SignatureOrWhy DecodeSignature(pe::ByteView der) {
  if (der.size() > static_cast<std::size_t>(std::numeric_limits<long>::max()))
    return {std::nullopt, "too long"};
  const unsigned char* p = der.data();
  Owned<PKCS7, PKCS7_free> p7(d2i_PKCS7(nullptr, &p, static_cast<long>(der.size())));
  if (!p7 || !PKCS7_type_is_signed(p7.get()) || p7->d.sign == nullptr)
    return {std::nullopt, "not a PKCS#7 SignedData"};
  const PKCS7* content = p7->d.sign->contents;
  Owned<ASN1_OBJECT, ASN1_OBJECT_free> spc(OBJ_txt2obj(kSpcIndirectData, 1));
  if (content == nullptr || content->type == nullptr || OBJ_cmp(content->type, spc.get()) != 0 ||
      content->d.other == nullptr || content->d.other->type != V_ASN1_SEQUENCE)
    return {std::nullopt, "its content is not an Authenticode SpcIndirectDataContent"};
  Signature signature;
  if (!ReadIndirectData(content->d.other->value.sequence, signature))
    return {std::nullopt, "its SpcIndirectDataContent holds no DigestInfo"};
  STACK_OF(PKCS7_SIGNER_INFO)* signers = PKCS7_get_signer_info(p7.get());
  if (signers == nullptr || sk_PKCS7_SIGNER_INFO_num(signers) < 1)
    return {std::nullopt, "it has no SignerInfo"};
  PKCS7_SIGNER_INFO* signer = sk_PKCS7_SIGNER_INFO_value(signers, 0);
  if (signer->issuer_and_serial != nullptr) {
    X509_NAME* issuer = signer->issuer_and_serial->issuer;
    ASN1_INTEGER* serial = signer->issuer_and_serial->serial;
    signature.issuer = NameText(issuer);
    signature.serialNumber = SerialText(serial);
    if (p7->d.sign->cert != nullptr)
      if (X509* certificate = X509_find_by_issuer_and_serial(p7->d.sign->cert, issuer, serial))
        signature.signer = NameText(X509_get_subject_name(certificate));
  }
  signature.signingTime = SigningTime(signer);
  return {std::move(signature), {}};
}

std::optional<std::vector<std::uint8_t>> DigestOfRanges(pe::ByteView file, const Ranges& ranges,
                                                        const std::string& algorithm) {
  const EVP_MD* md = EVP_get_digestbyname(algorithm.c_str());
  if (md == nullptr) return std::nullopt;
  Owned<EVP_MD_CTX, EVP_MD_CTX_free> context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), md, nullptr) != 1) return std::nullopt;
  for (const auto& [begin, end] : ranges) {
    if (!file.canRead(begin, end - begin)) return std::nullopt;
    if (EVP_DigestUpdate(context.get(), file.data() + static_cast<std::size_t>(begin),
                         static_cast<std::size_t>(end - begin)) != 1)
      return std::nullopt;
  }
  std::vector<std::uint8_t> digest(static_cast<std::size_t>(EVP_MAX_MD_SIZE));
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1) return std::nullopt;
  digest.resize(length);
  return digest;
}

#else

bool DecodesSignatures() {
  return false;
}

SignatureOrWhy DecodeSignature(pe::ByteView) {
  return {std::nullopt, "this build does not decode signatures"};
}

std::optional<std::vector<std::uint8_t>> DigestOfRanges(pe::ByteView, const Ranges&, const std::string&) {
  return std::nullopt;
}

#endif

}  // namespace morvane::viewers
