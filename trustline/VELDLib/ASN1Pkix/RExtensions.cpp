/*
 * Sets up the SEQUENCE OF Extension list by passing its ListInfo to RSequenceOf. R_LIST_BASICS and
 * the base class supply the encoding, decoding and element access.
 */
#include "RExtensions.h"

#include "internal/RecordLayout.h"

namespace {
const veld::record::ListInfo kInfo = R_LIST_INFO(RExtensions);
}  // namespace

RExtensions::RExtensions() : RSequenceOf(kInfo) {}

R_LIST_BASICS(RExtensions);
