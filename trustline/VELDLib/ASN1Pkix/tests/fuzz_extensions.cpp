// Feeds arbitrary bytes to the extension value records (distribution
// points, issuing distribution points, delta information, certificate
// policies with their qualifiers and notices, basic constraints, authority
// key identifiers), as a certificate's or CRL's extension values arrive:
// every record is decoded, its members and getters read, the lists' entries
// decoded with their own records, and what decoded written again; a second
// pass over what a record wrote must give the same bytes, and a failed
// decode must leave a record that still writes what it wrote before.
// Below 10,000 inputs a second (about 1,800 on a quiet machine): each input is
// decoded by seven records, each written and read a second time.
#include "RAuthorityKeyIdentifier.h"
#include "RBasicConstraints.h"
#include "RCRLDistPointsSyntax.h"
#include "RCertificatePolicies.h"
#include "RDeltaInformation.h"
#include "RIssuingDistributionPoint.h"
#include "RQualifier.h"

#include "FuzzStable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using fuzzrec::stable;

// A record that read `good` and then failed to read `bad` still writes
// what it wrote after reading `good`.
template <class R>
void keptAfterFailure(const ByteString& good, const ByteString& bad) {
  R record;
  if (record.fromASN1Object(good) != 0) return;
  const ByteString before = record.toASN1Object();
  const int beforeError = record.getError();
  if (record.fromASN1Object(bad) == 0) return;
  const ByteString after = record.toASN1Object();
  if (record.getError() != beforeError || !(after == before)) abort();
}

void readDistributionPointName(RDistributionPointName& name) {
  RGeneralNames& full = name.getFullName();
  for (int i = 0; i < full.getCount(); ++i) RGeneralName(full.get(i)).getUniformResourceIdentifier();
  name.getNameRelativeToCRLIssuer().getCount();
}

void readPoints(const ByteString& der) {
  RCRLDistPointsSyntax points(der);
  const bool read = points.getError() == 0;
  for (int i = 0; i < points.getCount(); ++i) {
    RDistributionPoint point(points.get(i));
    const bool pointRead = point.getError() == 0;
    ByteString flags;
    int unused = 0;
    point.getReasons(flags, &unused);
    readDistributionPointName(point.getDistributionPoint());
    point.getCRLIssuer().getCount();
    stable(point, pointRead);
  }
  stable(points, read);
}

void readPolicies(const ByteString& der) {
  RCertificatePolicies policies(der);
  const bool read = policies.getError() == 0;
  for (int i = 0; i < policies.getCount(); ++i) {
    RPolicyInformation policy(policies.getPolicyInformation(i));
    const bool policyRead = policy.getError() == 0;
    policy.getPolicyIdentifier();
    for (int q = 0; q < policy.getPolicyQualifierCount(); ++q) {
      RPolicyQualifierInfo info(policy.getPolicyQualifierInfo(q));
      const bool infoRead = info.getError() == 0;
      info.getPolicyQualifierId();
      RQualifier qualifier(info.getQualifier());
      const bool qualifierRead = qualifier.getError() == 0;
      qualifier.getCPSuri();
      RUserNotice& notice = qualifier.getUserNotice();
      RNoticeReference& reference = notice.getNoticeReference();
      reference.getOrganization().getIA5String();
      reference.getOrganization().getVisibleString();
      for (int n = 0; n < reference.getNoticeNumberCount(); ++n) {
        int number = 0;
        reference.getNoticeNumber(n, &number);
        reference.getByteStringNoticeNumber(n);
      }
      notice.getDisplayText().getBMPString();
      notice.getDisplayText().getUTF8String();
      stable(qualifier, qualifierRead);
      stable(info, infoRead);
    }
    stable(policy, policyRead);
  }
  stable(policies, read);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const ByteString der(data, static_cast<int>(size));
  readPoints(der);
  readPolicies(der);

  RIssuingDistributionPoint idp(der);
  const bool idpRead = idp.getError() == 0;
  ByteString flags;
  int unused = 0;
  idp.getReasons(flags, &unused);
  idp.getOnlyContainsUserCerts();
  idp.getIndirectCRL();
  readDistributionPointName(idp.getDistributionPoint());
  stable(idp, idpRead);

  RDeltaInformation delta(der);
  const bool deltaRead = delta.getError() == 0;
  delta.getNextDelta();
  delta.getDeltaLocation().getUniformResourceIdentifier();
  stable(delta, deltaRead);

  RBasicConstraints bc(der);
  const bool bcRead = bc.getError() == 0;
  bc.getCA();
  bc.getPathLenConstraint();
  bc.getPathLenConstraintByteString();
  stable(bc, bcRead);

  RAuthorityKeyIdentifier aki(der);
  const bool akiRead = aki.getError() == 0;
  aki.getKeyIdentifier();
  aki.getAuthorityCertSerialNumber();
  aki.getAuthorityCertSerialNumberByteString();
  aki.getAuthorityCertIssuer().getCount();
  stable(aki, akiRead);

  RDistributionPointName tagged;
  tagged.setImplicit(0, 0x80);
  if (tagged.fromASN1Object(der) == 0) tagged.toASN1Object();

  // Read once, then fail: the first half as the good value.
  const size_t half = size / 2;
  const ByteString first(data, static_cast<int>(half));
  const ByteString second(data + half, static_cast<int>(size - half));
  keptAfterFailure<RBasicConstraints>(first, second);
  keptAfterFailure<RAuthorityKeyIdentifier>(first, second);
  keptAfterFailure<RDistributionPoint>(first, second);
  keptAfterFailure<RIssuingDistributionPoint>(first, second);
  keptAfterFailure<RPolicyInformation>(first, second);
  keptAfterFailure<RUserNotice>(first, second);
  keptAfterFailure<RQualifier>(first, second);
  return 0;
}
