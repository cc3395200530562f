// The sample data built once for a test suite into a folder of its own, its packs opened, on
// the device the loads need.
#pragma once

#include "engine/data_packs.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/temp_folder.h"
#include "tools/sample_content/sample_builder.h"

#include <gtest/gtest.h>
#include <string>

class SampleDataSuite : public GraphicsTest {
  protected:
    static void SetUpTestSuite() {
        GraphicsTest::SetUpTestSuite();
        folder_ = new TempFolder(true);
        std::string reason;
        EXPECT_EQ(BuildSampleContent(folder_->Path(), &reason), 1) << reason;
        opened_ = OpenDataPacks() == 1;
    }
    static void TearDownTestSuite() {
        CloseDataPacks();
        delete folder_;
        folder_ = nullptr;
        GraphicsTest::TearDownTestSuite();
    }
    void SetUp() override {
        GraphicsTest::SetUp();
        ASSERT_TRUE(opened_);
    }
    static inline TempFolder* folder_ = nullptr;
    static inline bool opened_ = false;
};
