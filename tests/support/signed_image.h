#pragma once
// Signs a test image as a signing tool does, with OpenSSL: a test CA and a signer certificate it
// issued, the image's Authenticode digest (in the form most tools hash: everything up to the
// certificate table but the CheckSum and the table's directory entry), an SpcIndirectDataContent
// carrying it, a PKCS#7 SignedData over that, appended at the 8-byte aligned end of the file as a
// WIN_CERTIFICATE (revision 0x0200, type PKCS_SIGNED_DATA) that the Security entry points at.
// Only in builds with OpenSSL (MORVANE_TEST_SIGNING).

#include <cstdint>
#include <string>
#include <vector>

namespace morvane::test {

struct SigningPlan {
  std::string digest = "SHA256";  // the DigestInfo's and the SignerInfo's algorithm
  bool signingTime = true;        // a signingTime attribute of 2026-12-17 12:34:56 UTC
  long serialNumber = 0x1234ABCD;
  std::string signer = "Morvane Test Signer";  // the signer's CN; O is "Morvane"
  std::string issuer = "Morvane Test CA";      // the issuing CA's CN
  bool rsa = false;                            // the signer's key: RSA 2048 rather than EC P-256
  int signers = 1;  // SignerInfos, each with a certificate of its own ("... Signer 2" for the second)
  // A PKCS #9 countersignature of the first signer's signature by "Morvane Test TSA" (issued by the
  // CA, carried among the certificates), with a signingTime of 2026-12-18 01:02:03 UTC.
  bool countersignature = false;
  // Signatures nested in the first signer's attributes, each in the one before: SHA1 DigestInfos
  // of the same image, signed by "Morvane Nested Signer".
  int nested = 0;
};

struct SignedImage {
  std::vector<std::uint8_t> bytes;
  std::uint32_t tableOffset = 0;  // where the WIN_CERTIFICATE starts
  std::uint32_t tableSize = 0;    // the Security entry's Size (dwLength rounded up to 8)
  std::vector<std::uint8_t> digest;
  std::vector<std::uint8_t> content;  // the SpcIndirectDataContent's DER
};

// The image signed; the image must be a PE32 or PE32+ image whose headers are whole.
SignedImage SignImage(std::vector<std::uint8_t> image, const SigningPlan& plan = {});

// The hexadecimal text (upper case, no spaces) of bytes.
std::string HexText(const std::vector<std::uint8_t>& bytes);

}  // namespace morvane::test
