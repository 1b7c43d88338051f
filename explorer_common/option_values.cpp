/*
 * Looks an option word up in a table and stores its value words through the pointers of the first
 * matching row. The index is taken by value, so moving past the consumed words is left to the
 * caller.
 */
#include "explorer_common/option_values.h"

#include "explorer_common/explorer_options.h"

namespace qv {

const OptionRow* storeOptionRow(std::span<const OptionRow> rows, const String& optionWord, const StringList& words,
                                int64_t index) {
    for (const OptionRow& row : rows) {
        if (optionWord != row.word) continue;
        const OptionCursor cursor{index, &words, &optionWord};
        // Has to precede the loop, which indexes words unchecked: with index 3 and two values it
        // reads words 4 and 5.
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
