// Argument conversion and member lookup of the table-driven dispatch.
#include "Dispatch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A small object that records what its one method received.
struct Probe {
  std::string seen;
};

// The table is built once, as a function-local static; each entry gives a DISPID, a name, the
// result kind, the argument kinds in call order, and a handler. Entry 5 has no handler.
const DispatchTable<Probe>& ProbeTable() {
  static const DispatchTable<Probe> table({
      {1, "TakeLong", DispResult::kLong, {DispArg::kLong},
       [](Probe& p, const DispatchCall& c) {
         // Index 0 is the first argument in call order, not the first slot of rgvarg.
         p.seen = std::to_string(c.Long(0));
         return MakeLongVariant(0);
       }},
      {2, "TakeShort", DispResult::kLong, {DispArg::kShort},
       [](Probe& p, const DispatchCall& c) {
         p.seen = std::to_string(c.Short(0));
         return MakeLongVariant(0);
       }},
      {3, "TakeText", DispResult::kLong, {DispArg::kBstr},
       [](Probe& p, const DispatchCall& c) {
         // A null Bstr(0) means the caller passed no text; the VT_NULL and VT_EMPTY cases land
         // here.
         p.seen = c.Bstr(0) ? "'" + AnsiFromBstr(c.Bstr(0)) + "'" : "absent";
         return MakeLongVariant(0);
       }},
      {4, "TakeOut", DispResult::kLong, {DispArg::kLongOut, DispArg::kVariantOut},
       [](Probe& p, const DispatchCall& c) {
         p.seen = std::string(c.LongOut(0) ? "long" : "-") + "," + (c.VariantOut(1) ? "variant" : "-");
         // An out pointer is null when the caller passed nothing for it, so each write is guarded.
         if (c.LongOut(0)) *c.LongOut(0) = 42;
         if (c.VariantOut(1)) *c.VariantOut(1) = MakeBstrVariant("out");
         return MakeLongVariant(0);
       }},
      {5, "NotBuilt", DispResult::kLong, {}, nullptr},
  });
  return table;
}

// Builds a variant of a bare type whose value bits are all zero.
VARIANT Of(VARTYPE vt) {
  VARIANT v;
  VariantInit(&v);
  v.vt = vt;
  return v;
}

VARIANT Double(double d) {
  VARIANT v = Of(VT_R8);
  v.dblVal = d;
  return v;
}

VARIANT Short(int16_t s) {
  VARIANT v = Of(VT_I2);
  v.iVal = s;
  return v;
}

