/*
 * Encodes and decodes the local-server request and reply frames byte by byte in little-endian
 * order, independent of host byte order and struct padding, and reads one whole frame off a pipe.
 * Writer appends fields and Frame puts the size in front. Reader takes a field only while enough
 * bytes remain, so a short body makes a decoder return nothing instead of reading past it. The
 * decoders also require that every byte of the body be used.
 */
#include "LocalCall.h"
#include "LocalFrames.h"

#include <cstring>

namespace local_call {
namespace {

class Writer {
 public:
  void U8(uint8_t v) { out_.push_back(v); }
  void U32(uint32_t v) {
    // Lowest byte first: 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void Raw(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out_.insert(out_.end(), b, b + n);
  }
  // Puts the size field in front; empty when the frame is over the bound.
  std::vector<uint8_t> Frame() {
    // The bound applies to the body; the size field adds 4 bytes on top.
    if (out_.size() > kMaxFrame) return {};
    Writer w;
    w.U32(static_cast<uint32_t>(out_.size()));
    w.out_.insert(w.out_.end(), out_.begin(), out_.end());
    return std::move(w.out_);
  }

 private:
  std::vector<uint8_t> out_;
};

// Every take checks what remains first.
class Reader {
 public:
  // A null pointer reads as empty, whatever n says.
  Reader(const uint8_t* p, size_t n) : p_(p), left_(p ? n : 0) {}
  bool U8(uint8_t& v) {
    if (left_ < 1) return false;
    v = *p_++;
    --left_;
    return true;
  }
  bool U32(uint32_t& v) {
    if (left_ < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p_[i]) << (8 * i);
    p_ += 4;
    left_ -= 4;
    return true;
  }
  bool I32(int32_t& v) {
    uint32_t u = 0;
    if (!U32(u)) return false;
    v = static_cast<int32_t>(u);
    return true;
  }
  bool Raw(void* out, size_t n) {
    // Comparing with left_ instead of advancing the pointer first cannot overflow, even for a huge
    // n.
    if (left_ < n) return false;
    std::memcpy(out, p_, n);
    p_ += n;
    left_ -= n;
    return true;
  }
  bool Done() const { return left_ == 0; }

