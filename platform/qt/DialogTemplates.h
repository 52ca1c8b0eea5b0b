#pragma once
// The dialog templates the desktop windows are built from: the size of each
// dialog and the place and size of its controls, in dialog units. The
// windows use them as minimum sizes inside their layouts, so that longer
// translated texts and wider fonts still fit.
#include <array>

namespace platform {

struct TemplateRect {
  int x, y, width, height;
};

struct TemplateControl {
  int id;
  TemplateRect rect;
};

// Template 102, the firmware progress dialog.
namespace progress_template {
inline constexpr TemplateRect kDialog{0, 0, 320, 262};
inline constexpr int kCloseButton = 1;
inline constexpr int kProgressBar = 1000;
inline constexpr int kBanner = 1014;
inline constexpr int kBannerSide = 1015;
inline constexpr TemplateControl kCloseButtonControl{kCloseButton, {131, 231, 50, 14}};
inline constexpr TemplateControl kProgressBarControl{kProgressBar, {14, 208, 287, 14}};
inline constexpr TemplateControl kBannerControl{kBanner, {7, 7, 470, 39}};
inline constexpr TemplateControl kBannerSideControl{kBannerSide, {306, 7, 171, 45}};
// The read-only texts, top to bottom; the last one shows when the update is
// complete.
inline constexpr std::array<TemplateControl, 5> kTexts{{
    {1001, {14, 71, 289, 21}},
    {1002, {14, 97, 288, 21}},
    {1003, {14, 122, 286, 24}},
    {1004, {14, 151, 284, 19}},
    {1005, {14, 178, 284, 19}},
}};
}  // namespace progress_template

// Template 235, the printer selection dialog.
namespace selection_template {
inline constexpr TemplateRect kDialog{0, 0, 384, 242};
inline constexpr int kOkButton = 1;
inline constexpr int kCancelButton = 2;
inline constexpr int kBannerSide = 1019;
inline constexpr int kDeviceList = 1022;
inline constexpr int kPromptText = 1024;
inline constexpr TemplateRect kBanner{0, 4, 470, 39};
inline constexpr TemplateControl kBannerSideControl{kBannerSide, {375, 1, 9, 47}};
inline constexpr TemplateControl kPromptTextControl{kPromptText, {11, 62, 353, 23}};
inline constexpr TemplateControl kDeviceListControl{kDeviceList, {10, 92, 354, 85}};
inline constexpr TemplateControl kCancelButtonControl{kCancelButton, {250, 207, 50, 14}};
inline constexpr TemplateControl kOkButtonControl{kOkButton, {313, 207, 50, 14}};
}  // namespace selection_template

// Template 130, the language and location dialog.
namespace language_template {
inline constexpr TemplateRect kDialog{0, 0, 318, 181};
inline constexpr int kNextButton = 1;
inline constexpr int kCancelButton = 2;
inline constexpr int kBackButton = 1025;
inline constexpr int kLanguageList = 1010;
inline constexpr int kCountryList = 1011;
inline constexpr int kFirstText = 1006;
inline constexpr int kSecondText = 1021;
inline constexpr int kLanguageLabel = 1016;
inline constexpr int kCountryLabel = 1017;
inline constexpr int kBannerSide = 1019;
inline constexpr TemplateRect kBanner{7, 7, 470, 39};
inline constexpr TemplateControl kBannerSideControl{kBannerSide, {306, 7, 13, 46}};
inline constexpr TemplateControl kFirstTextControl{kFirstText, {14, 60, 282, 19}};
inline constexpr TemplateControl kSecondTextControl{kSecondText, {14, 90, 280, 24}};
inline constexpr TemplateControl kLanguageLabelControl{kLanguageLabel, {15, 113, 87, 14}};
inline constexpr TemplateControl kCountryLabelControl{kCountryLabel, {135, 116, 88, 14}};
// A drop-down list's height is that of its open list.
inline constexpr TemplateControl kLanguageListControl{kLanguageList, {15, 129, 91, 64}};
inline constexpr TemplateControl kCountryListControl{kCountryList, {135, 130, 90, 64}};
inline constexpr TemplateControl kCancelButtonControl{kCancelButton, {16, 156, 50, 14}};
inline constexpr TemplateControl kBackButtonControl{kBackButton, {186, 156, 50, 14}};
inline constexpr TemplateControl kNextButtonControl{kNextButton, {243, 156, 50, 14}};
}  // namespace language_template

// Template 100, the About box.
namespace about_template {
inline constexpr TemplateRect kDialog{0, 0, 235, 55};
inline constexpr TemplateControl kIcon{-1, {11, 17, 20, 20}};
inline constexpr TemplateControl kVersion{-1, {40, 10, 119, 8}};
inline constexpr TemplateControl kNotice{-1, {40, 25, 119, 8}};
inline constexpr TemplateControl kOkButton{1, {178, 7, 50, 16}};
}  // namespace about_template

}  // namespace platform
