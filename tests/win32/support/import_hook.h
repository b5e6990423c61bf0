// Replacing a module's imported functions with a test's own, through its import address table: the
// module's calls then reach the replacement, while everyone else keeps calling the system.
#ifndef KESTINWANPE_TESTS_WIN32_IMPORT_HOOK_H
#define KESTINWANPE_TESTS_WIN32_IMPORT_HOOK_H

#include <windows.h>

#include <string>
#include <vector>

// Points `module`'s import of `function` from `library` (a name such as "ADVAPI32.dll", in any case) at
// `replacement`. Returns the address it pointed at before, or NULL when the module imports no such
// function by name.
void* ReplaceImport(HMODULE module, const char* library, const char* function, void* replacement);

// For the life of the object, `module`'s import of `function` from `library` points at `replacement`.
class ImportReplacement {
public:
    ImportReplacement(HMODULE module, const char* library, const char* function, void* replacement);
    ~ImportReplacement();
    void* Original() const { return original_; }  // NULL when the module imports no such function

private:
    ImportReplacement(const ImportReplacement&);
    ImportReplacement& operator=(const ImportReplacement&);
    HMODULE module_;
    std::string library_, function_;
    void* original_;
};

// The names of the functions `module` imports from `library`.
std::vector<std::string> ImportedFunctions(HMODULE module, const char* library);

#endif
