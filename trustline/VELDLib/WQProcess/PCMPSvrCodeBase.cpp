/*
 * Holds the server-side CMP state, and most setters here copy their argument straight into
 * members. The failing methods return 0 or a step code and leave a trace through SET_ERROR. The
 * key-management pair can be generated here or set from outside, and both paths write the same two
 * members. setOtherCertCnt replaces the three parallel lists together and records the count only
 * once all three exist.
 */
#include "PCMPSvrCodeBase.h"

#include <new>

#include "PCertUtil2.h"
#include "PGenKeyPair.h"
#include "RAlgorithmIdentifier.h"

namespace {

constexpr const char kClass[] = "PCMPSvrCodeBase";

// Out of memory is a code here, never an exception.
std::unique_ptr<ByteString[]> newList(int count) {
  // Allocates count + 1 elements, so a count of 0 still gives a one-element list; the size_t cast
  // keeps the + 1 out of int arithmetic.
  return std::unique_ptr<ByteString[]>(new (std::nothrow) ByteString[static_cast<size_t>(count) + 1]);
}

}  // namespace

PCMPSvrCodeBase::PCMPSvrCodeBase() = default;
PCMPSvrCodeBase::~PCMPSvrCodeBase() = default;

void PCMPSvrCodeBase::resetPKIStatusInfo() {
  m_nPKIStatus = 0;
  m_nFailInfo = 0;
  m_bsFreeText.clear();
}

int PCMPSvrCodeBase::generateKmKeyPair(int algorithm) {
  PGenKeyPair generator;
  // Passes an empty byte string as the domain parameters, and the generator writes the pair
  // straight into the two members.
  if (generator.genKeyPair(algorithm, ByteString(), m_bsKmPrivateKeyInfo, m_bsKmPublicKeyInfo) != 0) {
    return SET_ERROR(kClass, "generateKmKeyPair", "genKeyPair", 1, generator.getErrorMessage().getString());
  }
  return 0;
}

void PCMPSvrCodeBase::setKmKeyPair(const ByteString& privateKeyInfo, const ByteString& publicKeyInfo) {
  m_bsKmPrivateKeyInfo = privateKeyInfo;
  m_bsKmPublicKeyInfo = publicKeyInfo;
}

int PCMPSvrCodeBase::setOldSignCert(const ByteString& certificate) {
  PCertUtil2 certUtil;
  // The member takes whatever the call returns before the error check, so a failed read still
  // replaces the old public key; only a positive error code counts as failure.
  m_bsOldSignPubKeyInfo = certUtil.getSubjectPublicKeyInfo(certificate);
  if (certUtil.getError() > 0) {
    return SET_ERROR(kClass, "setOldSignCert", "certUtil", 2, certUtil.getErrorMessage().getString());
  }
  return 0;
}

int PCMPSvrCodeBase::setProtectionAlg(RAlgorithmIdentifier& algorithm) {
  const char* method = "setProtectionAlg";
  const char* label = "m_pProtectionAlgOfPBM";
  if (!m_pProtectionAlgOfPBM) {
    // Made on the first call only; later calls overwrite the same record.
    m_pProtectionAlgOfPBM.reset(new (std::nothrow) RAlgorithmIdentifier());
    if (!m_pProtectionAlgOfPBM) return SET_ERROR(kClass, method, label, 1, "Memory allocation is failed.");
  }
  // Copying through DER leaves the held record independent of the caller's object.
  const ByteString der = algorithm.toASN1Object();
  if (algorithm.getError() != 0) return SET_ERROR(kClass, method, label, 2, algorithm.getErrorMessage().getString());
  if (m_pProtectionAlgOfPBM->fromASN1Object(der) != 0) {
    return SET_ERROR(kClass, method, label, 2, m_pProtectionAlgOfPBM->getErrorMessage().getString());
  }
  return 0;
}

int PCMPSvrCodeBase::setOtherCertCnt(int count) {
  const char* method = "setOtherCertCnt";
  // A negative count would size the lists from a wrapped-around number.
  if (count < 0) return SET_ERROR(kClass, method, "nCount", 4, "The count is negative.");
  // All three lists are dropped before any allocation, so a failure part way leaves the failing
  // list and those after it null.
  m_pOtherPubKeyInfo.reset();
  m_pOtherCert.reset();
  m_pOtherOldCertSerialNum.reset();
  m_pOtherPubKeyInfo = newList(count);
  if (!m_pOtherPubKeyInfo) {
    return SET_ERROR(kClass, method, "m_pOtherPubKeyInfo", 1, "The memory(m_pOtherPubKeyInfo) allocation is failed.");
  }
  m_pOtherCert = newList(count);
  if (!m_pOtherCert) {
    return SET_ERROR(kClass, method, "m_pOtherCert", 2, "The memory(m_pOtherCert) allocation is failed.");
  }
  m_pOtherOldCertSerialNum = newList(count);
  if (!m_pOtherOldCertSerialNum) {
    return SET_ERROR(kClass, method, "m_pOtherOldCertSerialNum", 3,
                     "The memory(m_pOtherOldCertSerialNum) allocation is failed.");
  }
  // The count changes only after all three lists exist.
  m_nOtherCertCnt = count;
  return 0;
}

void PCMPSvrCodeBase::setBytes12And13(const ByteString& value12, const ByteString& value13) {
  m_bs12 = value12;
  m_bs13 = value13;
}

void PCMPSvrCodeBase::setBytes19And20(const ByteString& value19, const ByteString& value20) {
  m_bs19 = value19;
  m_bs20 = value20;
}

void PCMPSvrCodeBase::getBytes19And20(ByteString& value19, ByteString& value20) const {
  value19 = m_bs19;
  value20 = m_bs20;
}
