// The parameter-set keys against the configuration reader's key table: the
// 196 keys that a configuration file can change under their own names set
// the same fields as the sets, and the other 65 are unknown to the reader.
#include <gtest/gtest.h>

#include <string>

#include "controllers/qtx/qtx_config.hpp"
#include "parameter_sets_support.hpp"

namespace {

using namespace qtx_parset_test;

TEST(QtxParKeysAndConfigFile, SameKeysSameFields) {
  int known = 0, unknown = 0;
  for (const QtxParKey& k : kQtxParKeys) {
    const std::string name(k.name);
    const QtxKey* c = QTX_FindKey(name.c_str());
    switch (k.file) {
      case QtxParFile::Yes:
      case QtxParFile::YesAndFrtWaitTm:
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->off, k.offset) << name;
        ++known;
        break;
      case QtxParFile::SavedValue:  // the key sets the saved start-up value in the header
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->area, QtxArea::Hdr) << name;
        ++known;
        break;
      case QtxParFile::ViaHzRtg:
      case QtxParFile::ViaDrgIndMod:
      case QtxParFile::No:
        EXPECT_EQ(c, nullptr) << name;
        ++unknown;
        break;
    }
  }
  EXPECT_EQ(known, 196);
  EXPECT_EQ(unknown, 65);
  EXPECT_EQ(QTX_FindKey("HzSpt"), nullptr);
  EXPECT_EQ(QTX_FindKey("WCtlLoHz_DrgIndEna"), nullptr);
  const QtxKey* drg = QTX_FindKey("WCtlLoHz_DrgIndMod");
  ASSERT_NE(drg, nullptr);
  EXPECT_EQ(drg->off, kQtxParKeys[132].offset);
  EXPECT_NE(QTX_FindKey("Frt_WaitTm"), nullptr);
}

}  // namespace
