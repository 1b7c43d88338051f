/*
 * Builds complete .npy images in memory and pairs each with an array name. An npzEntry function
 * turns its text, number or array into a type descriptor, a shape text and a byte count; npyBytes
 * joins these into header and data, and makeMember moves the result into the member. No state is
 * kept between calls.
 */
#include "codec/npy.h"

#include "runtime/text.h"
#include "runtime/utf8.h"

namespace qv {

// Array bytes are copied as they lie in memory; the files are little-endian.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "NPY images are written in the host byte order");

namespace {

constexpr uint8_t kNpyMagic[6] = {0x93, 'N', 'U', 'M', 'P', 'Y'};
constexpr uint8_t kNpyMajor = 1;
constexpr uint8_t kNpyMinor = 0;
constexpr int64_t kNpyAlignment = 64;
constexpr int64_t kNpyPadTarget = 53;  // dictionary length that needs no blanks: 10 + 53 + 1 = 64

NpzMember makeMember(const char* name, ByteArray data) {
    NpzMember member;
    member.name = name;
    member.data = std::move(data);
    return member;
}

}  // namespace

ByteArray npyBytes(const char* descriptor, const char* shape, const void* bytes, int64_t byteCount) {
    String header = formatString("{'descr': '%s', 'fortran_order': False, 'shape': %s, }", descriptor, shape);
    // The added 64 and second remainder keep the result in 0..63, as % gives a negative value once
    // the text is longer than 53. For 60 characters: -7 becomes 57 blanks, and 10 + 60 + 57 + 1 =
    // 128.
    int64_t blanks = ((kNpyPadTarget - int64_t(header.size())) % kNpyAlignment + kNpyAlignment) % kNpyAlignment;
    header.append(size_t(blanks), ' ');
    header.push_back('\n');

    ByteArray out;
    out.reserve(sizeof kNpyMagic + 4 + header.size() + size_t(byteCount > 0 ? byteCount : 0));
    appendBytes(out, kNpyMagic, sizeof kNpyMagic);
    out.push_back(kNpyMajor);
    out.push_back(kNpyMinor);
    // The stored length counts the blanks and the newline, so a reader finds the data at 10 plus
    // this value.
    appendU16LE(out, uint16_t(header.size()));
    appendBytes(out, header.data(), header.size());
    if (byteCount > 0) appendBytes(out, bytes, size_t(byteCount));
    return out;
}

NpzMember npzEntryStr(const char* name, const String& text) {
    std::vector<uint32_t> points = decodeUtf8Lenient(text);
    if (points.empty()) points.push_back(0);
    String descriptor = formatString("<U%lld", (long long)points.size());
    return makeMember(name, npyBytes(descriptor.c_str(), "()", points.data(), int64_t(points.size() * 4)));
}

NpzMember npzEntryF8(const char* name, double value) {
    return makeMember(name, npyBytes("<f8", "()", &value, sizeof value));
}

NpzMember npzEntryF8x2(const char* name, const double* values, int64_t a, int64_t b) {
    String shape = formatString("(%lld, %lld)", (long long)a, (long long)b);
    // A zero or negative dimension writes a header with no data; the shape text still shows a and
    // b as given.
    int64_t count = a > 0 && b > 0 ? a * b : 0;
    return makeMember(name, npyBytes("<f8", shape.c_str(), values, count * int64_t(sizeof(double))));
}

NpzMember npzEntryI8x1(const char* name, const int64_t* values, int64_t n) {
    String shape = formatString("(%lld,)", (long long)n);
    int64_t count = n > 0 ? n : 0;
    return makeMember(name, npyBytes("<i8", shape.c_str(), values, count * int64_t(sizeof(int64_t))));
}

}  // namespace qv
