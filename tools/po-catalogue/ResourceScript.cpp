#include "tools/po-catalogue/ResourceScript.h"

#include <cstdio>
#include <optional>

#include "platform/qt/DialogTemplates.h"

namespace {

using platform::TemplateControl;
using platform::TemplateRect;

constexpr int kIconId = 128;
constexpr int kBannerId = 133;
constexpr int kNoId = -1;  // a control the dialog never addresses

// An .rc string literal of UTF-8 text: quotes doubled, backslashes and the
// usual control characters escaped. Nothing when the text is not UTF-8 or
// holds another control character.
std::optional<std::string> RcString(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"') {
      out += "\"\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      return std::nullopt;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // One UTF-8 sequence, lead byte and continuation bytes.
      const std::size_t length = c >= 0xf0 && c <= 0xf4 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c <= 0xdf ? 2 : 0;
      if (length == 0 || c > 0xf4 || i + length > text.size()) return std::nullopt;
      for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return std::nullopt;
      }
      out.append(text, i, length);
      i += length - 1;
    }
  }
  return out + "\"";
}

class ScriptWriter {
 public:
  ScriptWriter(std::ostream& out, const ResourceScriptLayout& layout) : out_(out), layout_(layout) {}

  void BeginDialog(int id, const TemplateRect& size, const char* style, const char* caption, const char* font) {
    out_ << "\n" << id << " DIALOGEX 0, 0, " << Width(size.width) << ", " << size.height << "\n"
         << "STYLE " << style << "\n";
    if (layout_.rightToLeft) out_ << "EXSTYLE WS_EX_LAYOUTRTL\n";
    out_ << "CAPTION \"" << caption << "\"\n"
         << "FONT 8, \"" << (layout_.dialogFont.empty() ? font : layout_.dialogFont.c_str()) << "\"\n"
         << "BEGIN\n";
  }
  void EndDialog() { out_ << "END\n"; }

  void Control(const std::string& text, const TemplateControl& control, const char* windowClass, const char* style,
               const char* extendedStyle = "0") {
    const TemplateRect& r = control.rect;
    out_ << "    CONTROL " << text << ", " << control.id << ", \"" << windowClass << "\", " << style
         << " | WS_CHILD | WS_VISIBLE, " << Width(r.x) << ", " << r.y << ", " << Width(r.width) << ", " << r.height
         << ", " << extendedStyle << "\n";
  }
  void Text(const TemplateControl& control, const char* text = "") {
    Control(std::string("\"") + text + "\"", control, "Static", "SS_LEFT | WS_GROUP");
  }
  void Banner(const TemplateRect& rect, int id = kNoId) {
    Control(std::to_string(kBannerId), {id, rect}, "Static", "SS_BITMAP");
  }
  // A read-only rich edit whose text the dialog sets.
  void Note(const TemplateControl& control, bool transparent) {
    Control("\"\"", control, "RichEdit20W", "ES_MULTILINE | ES_READONLY",
            transparent ? "WS_EX_TRANSPARENT" : "0");
  }
  void Button(const TemplateControl& control, const char* text, bool isDefault) {
    Control(std::string("\"") + text + "\"", control, "Button",
            isDefault ? "BS_DEFPUSHBUTTON | WS_TABSTOP" : "BS_PUSHBUTTON | WS_TABSTOP");
  }
  void DropDownList(const TemplateControl& control) {
    Control("\"\"", control, "ComboBox", "CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP");
  }

 private:
  // Horizontal positions and widths follow the translation's width.
  int Width(int units) const { return static_cast<int>((units * layout_.widthPercent + 50) / 100); }

  std::ostream& out_;
  const ResourceScriptLayout& layout_;
};

void WriteDialogs(ScriptWriter& script) {
  {
    namespace t = platform::progress_template;
    script.BeginDialog(102, t::kDialog, "DS_MODALFRAME | WS_POPUP | WS_CAPTION", "Downloader", "MS Sans Serif");
    script.Button(t::kCloseButtonControl, "", true);
    script.Control("\"\"", t::kProgressBarControl, "msctls_progress32", "WS_BORDER");
    for (const TemplateControl& text : t::kTexts) script.Note(text, false);
    script.Banner(t::kBannerControl.rect, t::kBanner);
    script.Text(t::kBannerSideControl);
    script.EndDialog();
  }
  {
    namespace t = platform::selection_template;
    script.BeginDialog(235, t::kDialog, "DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU", "Title",
                       "MS Sans Serif");
    script.Banner(t::kBanner);
    script.Text(t::kBannerSideControl);
    script.Note(t::kPromptTextControl, true);
    script.Control("\"\"", t::kDeviceListControl, "SysListView32", "LVS_REPORT | WS_BORDER | WS_TABSTOP");
    script.Button(t::kCancelButtonControl, "", false);
    script.Button(t::kOkButtonControl, "", true);
    script.EndDialog();
  }
  {
    namespace t = platform::language_template;
    script.BeginDialog(130, t::kDialog, "DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU", "Title",
                       "MS Shell Dlg");
    script.DropDownList(t::kLanguageListControl);
    script.DropDownList(t::kCountryListControl);
    script.Button(t::kCancelButtonControl, "btnCancel", false);
    script.Button(t::kNextButtonControl, "btnNext", true);
    script.Banner(t::kBanner);
    script.Text(t::kBannerSideControl);
    for (const TemplateControl& note : {t::kFirstTextControl, t::kSecondTextControl, t::kLanguageLabelControl,
                                        t::kCountryLabelControl}) {
      script.Note(note, true);
    }
    script.Button(t::kBackButtonControl, "btnBack", false);
    script.EndDialog();
  }
  {
    namespace t = platform::about_template;
    script.BeginDialog(100, t::kDialog, "DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU", "About Downloader",
                       "MS Shell Dlg");
    script.Control(std::to_string(kIconId), t::kIcon, "Static", "SS_ICON");
    script.Text(t::kVersion, "Downloader Version 1.0");
    script.Text(t::kNotice, "Copyright (C) Corvane");
    script.Button(t::kOkButton, "OK", true);
    script.EndDialog();
  }
}