TEST(Dispatch, ArgumentsConvertAsAScriptHostPassesThem) {
  int32_t long_target = 0;
  VARIANT variant_target;
  VariantInit(&variant_target);
  VARIANT by_ref_long = Of(VT_BYREF | VT_I4);
  by_ref_long.plVal = &long_target;
  VARIANT by_ref_variant = Of(VT_BYREF | VT_VARIANT);
  by_ref_variant.pvarVal = &variant_target;
  // A by-reference variant with a null pointer is how a script host passes an absent out argument.
  VARIANT null_ref = Of(VT_BYREF | VT_VARIANT);
  null_ref.pvarVal = nullptr;

  struct Case {
    const char* name;
    DISPID id;
    std::vector<VARIANT> args;
    HRESULT hr;
    std::string seen;
  };
  std::vector<Case> cases;
  cases.push_back({"long from long", 1, {MakeLongVariant(-5)}, S_OK, "-5"});
  // A double converts only when it is integral and fits: 3.0 gives 3, 3.5 is a type mismatch, and
  // 1e12 overflows int32.
  cases.push_back({"long from integral double", 1, {Double(3.0)}, S_OK, "3"});
  cases.push_back({"long from fractional double", 1, {Double(3.5)}, DISP_E_TYPEMISMATCH, ""});
  cases.push_back({"long from huge double", 1, {Double(1e12)}, DISP_E_OVERFLOW, ""});
  cases.push_back({"long from decimal text", 1, {MakeBstrVariant("-17")}, S_OK, "-17"});
  cases.push_back({"long from other text", 1, {MakeBstrVariant("12a")}, DISP_E_TYPEMISMATCH, ""});
  cases.push_back({"long from empty", 1, {Of(VT_EMPTY)}, S_OK, "0"});
  cases.push_back({"long from null", 1, {Of(VT_NULL)}, DISP_E_TYPEMISMATCH, ""});
  // Short bounds are checked on the long value, so -32768 passes and 32768 overflows.
  cases.push_back({"short in range", 2, {MakeLongVariant(-32768)}, S_OK, "-32768"});
  cases.push_back({"short out of range", 2, {MakeLongVariant(32768)}, DISP_E_OVERFLOW, ""});
  cases.push_back({"short from short", 2, {Short(7)}, S_OK, "7"});
  cases.push_back({"text", 3, {MakeBstrVariant("abc")}, S_OK, "'abc'"});
  // A number converts to its decimal text, while a byte array cannot become text.
  cases.push_back({"text from number", 3, {MakeLongVariant(12)}, S_OK, "'12'"});
  cases.push_back({"text absent (null)", 3, {Of(VT_NULL)}, S_OK, "absent"});
  cases.push_back({"text absent (empty)", 3, {Of(VT_EMPTY)}, S_OK, "absent"});
  cases.push_back({"text from byte array", 3, {MakeBytesVariant(nullptr, 0)}, DISP_E_TYPEMISMATCH, ""});
  cases.push_back({"out arguments by reference", 4, {by_ref_long, by_ref_variant}, S_OK, "long,variant"});
  // A VT_BYREF|VT_VARIANT argument is accepted for a long out slot, and VT_NULL in a variant out
  // slot counts as absent.
  cases.push_back({"out long into a variant", 4, {by_ref_variant, Of(VT_NULL)}, S_OK, "long,-"});
  cases.push_back({"out arguments absent", 4, {Of(VT_EMPTY), null_ref}, S_OK, "-,-"});
  // A plain by-value long cannot receive an out value.
  cases.push_back({"out argument by value", 4, {MakeLongVariant(1), Of(VT_NULL)}, DISP_E_TYPEMISMATCH, ""});
  // One argument for a two-argument member fails before the handler runs.
  cases.push_back({"too few arguments", 4, {Of(VT_NULL)}, DISP_E_BADPARAMCOUNT, ""});
  // The entry is listed, so GetIDsOfNames finds it, but with no handler Invoke reports it as
  // missing.
  cases.push_back({"listed but not built", 5, {}, DISP_E_MEMBERNOTFOUND, ""});
  cases.push_back({"unknown id", 9, {}, DISP_E_MEMBERNOTFOUND, ""});

  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Probe probe;
    // DISPPARAMS holds the last argument first, so the call-order list is reversed.
    std::vector<VARIANT> reversed(c.args.rbegin(), c.args.rend());
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr,
                      static_cast<uint32_t>(reversed.size()), 0};
    ScopedVariant result;
    // Starting at 99 lets the check below show that Invoke wrote an in-range index for conversion
    // failures.
    uint32_t arg_err = 99;
    EXPECT_EQ(ProbeTable().Invoke(probe, c.id, DISPATCH_METHOD, &params, &result.v, &arg_err), c.hr);
    EXPECT_EQ(probe.seen, c.seen);
    if (c.hr == DISP_E_TYPEMISMATCH || c.hr == DISP_E_OVERFLOW) {
      EXPECT_LT(arg_err, c.args.size());
    }
    // By-value arguments belong to the test; by-reference ones point at locals and are not
    // released.
    for (VARIANT& v : c.args)
      if (!(v.vt & VT_BYREF)) VariantClear(&v);
  }
  // The by-reference long was written by the first out-call case.
  EXPECT_EQ(long_target, 42);
  // The text the first out-call left in the variant was released when the
  // next call wrote a long into it.
  EXPECT_EQ(variant_target.vt, VT_I4);
  EXPECT_EQ(variant_target.lVal, 42);
  VariantClear(&variant_target);
}

TEST(Dispatch, NamesAndFlags) {
  struct Case {
    const char* name;
    DISPID id;
    HRESULT hr;
  };
  const Case cases[] = {
      {"TakeLong", 1, S_OK},   {"takelong", 1, S_OK}, {"TAKETEXT", 3, S_OK},
      {"TakeLon", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME}, {"TakeLongX", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME},
      {"NotBuilt", 5, S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BSTR name = BstrFromAnsi(c.name);
    OLECHAR* names[] = {name};
    DISPID id = 0;
    EXPECT_EQ(ProbeTable().GetIDsOfNames(names, 1, &id), c.hr);
    EXPECT_EQ(id, c.id);
    SysFreeString(name);
  }
  Probe probe;
  VARIANT arg = MakeLongVariant(1);
  DISPPARAMS params{&arg, nullptr, 1, 0};
  // A method asked for as a property get alone is not found.
  EXPECT_EQ(ProbeTable().Invoke(probe, 1, DISPATCH_PROPERTYGET, &params, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
  DISPID named = 0;
  DISPPARAMS with_names{&arg, &named, 1, 1};
  // Any named argument is rejected with DISP_E_NONAMEDARGS.
  EXPECT_EQ(ProbeTable().Invoke(probe, 1, DISPATCH_METHOD, &with_names, nullptr, nullptr), DISP_E_NONAMEDARGS);
  // The method bit is enough even when combined with the property-get bit, and null result and
  // arg_err pointers are accepted.
  EXPECT_EQ(ProbeTable().Invoke(probe, 1, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &params, nullptr, nullptr), S_OK);
}

}  // namespace
