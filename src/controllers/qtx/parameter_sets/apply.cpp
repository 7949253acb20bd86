// Applying a grid-code parameter set to an instance block.
#include <cstring>

#include "controllers/qtx/parameter_sets/parameter_sets.hpp"

namespace korva {

void QTX_StoreParSet(const QtxParSet& set, unsigned char* block, std::FILE* log) {
  const QtxParDiff* diff = set.diffs.data();
  const QtxParDiff* const diffEnd = diff + set.diffs.size();
  for (int k = 0; k < kQtxParKeyCount; ++k) {
    const QtxParKey& key = kQtxParKeys[k];
    const QtxParValue* v = &key.base;
    if (diff != diffEnd && diff->key == k + 1) v = &(diff++)->value;
    unsigned char* field = block + key.offset;
    switch (key.type) {
      case QtxParType::F:
        std::memcpy(field, &v->f, sizeof(float));
        break;
      case QtxParType::I:
      case QtxParType::E:
        std::memcpy(field, &v->i, sizeof(std::int32_t));
        break;
      case QtxParType::U16: {
        const std::uint16_t u = static_cast<std::uint16_t>(v->i);
        std::memcpy(field, &u, sizeof u);
        break;
      }
    }
    // The line is constant text, written as it stands (never as a format).
    if (log != nullptr) std::fwrite(v->line.data(), 1, v->line.size(), log);
  }
}

}  // namespace korva