// "0.1.0.15" as "0, 1, 0, 15"; nothing when it is not four numbers.
std::optional<std::string> VersionNumbers(const std::string& version) {
  unsigned parts[4];
  char end = 0;
  if (std::sscanf(version.c_str(), "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3], &end) != 4) {
    return std::nullopt;
  }
  return std::to_string(parts[0]) + ", " + std::to_string(parts[1]) + ", " + std::to_string(parts[2]) + ", " +
         std::to_string(parts[3]);
}

void WriteVersion(std::ostream& out, const std::string& numbers, const ResourceScriptLayout& layout,
                  const ResourceScriptFiles& files) {
  const bool program = layout.language.empty();
  // English (United States) for the program, language-neutral for a library.
  const char* block = program ? "040904b0" : "000004b0";
  out << "\n1 VERSIONINFO\n"
      << "FILEVERSION " << numbers << "\nPRODUCTVERSION " << numbers << "\n"
      << "FILEFLAGSMASK VS_FFI_FILEFLAGSMASK\nFILEFLAGS 0\nFILEOS VOS_NT_WINDOWS32\n"
      << "FILETYPE " << (program ? "VFT_APP" : "VFT_DLL") << "\nFILESUBTYPE VFT2_UNKNOWN\n"
      << "BEGIN\n    BLOCK \"StringFileInfo\"\n    BEGIN\n        BLOCK \"" << block << "\"\n        BEGIN\n"
      << "            VALUE \"CompanyName\", \"Corvane\"\n"
      << "            VALUE \"FileDescription\", \""
      << (program ? std::string("Downloader") : "Downloader resources (" + layout.language + ")") << "\"\n"
      << "            VALUE \"FileVersion\", \"" << files.version << "\"\n"
      << "            VALUE \"OriginalFilename\", \"" << files.fileName << "\"\n"
      << "            VALUE \"ProductName\", \"Downloader\"\n"
      << "            VALUE \"ProductVersion\", \"" << files.version << "\"\n"
      << "        END\n    END\n    BLOCK \"VarFileInfo\"\n    BEGIN\n"
      << "        VALUE \"Translation\", 0x" << block[0] << block[1] << block[2] << block[3] << ", 1200\n"
      << "    END\nEND\n";
}

bool Plain(const std::string& text) {
  for (char c : text) {
    if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return !text.empty();
}

}  // namespace

bool WriteResourceScript(std::ostream& out, const std::map<int, std::string>& texts, const ResourceScriptLayout& layout,
                         const ResourceScriptFiles& files, std::string& problem) {
  const std::optional<std::string> numbers = VersionNumbers(files.version);
  if (!numbers) {
    problem = "version \"" + files.version + "\" is not four numbers";
    return false;
  }
  for (const std::string* name : {&files.icon, &files.banner, &files.fileName, &layout.language, &layout.dialogFont}) {
    if (!name->empty() && !Plain(*name)) {
      problem = "\"" + *name + "\" cannot be written into a resource script";
      return false;
    }
  }
  out << "// Generated by po-catalogue; do not edit.\n"
      << "#pragma code_page(65001)\n"
      << "#include <windows.h>\n#include <commctrl.h>\n#include <richedit.h>\n\n"
      << (layout.language.empty() ? "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\n"
                                  : "LANGUAGE LANG_NEUTRAL, SUBLANG_NEUTRAL\n")
      << "\n" << kIconId << " ICON \"" << files.icon << "\"\n"
      << kBannerId << " BITMAP \"" << files.banner << "\"\n"
      << "\nSTRINGTABLE\nBEGIN\n";
  for (const auto& [number, text] : texts) {
    const std::optional<std::string> literal = RcString(text);
    if (!literal) {
      problem = "text " + std::to_string(number) + " is not UTF-8 or holds a control character";
      return false;
    }
    out << "    " << number << ", " << *literal << "\n";
  }
  out << "END\n";
  ScriptWriter script(out, layout);
  WriteDialogs(script);
  WriteVersion(out, *numbers, layout, files);
  return true;
}
