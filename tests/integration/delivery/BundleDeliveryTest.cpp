// A bundle packaged in memory and handed to the real CUPS client reaches the
// printer's port as it was built: a bundle the printer accepts, carrying the
// two files.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "CupsDeliveryFixture.h"
#include "delivery/RFUPackager.h"
#include "tools/bundle-check/BundleInspection.h"

namespace {

using test_support::CupsJobState;
using ::testing::ElementsAre;

// The parameter is the localization size first, then the firmware size.
class BundleDeliveryTest : public CupsDeliveryFixture,
                           public ::testing::WithParamInterface<std::pair<std::size_t, std::size_t>> {};

TEST_P(BundleDeliveryTest, ThePackagedBundleArrivesByteForByte) {
  const auto [localizationSize, firmwareSize] = GetParam();
  // Different seeds give the two files different bytes, so a bundle with the files swapped does
  // not pass.
  const Bytes localization = RandomBytes(localizationSize, 1);
  const Bytes firmware = RandomBytes(firmwareSize, 2);
  ByteStream bundle;
  RFUPackager packager(&app);
  ASSERT_TRUE(packager.package(bundle, Path(File("loc.bin", localization)), Path(File("fw.rfu", firmware))));

  ASSERT_TRUE(app.RawDataToPrinter(kQueue, bundle.data(), static_cast<uint32_t>(bundle.size()), kUpdateDocument));

  const std::optional<Bytes> received = OnlyDelivery();
  ASSERT_TRUE(received);
  // Compared before the bytes, so that a short delivery is reported by its two sizes.
  ASSERT_EQ(received->size(), bundle.size());
  EXPECT_TRUE(std::equal(received->begin(), received->end(), bundle.begin(), bundle.end()));
  bundle_check::InspectionOptions options;
  options.expectedServiceMode = RFUPackager::kDefaultServiceModeValue;
  const bundle_check::BundleInspection found = bundle_check::InspectBundle(*received, options);
  EXPECT_TRUE(found.IsValid()) << found.FaultList();
  // The firmware follows the localization data with no gap, and padding comes only after both.
  Bytes data = localization;
  data.insert(data.end(), firmware.begin(), firmware.end());
  EXPECT_TRUE(std::equal(data.begin(), data.end(), received->begin() + static_cast<std::ptrdiff_t>(found.dataOffset)));
  EXPECT_THAT(JobsWhenIdle(), ElementsAre(JobIs(CupsJobState::Completed)));
}

// Both pairs need one byte of padding: 5 + 6 = 11 is filled up to 12, and 70001 + 3145730 =
// 3215731 up to 3215732. The second pair also makes the bundle far larger than one 64 KiB write
// piece.
INSTANTIATE_TEST_SUITE_P(Sizes, BundleDeliveryTest,
                         ::testing::Values(std::pair<std::size_t, std::size_t>{5, 6},
                                           std::pair<std::size_t, std::size_t>{70001, 3 * 1024 * 1024 + 2}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // sizes are joined by words.
                           return "Localization" + std::to_string(info.param.first) + "Firmware" +
                                  std::to_string(info.param.second);
                         });

}  // namespace
