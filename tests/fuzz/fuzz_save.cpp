// Arbitrary bytes as the save file. Reading never crashes, and whatever it accepts is sound and writes back
// to a text that reads as the same record and writes again to the very same text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/SaveFile.h"

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_save: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const SaveParseResult first = ParseSaveText(text);
    if (!first.ok()) {
        check(!first.error.empty(), "a refused file without a reason");
        return 0;
    }
    check(first.error.empty(), "an accepted file with a reason");
    check(CheckSaveRanges(*first.data).empty(), "an accepted record outside the ranges");

    const std::string written = SerializeSave(*first.data);
    check(written.find_first_of(" \t\r\n") == std::string::npos ||
              first.data->TodayIsRolling.find(' ') != std::string::npos,
          "white space in the written text");
    const SaveParseResult second = ParseSaveText(written + "\n");
    check(second.ok(), "the written text does not read back");

    SaveData expected = *first.data;
    expected.LastFetchFreeDiamondTime = expected.LastFetchFreeDiamondTime.value_or(0);  // always written
    check(*second.data == expected, "the record changed on the way through the file");
    check(SerializeSave(*second.data) == written, "writing the read-back record gives another text");
    return 0;
}
