// The resources of the built kestinwanpe.dll, read back from the file and compared with the dialog's
// design: template header, every control in tab order, the logo bitmap, and the language of each.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

// Opens the built kestinwanpe.dll beside the test as a data file, copies out its German dialog 101
// and bitmap 106 as raw bytes, and checks them against the design. TemplateReader walks the
// classic dialog template in the order the format lays it out: the header, then one DWORD-aligned
// item per control. Each control is gathered into a Control record and compared with an expected
// table listed in tab order. The bitmap's header and size are checked, and a resource-language
// enumeration requires German to be the only language of both resources. MAKELANGID(LANG_GERMAN,
// SUBLANG_GERMAN) is 0x0407.
const WORD German = MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN);  // 1031

// Loaded once and kept for the process; as a data file, the DLL's entry point does not run.
HMODULE BuiltDll()
{
    static HMODULE dll =
        LoadLibraryExA((ExecutableDirectory() + "\\kestinwanpe.dll").c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    return dll;
}

// Looks up the resource in German only and returns an empty vector when it is absent, which the
// tests turn into a failure message.
std::vector<unsigned char> ResourceBytes(LPCSTR type, int id)
{
    HRSRC found = FindResourceExA(BuiltDll(), type, MAKEINTRESOURCEA(id), German);
    if (found == NULL)
        return {};
    // Copied into a vector so that the reader works on plain bytes.
    const unsigned char* data = static_cast<const unsigned char*>(LockResource(LoadResource(BuiltDll(), found)));
    return std::vector<unsigned char>(data, data + SizeofResource(BuiltDll(), found));
}

// Reads a classic dialog template field by field.
class TemplateReader {
public:
    // Keeps a reference, so the vector must outlive the reader; at_ is the byte offset of the next
    // read.
    explicit TemplateReader(const std::vector<unsigned char>& bytes) : bytes_(bytes), at_(0) {}
    // Little-endian. When fewer than two bytes remain, it records a failure and jumps to the end,
    // so every later read returns 0 and AtEnd becomes true instead of reading past the data.
    WORD Word()
    {
        if (at_ + 2 > bytes_.size()) {
            ADD_FAILURE() << "template ends early";
            at_ = bytes_.size();
            return 0;
        }
        const WORD value = static_cast<WORD>(bytes_[at_] | bytes_[at_ + 1] << 8);
        at_ += 2;
        return value;
    }
    // The low word comes first: bytes 01 00 FF FF give 0xFFFF0001.
    DWORD Dword()
    {
        const DWORD low = Word();
        return low | static_cast<DWORD>(Word()) << 16;
    }
    short Short() { return static_cast<short>(Word()); }
    // Reads UTF-16 units up to a 0 and keeps the low byte of each, which is enough for the ASCII
    // texts compared here; it also stops at the end of the data, where Word returns 0.
    std::string Text()
    {
        std::string text;
        for (WORD c = Word(); c != 0; c = Word())
            text += static_cast<char>(c);
        return text;
    }
    // A name or an ordinal: "" for none, "#<n>" for an ordinal.
    std::string NameOrOrdinal()
    {
        // Peeks so that a name's first character is not consumed. Units 0xFFFF 0x0080 give "#128".
        const WORD first = PeekWord();
        if (first == 0xFFFF) {
            Word();
            return "#" + std::to_string(Word());
        }
        return Text();
    }
    // Rounds up to the next multiple of 4: an offset of 38 becomes 40, and 40 stays 40.
    void AlignToDword() { at_ = (at_ + 3) & ~static_cast<size_t>(3); }
    void Skip(size_t count) { at_ += count; }
    bool AtEnd() const { return at_ >= bytes_.size(); }

private:
    // Returns 0 past the end, so NameOrOrdinal falls through to Text, which stops at once.
    WORD PeekWord() const { return at_ + 2 <= bytes_.size() ? static_cast<WORD>(bytes_[at_] | bytes_[at_ + 1] << 8) : 0; }
    const std::vector<unsigned char>& bytes_;
    size_t at_;
};

// Maps the predefined class ordinals to their names and lower-cases named classes, so either form
// of a class compares equal with the table.
std::string ClassName(std::string name)
{
    if (name == "#128") return "button";
    if (name == "#129") return "edit";
    if (name == "#130") return "static";
    if (name == "#133") return "combobox";
    std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    return name;
}

struct Control {
    int id;
    std::string className;
    DWORD style;
    short x, y, cx, cy;
    std::string text;
};

bool operator==(const Control& a, const Control& b)
{
    return a.id == b.id && a.className == b.className && a.style == b.style && a.x == b.x && a.y == b.y &&
           a.cx == b.cx && a.cy == b.cy && a.text == b.text;
}

// Used by gtest to print a mismatch; the style is printed in hex so its flags can be read.
std::ostream& operator<<(std::ostream& out, const Control& c)
{
    char style[16];
    snprintf(style, sizeof style, "0x%08lx", static_cast<unsigned long>(c.style));
    return out << "{id " << c.id << ", " << c.className << ", style " << style << ", " << c.x << "," << c.y << ","
               << c.cx << "," << c.cy << ", '" << c.text << "'}";
}

const DWORD Child = WS_CHILD, Visible = WS_VISIBLE;

// Checks the header fields one by one, in template order, and then each control in turn.
TEST(DialogResources, TemplateMatchesTheDesign)
{
    const std::vector<unsigned char> bytes = ResourceBytes(RT_DIALOG, 101);
    ASSERT_FALSE(bytes.empty()) << "no dialog 101 in language 1031";
    TemplateReader reader(bytes);
    const DWORD style = reader.Dword();
    // An extended template begins with version 1 and signature 0xFFFF, which read as one DWORD is
    // 0xFFFF0001; only the classic layout is parsed here.
    ASSERT_NE(style, 0xFFFF0001u) << "an extended template";
    EXPECT_EQ(style, static_cast<DWORD>(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT |
                                        DS_SETFOREGROUND | DS_CENTER));
    EXPECT_EQ(reader.Dword(), 0u) << "extended style";
    // The item count, held until the expected table is known.
    const WORD count = reader.Word();
    // x, y, cx and cy of the dialog, in dialog units.
    EXPECT_EQ(reader.Short(), 0);
    EXPECT_EQ(reader.Short(), 0);
    EXPECT_EQ(reader.Short(), 260);
    EXPECT_EQ(reader.Short(), 164);
    EXPECT_EQ(reader.NameOrOrdinal(), "") << "menu";
    EXPECT_EQ(reader.NameOrOrdinal(), "") << "class";
    EXPECT_EQ(reader.Text(), "T") << "caption";
    // DS_SETFONT is set, so the point size and the face name follow the caption.
    EXPECT_EQ(reader.Word(), 10) << "font size";
    EXPECT_EQ(reader.Text(), "MS Sans Serif");

    // In template order, which is the tab order. The id 0xFFFF is -1 stored in a WORD.
    const Control expected[] = {
        {1027, "static", Child | Visible | WS_GROUP | SS_RIGHT, 41, 33, 51, 8, "1"},
        {1000, "edit", Child | Visible | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_NUMBER, 99, 31, 68, 13, ""},
        {1030, "edit", Child | Visible | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 175, 31, 68, 13, ""},
        {1028, "static", Child | Visible | WS_GROUP | SS_RIGHT, 41, 54, 51, 8, "2"},
        {1001, "edit", Child | Visible | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_NUMBER, 99, 52, 68, 13, ""},
        {1031, "edit", Child | Visible | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 175, 52, 68, 13, ""},
        {1054, "static", Child | WS_GROUP | SS_RIGHT, 118, 79, 93, 8, "C"},
        {1035, "combobox", Child | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 218, 77, 25, 45, ""},
        {1, "button", Child | Visible | WS_TABSTOP | BS_DEFPUSHBUTTON | BS_NOTIFY, 75, 143, 46, 14, "O"},
        {2, "button", Child | Visible | WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY, 139, 143, 46, 14, "C"},
        {1009, "static", Child | Visible | SS_WHITERECT | SS_SUNKEN, 7, 94, 58, 41, ""},
        {1029, "button", Child | Visible | BS_GROUPBOX, 7, 7, 246, 66, "M"},
        {1032, "static", Child | Visible | WS_GROUP | SS_CENTER, 99, 18, 68, 8, "out"},
        {1033, "static", Child | Visible | WS_GROUP | SS_CENTER, 175, 18, 68, 8, "in"},
        {1055, "static", Child | Visible | SS_LEFT, 74, 98, 173, 34, "T"},
        {0xFFFF, "button", Child | Visible | BS_GROUPBOX, 69, 90, 184, 46, ""},
        {1056, "static", Child | Visible | SS_CENTER, 10, 79, 52, 8, "b"},
    };
    // Fatal, so the loop reads only items that the header says exist.
    ASSERT_EQ(count, sizeof expected / sizeof expected[0]);
    for (const Control& want : expected) {
        // Every item starts on a DWORD boundary from the start of the template.
        reader.AlignToDword();
        Control got;
        got.style = reader.Dword();
        EXPECT_EQ(reader.Dword(), 0u) << "extended style of control " << want.id;
        got.x = reader.Short();
        got.y = reader.Short();
        got.cx = reader.Short();
        got.cy = reader.Short();
        got.id = reader.Word();
        got.className = ClassName(reader.NameOrOrdinal());
        got.text = reader.NameOrOrdinal();
        // A word giving the size of the creation data in bytes, then that many bytes skipped.
        reader.Skip(reader.Word());  // creation data
        EXPECT_EQ(got, want);
    }
    // After the last item only padding may remain.
    reader.AlignToDword();
    EXPECT_TRUE(reader.AtEnd());
}

TEST(DialogResources, LogoIs114By78With256Colours)
{
    const std::vector<unsigned char> bytes = ResourceBytes(RT_BITMAP, 106);
    ASSERT_GE(bytes.size(), sizeof(BITMAPINFOHEADER)) << "no bitmap 106 in language 1031";
    BITMAPINFOHEADER header;
    memcpy(&header, bytes.data(), sizeof header);
    EXPECT_EQ(header.biSize, sizeof(BITMAPINFOHEADER));
    EXPECT_EQ(header.biWidth, 114);
    EXPECT_EQ(header.biHeight, 78);
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(header.biBitCount, 8);
    EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
    EXPECT_TRUE(header.biClrUsed == 0 || header.biClrUsed == 256) << header.biClrUsed;
    // An 8-bit row of 114 pixels is padded to 116 bytes, so the expected size is 40 + 256 * 4 +
    // 116 * 78 = 10112; this also requires a full 256-entry palette even when biClrUsed is 0.
    EXPECT_EQ(bytes.size(), sizeof header + 256 * 4 + 116 * 78);  // rows padded to 4 bytes
}

// Appends each language found and returns TRUE so that the enumeration goes on.
BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR languages)
{
    reinterpret_cast<std::vector<WORD>*>(languages)->push_back(language);
    return TRUE;
}

// Exactly one language per resource: a second copy in any other language would fail.
TEST(DialogResources, EveryResourceIsGerman)
{
    const struct {
        LPCSTR type;
        int id;
    } resources[] = {{RT_DIALOG, 101}, {RT_BITMAP, 106}};
    for (const auto& resource : resources) {
        std::vector<WORD> languages;
        EnumResourceLanguagesA(BuiltDll(), resource.type, MAKEINTRESOURCEA(resource.id), CollectLanguage,
                               reinterpret_cast<LONG_PTR>(&languages));
        EXPECT_EQ(languages, std::vector<WORD>{German}) << "resource " << resource.id;
    }
}

}  // namespace
