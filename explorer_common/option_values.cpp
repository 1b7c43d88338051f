#include "explorer_common/option_values.h"

#include <cstdlib>

#include "explorer_common/explorer_options.h"
#include "runtime/text.h"

namespace qv {

double optionNumber(const String& word) {
    double value = 0.0;
    if (parseNumber(word.c_str(), &value) == 0) return 0.0;
    return value;
}

int64_t optionInteger(const String& word) { return int64_t(std::strtoll(word.c_str(), nullptr, 10)); }

const OptionRow* storeOptionRow(std::span<const OptionRow> rows, const String& optionWord, const StringList& words,
                                int64_t index) {
    for (const OptionRow& row : rows) {
        if (optionWord != row.word) continue;
        const OptionCursor cursor{index, &words, &optionWord};
        nextOptionValue(cursor, row.values);
        for (uint32_t k = 0; k < row.values; ++k) {
            const String& value = words[size_t(index) + 1 + k];
            switch (row.store) {
                case OptionStore::Text:
                    if (k == 0) *row.text = value;
                    break;
                case OptionStore::Integers: row.integers[k] = optionInteger(value); break;
                case OptionStore::Numbers: row.numbers[k] = optionNumber(value); break;
                case OptionStore::Caller: break;
            }
        }
        return &row;
    }
    return nullptr;
}

}  // namespace qv
