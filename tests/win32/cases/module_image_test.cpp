// The built kestinwanpe.dll as a file: what Windows NT 4.0 needs to load it (image versions, imports of
// functions it has), its export, its size, the version marker and the version information.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "nt40_functions.h"
#include "test_support.h"

namespace {

// Reads the whole DLL from the test executable's directory. A missing file gives an empty vector,
// so PeImage finds no DOS header, nt stays null, and the tests that parse headers stop at their
// ASSERT_NE.
std::vector<unsigned char> DllBytes()
{
    std::ifstream file(ExecutableDirectory() + "\\kestinwanpe.dll", std::ios::binary);
    // istreambuf_iterator copies the raw bytes one by one, with no formatting and no whitespace
    // skipping.
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A PE32 image read from its file bytes.
class PeImage {
public:
    // nt is kept only when both the DOS signature and the NT signature match. The section table
    // follows the optional header, at e_lfanew + 4 + 20 + SizeOfOptionalHeader; for example, 0x80
    // + 4 + 20 + 224 = 0x178.
    explicit PeImage(const std::vector<unsigned char>& bytes) : bytes_(bytes)
    {
        const IMAGE_DOS_HEADER* dos = At<IMAGE_DOS_HEADER>(0);
        nt = dos && dos->e_magic == IMAGE_DOS_SIGNATURE ? At<IMAGE_NT_HEADERS32>(dos->e_lfanew) : nullptr;
        if (nt && nt->Signature == IMAGE_NT_SIGNATURE)
            sections_ = At<IMAGE_SECTION_HEADER>(dos->e_lfanew + sizeof(DWORD) + sizeof(IMAGE_FILE_HEADER) +
                                                 nt->FileHeader.SizeOfOptionalHeader);
        else
            nt = nullptr;
    }
    template <typename T>
    const T* At(size_t offset) const
    {
        // Returns null whenever a T at this offset would run past the end of the file, so every
        // caller must test the result.
        return offset + sizeof(T) <= bytes_.size() ? reinterpret_cast<const T*>(&bytes_[offset]) : nullptr;
    }
    // Finds the section whose virtual range holds the RVA and rebases it onto that section's raw
    // data. For example, VirtualAddress 0x2000, PointerToRawData 0x1000 and RVA 0x2010 give
    // 0x1010. An RVA outside every section yields bytes_.size(), where At returns null and Text
    // returns an empty string.
    size_t OffsetOf(DWORD rva) const
    {
        for (WORD i = 0; sections_ && i < nt->FileHeader.NumberOfSections; ++i) {
            const IMAGE_SECTION_HEADER& s = sections_[i];
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + s.SizeOfRawData)
                return rva - s.VirtualAddress + s.PointerToRawData;
        }
        return bytes_.size();
    }
    std::string Text(DWORD rva) const
    {
        std::string text;
        // Collects bytes up to the terminating NUL or the end of the file, whichever comes first.
        for (size_t at = OffsetOf(rva); at < bytes_.size() && bytes_[at] != 0; ++at)
            text += static_cast<char>(bytes_[at]);
        return text;
    }
    // Only valid once the constructor has kept nt; index is an IMAGE_DIRECTORY_ENTRY_* constant.
    const IMAGE_DATA_DIRECTORY& Directory(int index) const { return nt->OptionalHeader.DataDirectory[index]; }

    // Null unless both signatures matched; the tests assert on this before touching any header.
    const IMAGE_NT_HEADERS32* nt;

private:
    // Only a reference is held, so the vector must outlive the PeImage; each test keeps it in a
    // local that lives as long as the image.
    const std::vector<unsigned char>& bytes_;
    // Stays null when the headers were not found, and OffsetOf checks it before walking sections.
    const IMAGE_SECTION_HEADER* sections_ = nullptr;
};

TEST(ModuleImage, HeaderSaysWindowsNt40)
{
    const std::vector<unsigned char> bytes = DllBytes();
    PeImage image(bytes);
    ASSERT_NE(image.nt, nullptr);
    // A 32-bit x86 DLL with a PE32 optional header, whose OS and subsystem versions are both 4.0.
    EXPECT_EQ(image.nt->FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
    EXPECT_TRUE(image.nt->FileHeader.Characteristics & IMAGE_FILE_DLL);
    EXPECT_EQ(image.nt->OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC);
    EXPECT_EQ(image.nt->OptionalHeader.MajorOperatingSystemVersion, 4);
    EXPECT_EQ(image.nt->OptionalHeader.MinorOperatingSystemVersion, 0);
    EXPECT_EQ(image.nt->OptionalHeader.MajorSubsystemVersion, 4);
    EXPECT_EQ(image.nt->OptionalHeader.MinorSubsystemVersion, 0);
}

TEST(ModuleImage, ImportsOnlyWhatWindowsNt40Has)
{
    const std::vector<unsigned char> bytes = DllBytes();
    PeImage image(bytes);
    ASSERT_NE(image.nt, nullptr);
    std::map<std::string, std::set<std::string>> imports;
    // Walks the import descriptor array until the entry whose Name is zero; running off the file
    // fails the assertion instead of looping on.
    for (size_t at = image.OffsetOf(image.Directory(IMAGE_DIRECTORY_ENTRY_IMPORT).VirtualAddress);; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        const IMAGE_IMPORT_DESCRIPTOR* library = image.At<IMAGE_IMPORT_DESCRIPTOR>(at);
        ASSERT_NE(library, nullptr);
        if (library->Name == 0)
            break;
        std::set<std::string>& functions = imports[image.Text(library->Name)];
        // Prefers the lookup table and falls back to the address table when OriginalFirstThunk is
        // zero.
        const DWORD thunks = library->OriginalFirstThunk ? library->OriginalFirstThunk : library->FirstThunk;
        for (size_t t = image.OffsetOf(thunks);; t += sizeof(DWORD)) {
            const DWORD* thunk = image.At<DWORD>(t);
            ASSERT_NE(thunk, nullptr);
            if (*thunk == 0)
                break;
            // Only imports by name can be matched against the function lists, so any ordinal
            // import fails the test.
            ASSERT_FALSE(*thunk & IMAGE_ORDINAL_FLAG32) << "import by ordinal";
            // The thunk is the RVA of an IMAGE_IMPORT_BY_NAME, whose two-byte hint precedes the
            // name.
            functions.insert(image.Text(*thunk + sizeof(WORD)));
        }
    }
    std::set<std::string> names;
    for (const auto& library : imports)
        names.insert(library.first);
    // The exact set of imported DLL names, compared with the case in which the file spells them.
    EXPECT_EQ(names, (std::set<std::string>{"ADVAPI32.dll", "GDI32.dll", "KERNEL32.dll", "USER32.dll", "msvcrt.dll"}));
    // Each function list in Nt40Libraries ends with a null pointer. imports[library.name] inserts
    // an empty set for a library that is not imported, which checks nothing; names was already
    // collected, so it is unaffected.
    for (const Nt40Library& library : Nt40Libraries) {
        std::set<std::string> available;
        for (const char* const* f = library.functions; *f; ++f)
            available.insert(*f);
        for (const std::string& function : imports[library.name])
            EXPECT_TRUE(available.count(function)) << library.name << " of Windows NT 4.0 has no " << function;
    }
}

TEST(ModuleImage, ExportsPropertiesDialogByName)
{
    const std::vector<unsigned char> bytes = DllBytes();
    PeImage image(bytes);
    ASSERT_NE(image.nt, nullptr);
    const IMAGE_EXPORT_DIRECTORY* exports =
        image.At<IMAGE_EXPORT_DIRECTORY>(image.OffsetOf(image.Directory(IMAGE_DIRECTORY_ENTRY_EXPORT).VirtualAddress));
    ASSERT_NE(exports, nullptr);
    // The DLL must export exactly one function, by name; NumberOfFunctions 1 means no unnamed
    // ordinal export exists.
    EXPECT_EQ(image.Text(exports->Name), "kestinwanpe.dll");
    ASSERT_EQ(exports->NumberOfNames, 1u);
    ASSERT_EQ(exports->NumberOfFunctions, 1u);
    const DWORD* nameRva = image.At<DWORD>(image.OffsetOf(exports->AddressOfNames));
    ASSERT_NE(nameRva, nullptr);
    EXPECT_EQ(image.Text(*nameRva), "PropertiesDialog");
}

TEST(ModuleImage, FitsIn48KiB)
{
    // 48 KiB is 48 × 1024 = 49152 bytes.
    EXPECT_LE(DllBytes().size(), 49152u);
}

TEST(ModuleImage, KeepsTheVersionMarker)
{
    const std::vector<unsigned char> bytes = DllBytes();
    const std::string marker = "[NdisWanNT4PropertiesVersion=$ProjectRevision: 1.20 $]";
    const std::string file(bytes.begin(), bytes.end());
    // Appending a NUL requires the marker to stand in the file as a complete C string, not as the
    // prefix of a longer one.
    EXPECT_NE(file.find(marker + std::string(1, '\0')), std::string::npos);
}

// The block 040904b0 is language 0x0409 with code page 0x04B0, the same pair the Translation check
// below asserts. A failed lookup returns "(missing)", so the failure message shows which string is
// absent.
std::string VersionString(const std::vector<char>& info, const char* name)
{
    char* value = nullptr;
    UINT length = 0;
    const std::string path = std::string("\\StringFileInfo\\040904b0\\") + name;
    if (!VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || value == nullptr)
        return "(missing)";
    return value;
}

// The pointer to the result vector travels through the LONG_PTR parameter; returning TRUE keeps
// the enumeration going so every language is collected.
BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR languages)
{
    reinterpret_cast<std::vector<WORD>*>(languages)->push_back(language);
    return TRUE;
}

TEST(ModuleImage, VersionInformation)
{
    const std::string path = ExecutableDirectory() + "\\kestinwanpe.dll";
    DWORD handle = 0;
    // A size of zero means the file has no version information, which leaves the vector empty and
    // stops the test at the next assertion.
    std::vector<char> info(GetFileVersionInfoSizeA(path.c_str(), &handle));
    ASSERT_FALSE(info.empty());
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root path "\\" yields the VS_FIXEDFILEINFO block.
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00020003u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00020001u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    // 0x3F is VS_FFI_FILEFLAGSMASK, and no flag such as debug or prerelease is set.
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(fixed->dwFileSubtype, 0u);
    EXPECT_EQ(fixed->dwFileDateMS, 0u);
    EXPECT_EQ(fixed->dwFileDateLS, 0u);

    EXPECT_EQ(VersionString(info, "FileVersion"), "02.03.00");
    EXPECT_EQ(VersionString(info, "ProductVersion"), "2.1");
    EXPECT_EQ(VersionString(info, "FileDescription"), "Kestin NDIS WAN CAPI MSN Properties Dialog");
    EXPECT_EQ(VersionString(info, "InternalName"), "Kestin MSN Properties Dialog");
    EXPECT_EQ(VersionString(info, "OriginalFilename"), "kestinwan_p.dll");
    EXPECT_EQ(VersionString(info, "ProductName"), "Kestin NDIS WAN CAPI MSN Properties Dialog for Windows NT");

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 0x04B0);

    // LOAD_LIBRARY_AS_DATAFILE maps the file for resource access only, without running DllMain or
    // resolving imports.
    HMODULE dll = LoadLibraryExA(path.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    std::vector<WORD> languages;
    EnumResourceLanguagesA(dll, RT_VERSION, MAKEINTRESOURCEA(1), CollectLanguage, reinterpret_cast<LONG_PTR>(&languages));
    // Exactly one version resource, with ID 1, in German (Germany).
    EXPECT_EQ(languages, std::vector<WORD>{MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN)});
    FreeLibrary(dll);
}

}  // namespace
