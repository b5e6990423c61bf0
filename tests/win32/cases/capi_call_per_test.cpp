// Each test of this program starts as a call of the export does: with nothing learned from the CAPI
// library and the questions' whole wait before it; at its end the call's worker is ended.
#include <gtest/gtest.h>

#include "capi/capi_library.h"

namespace {

class CapiCallPerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { BeginCapiCall(); }
    void OnTestEnd(const ::testing::TestInfo&) override { EndCapiCall(); }
};

const bool Registered = (::testing::UnitTest::GetInstance()->listeners().Append(new CapiCallPerTest), true);

}  // namespace