 private:
  const uint8_t* p_;
  size_t left_;
};

void PutGuid(Writer& w, const GUID& g) {
  // Written field by field, so the 16 bytes depend on neither GUID padding nor host order; Data2
  // and Data3 go low byte first.
  w.U32(g.Data1);
  w.U8(static_cast<uint8_t>(g.Data2));
  w.U8(static_cast<uint8_t>(g.Data2 >> 8));
  w.U8(static_cast<uint8_t>(g.Data3));
  w.U8(static_cast<uint8_t>(g.Data3 >> 8));
  w.Raw(g.Data4, 8);
}

bool TakeGuid(Reader& r, GUID& g) {
  uint8_t b[4];
  if (!r.U32(g.Data1) || !r.Raw(b, 4) || !r.Raw(g.Data4, 8)) return false;
  // Rebuilds Data2 and Data3 from their low and high bytes, mirroring PutGuid.
  g.Data2 = static_cast<uint16_t>(b[0] | b[1] << 8);
  g.Data3 = static_cast<uint16_t>(b[2] | b[3] << 8);
  return true;
}

}  // namespace

std::vector<uint8_t> EncodeRequest(const Request& request) {
  // Breaking a bound gives an empty vector, which LocalChannel::Call turns into E_INVALIDARG. With
  // kMaxArgs at 8, the count fits its u8.
  if (request.args.size() > kMaxArgs) return {};
  Writer w;
  w.U8(kVersion);
  w.U8(static_cast<uint8_t>(request.op));
  PutGuid(w, request.iid);
  w.U32(request.slot);
  w.U8(static_cast<uint8_t>(request.args.size()));
  for (const Value& v : request.args) {
    w.U8(static_cast<uint8_t>(v.kind));
    if (v.kind == Kind::kText) {
      if (v.text.size() > kMaxTextUnits) return {};
      // The length is sent in bytes, two per UTF-16 unit, so "ab" is sent as 4.
      w.U32(static_cast<uint32_t>(v.text.size() * 2));
      for (char16_t c : v.text) {
        w.U8(static_cast<uint8_t>(c));
        w.U8(static_cast<uint8_t>(c >> 8));
      }
    } else {
      // kLong and kLongOut both carry their number; for kLongOut it is the starting value.
      w.I32(v.number);
    }
  }
  // Eight texts of 8192 units each make a 131,135-byte body, so Frame can still refuse a request
  // whose parts are each within bounds.
  return w.Frame();
}

std::vector<uint8_t> EncodeReply(const Reply& reply) {
  if (reply.outs.size() > kMaxArgs) return {};
  Writer w;
  w.I32(reply.hr);
  w.U8(static_cast<uint8_t>(reply.outs.size()));
  for (int32_t v : reply.outs) w.I32(v);
  return w.Frame();
}

std::optional<size_t> FrameBodySize(const uint8_t header[4]) {
  // Assembles the little-endian size and refuses anything over kMaxFrame before the caller
  // allocates for it.
  const uint32_t size = static_cast<uint32_t>(header[0]) | static_cast<uint32_t>(header[1]) << 8 |
                        static_cast<uint32_t>(header[2]) << 16 | static_cast<uint32_t>(header[3]) << 24;
  if (size > kMaxFrame) return std::nullopt;
  return size;
}

std::optional<Request> DecodeRequest(const uint8_t* body, size_t size) {
  if (size > kMaxFrame) return std::nullopt;
  Reader r(body, size);
  Request out;
  uint8_t version = 0, op = 0, count = 0;
  // The version is checked before anything else is interpreted.
  if (!r.U8(version) || version != kVersion || !r.U8(op)) return std::nullopt;
  if (op != static_cast<uint8_t>(Op::kCreate) && op != static_cast<uint8_t>(Op::kCall)) return std::nullopt;
  out.op = static_cast<Op>(op);
  if (!TakeGuid(r, out.iid) || !r.U32(out.slot) || !r.U8(count) || count > kMaxArgs) return std::nullopt;
  for (uint8_t i = 0; i < count; ++i) {
    Value v;
    uint8_t kind = 0;
    if (!r.U8(kind)) return std::nullopt;
    if (kind == static_cast<uint8_t>(Kind::kText)) {
      uint32_t bytes = 0;
      // An odd byte count cannot be whole UTF-16 units, and the unit cap is checked before resize
      // allocates.
      if (!r.U32(bytes) || bytes % 2 != 0 || bytes / 2 > kMaxTextUnits) return std::nullopt;
      v.kind = Kind::kText;
      v.text.resize(bytes / 2);
      for (char16_t& c : v.text) {
        uint8_t lo = 0, hi = 0;
        if (!r.U8(lo) || !r.U8(hi)) return std::nullopt;
        c = static_cast<char16_t>(lo | hi << 8);
      }
    } else if (kind == static_cast<uint8_t>(Kind::kLong) || kind == static_cast<uint8_t>(Kind::kLongOut)) {
      // The kind is kept as sent, so kLongOut stays distinct from kLong for the server.
      v.kind = static_cast<Kind>(kind);
      if (!r.I32(v.number)) return std::nullopt;
    } else {
      return std::nullopt;
    }
    out.args.push_back(std::move(v));
  }
  // Trailing bytes after the last argument make the whole request invalid.
  if (!r.Done()) return std::nullopt;
  return out;
}

std::optional<Reply> DecodeReply(const uint8_t* body, size_t size) {
  if (size > kMaxFrame) return std::nullopt;
  Reader r(body, size);
  Reply out;
  uint8_t count = 0;
  if (!r.I32(out.hr) || !r.U8(count) || count > kMaxArgs) return std::nullopt;
  // The count is at most kMaxArgs, so this resize is small whatever the peer sends.
  out.outs.resize(count);
  for (int32_t& v : out.outs)
    if (!r.I32(v)) return std::nullopt;
  if (!r.Done()) return std::nullopt;
  return out;
}

namespace {

bool ReadExactly(ipc::PipeConnection& c, uint8_t* out, size_t n, std::chrono::steady_clock::time_point deadline) {
  size_t done = 0;
  while (done < n) {
    size_t got = 0;
    // Any status but kOk, or a read of zero bytes from a closed peer, ends the read as a failure.
    if (c.Read(out + done, n - done, got, deadline) != ipc::IoStatus::kOk || got == 0) return false;
    done += got;
  }
  return true;
}

}  // namespace

bool ReadFrame(ipc::PipeConnection& c, std::vector<uint8_t>* body, std::chrono::steady_clock::time_point deadline) {
  uint8_t header[4];
  // One deadline covers both the header and the body.
  if (!ReadExactly(c, header, 4, deadline)) return false;
  const auto size = FrameBodySize(header);
  if (!size) return false;
  // Sized to the announced body before reading into it; on failure the body may be partly filled.
  body->assign(*size, 0);
  return ReadExactly(c, body->data(), *size, deadline);
}

}  // namespace local_call
